// The library's exported entry points.  These four names, with C linkage,
// are the library's whole interface to the host.
#pragma once

struct vexpipe;
class ZELFactoryLib;

#define KZ_EXPORT __attribute__((visibility("default")))

// Initialisations minus unloads that received a registry.
extern int loadCount;

extern "C" {
KZ_EXPORT const char* zeldll_identity();
KZ_EXPORT int zeldll_init(vexpipe* pipe, ZELFactoryLib* registry);
KZ_EXPORT int zeldll_unload(vexpipe* pipe, ZELFactoryLib* registry);
KZ_EXPORT int zeldll_version(const char* interfaceName, int* first, int* second);
}
