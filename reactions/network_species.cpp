/*
 * Fills the species name array from an included list, in index order.
 */
#include "reactions/network_species.h"

const char* const networkSpeciesNames[kNetworkSpeciesCount] = {
#include "reaction_species.inc"
};
