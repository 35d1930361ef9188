// The plug-in is the library's static libraries linked together; this
// reference to the entry points makes the linker take them in.
#include "plugin/entry_points.h"

namespace {
[[maybe_unused]] __attribute__((used)) const void* const kEntryPoints[] = {
    reinterpret_cast<const void*>(&zeldll_identity),
    reinterpret_cast<const void*>(&zeldll_init),
    reinterpret_cast<const void*>(&zeldll_unload),
    reinterpret_cast<const void*>(&zeldll_version),
};
}  // namespace
