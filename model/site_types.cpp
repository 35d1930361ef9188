/*
 * Constructing the table allocates both arrays and fills them from one constant list, so
 * siteCodes[2] is 2 and siteNames[2] is "HDS_ADS"; the arrays are freed with the object.
 */
#include "model/site_types.h"

const char* const siteTypeNames[kSiteTypeCount] = {"Met_ADS", "Acid_ADS", "HDS_ADS", "HDN_ADS"};

KZEORXRInterface::KZEORXRInterface() { init_site_types(); }
KZEORXRInterface::~KZEORXRInterface() = default;

void KZEORXRInterface::init_site_types() {
  siteCount = kSiteTypeCount;
  siteCodes = std::make_unique<int[]>(static_cast<std::size_t>(siteCount));
  siteNames = std::make_unique<std::string[]>(static_cast<std::size_t>(siteCount));
  for (int i = 0; i < siteCount; ++i) {
    siteCodes[i] = i;
    siteNames[i] = siteTypeNames[i];
  }
}
