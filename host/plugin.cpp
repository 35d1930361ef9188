/*
 * Loads a shared library, looks up its four entry points and forwards calls to them. A failed load
 * leaves a null handle and a message in error_. The forwarding methods call their pointers without
 * a check, so they may be used only after a successful load.
 */
#include "kolv/plugin.h"

#include <dlfcn.h>

namespace kolv {

Plugin::Plugin(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* why = dlerror();
    error_ = why ? why : ("cannot load " + path);
    return;
  }
  identity_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "zeldll_identity"));
  init_ = reinterpret_cast<int (*)(vexpipe*, ZELFactoryLib*)>(dlsym(handle_, "zeldll_init"));
  unload_ = reinterpret_cast<int (*)(vexpipe*, ZELFactoryLib*)>(dlsym(handle_, "zeldll_unload"));
  version_ = reinterpret_cast<int (*)(const char*, int*, int*)>(dlsym(handle_, "zeldll_version"));
  if (!identity_ || !init_ || !unload_ || !version_) {
    error_ = path + ": an entry point is missing";
    dlclose(handle_);
    // Cleared so that the destructor does not close the library again.
    handle_ = nullptr;
  }
}

Plugin::~Plugin() {
  if (handle_) dlclose(handle_);
}

const char* Plugin::identity() const { return identity_(); }
int Plugin::init(vexpipe* pipe, ZELFactoryLib* registry) const { return init_(pipe, registry); }
int Plugin::unload(vexpipe* pipe, ZELFactoryLib* registry) const { return unload_(pipe, registry); }
int Plugin::version(const char* interfaceName, int* first, int* second) const {
  return version_(interfaceName, first, second);
}

}  // namespace kolv
