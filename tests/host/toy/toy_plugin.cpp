// The toy blocks as a model library of their own, loaded by
// `kolv --plugin PATH`: the same four entry points as the real one.
#include <cstring>

#include "kolv/vex.h"
#include "kolv/zel.h"
#include "toy/toy_blocks.h"

#define TOY_EXPORT __attribute__((visibility("default")))

extern "C" {

TOY_EXPORT const char* zeldll_identity() { return "Toy Block Library"; }

TOY_EXPORT int zeldll_init(vexpipe* pipe, ZELFactoryLib* registry) {
  if (!registry) return 1;
  registry->AddFactory(new toy::ToyFactory);
  if (pipe) vexprintf(pipe, "Adding factory TOY\n");
  return 0;
}

TOY_EXPORT int zeldll_unload(vexpipe*, ZELFactoryLib* registry) {
  if (!registry) return -2;
  if (ZELBlkFactory* factory = registry->Lookup("TOY")) {
    registry->Remove(factory);
    factory->destroy_factory();
  }
  return 0;
}

TOY_EXPORT int zeldll_version(const char*, int* first, int* second) {
  if (first) *first = 11;
  if (second) *second = 0;
  return 0;
}

}  // extern "C"
