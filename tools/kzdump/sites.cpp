/*
 * Prints the codes and names a default-constructed KZEORXRInterface holds, pairing the two arrays
 * by position.
 */
#include <cstdio>

#include "kzdump.h"
#include "model/site_types.h"

namespace {
int dump_sites(const std::vector<std::string>&) {
  KZEORXRInterface sites;
  for (int i = 0; i < sites.siteCount; ++i) std::printf("%d\t%s\n", sites.siteCodes[i], sites.siteNames[i].c_str());
  return 0;
}
}  // namespace

KZDUMP_COMMAND("sites", "catalyst site types: code, name", dump_sites);
