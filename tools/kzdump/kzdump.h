// kzdump's command table.  A source file adds its commands with
// KZDUMP_COMMAND; each command prints one record per line, tab-separated.
#pragma once
#include <string>
#include <vector>

namespace kzdump {

using Run = int (*)(const std::vector<std::string>& args);

struct Registrar {
  Registrar(const char* name, const char* help, Run run);
};

}  // namespace kzdump

#define KZDUMP_CAT2(a, b) a##b
#define KZDUMP_CAT(a, b) KZDUMP_CAT2(a, b)
// KZDUMP_COMMAND("name", "one line of help", function)
#define KZDUMP_COMMAND(name, help, run) \
  static const ::kzdump::Registrar KZDUMP_CAT(kzdumpRegistrar, __LINE__)(name, help, run)
