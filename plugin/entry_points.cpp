// The four entry points through which the host loads the library.
#include <cstring>

#include "kolv/vex.h"
#include "kolv/zel.h"
#include "plugin/entry_points.h"
#include "plugin/test_factory.h"

int loadCount = 0;

extern "C" {

const char* zeldll_identity() { return "Reduced-Order Model Library"; }

int zeldll_init(vexpipe* pipe, ZELFactoryLib* registry) {
  if (pipe) vexprintf(pipe, "Entering KZEORXR initialization\n");
  // Refused before the factory is made, so nothing is allocated and loadCount stays as it was.
  if (!registry) {
    if (pipe) vexprintf(pipe, "No factory library\n");
    return 1;
  }
  TestFactory* factory = new TestFactory;
  if (pipe) vexprintf(pipe, "Adding factory %s\n", factory->factory_name());
  // The factory must outlive this call; zeldll_unload looks it up by name and destroys it.
  registry->AddFactory(factory);
  if (pipe) vexprintf(pipe, "KOLV KZEORXR  initialized\n");
  ++loadCount;
  return 0;
}

int zeldll_unload(vexpipe* pipe, ZELFactoryLib* registry) {
  if (!registry) {
    if (pipe) vexprintf(pipe, "Unable to remove block factories from library.\n");
    return -2;
  }
  if (ZELBlkFactory* factory = registry->Lookup("KZEORXR")) {
    // Removed first, because destroy_factory deletes the object this pointer refers to.
    registry->Remove(factory);
    factory->destroy_factory();
  }
  --loadCount;
  // After two initialisations the first unload returns 1 and the second 0.
  return loadCount > 0 ? 1 : 0;
}

int zeldll_version(const char* interfaceName, int* first, int* second) {
  // "ZELBLKFACTORY" is answered with 11 and 1, "ZELPIPE" with 3 and 0, another name or null with
  // 11 and 0.
  int a = 11, b = 0;
  if (interfaceName && std::strcmp(interfaceName, "ZELBLKFACTORY") == 0) {
    b = 1;
  } else if (interfaceName && std::strcmp(interfaceName, "ZELPIPE") == 0) {
    a = 3;
  }
  if (first) *first = a;
  if (second) *second = b;
  return 0;
}

}  // extern "C"
