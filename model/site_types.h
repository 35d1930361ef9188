// KZEORXRInterface: the table of the four catalyst site types.  The
// position of a site type in the table equals its code, so a reaction's
// site-type code indexes the table directly.
#pragma once
#include <memory>
#include <string>

// The four site-type names by code, held once for the site-type table and
// the catalogue names built on them.
constexpr int kSiteTypeCount = 4;
extern const char* const siteTypeNames[kSiteTypeCount];

class KZEORXRInterface {
 public:
  KZEORXRInterface();
  ~KZEORXRInterface();
  KZEORXRInterface(const KZEORXRInterface&) = delete;
  KZEORXRInterface& operator=(const KZEORXRInterface&) = delete;

  std::unique_ptr<std::string[]> siteNames;  // "Met_ADS", "Acid_ADS", "HDS_ADS", "HDN_ADS"
  int siteCount = 0;                         // 4
  std::unique_ptr<int[]> siteCodes;          // 0, 1, 2, 3

 private:
  void init_site_types();
};
