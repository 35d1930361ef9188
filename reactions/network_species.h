// The species names by index, as the reaction rows number them; for
// printing and checking rows.
#pragma once

constexpr int kNetworkSpeciesCount = 2931;
extern const char* const networkSpeciesNames[kNetworkSpeciesCount];
