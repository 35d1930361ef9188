// Loading a model library: dlopen, its four entry points, dlclose.
#pragma once
#include <string>

#include "kolv/zel.h"

namespace kolv {

class KOLV_API Plugin {
 public:
  // Loads the library; on failure ok() is false and error() says why.
  explicit Plugin(const std::string& path);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  bool ok() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

  const char* identity() const;
  int init(vexpipe* pipe, ZELFactoryLib* registry) const;
  int unload(vexpipe* pipe, ZELFactoryLib* registry) const;
  int version(const char* interfaceName, int* first, int* second) const;

 private:
  void* handle_ = nullptr;
  std::string error_;
  const char* (*identity_)() = nullptr;
  int (*init_)(vexpipe*, ZELFactoryLib*) = nullptr;
  int (*unload_)(vexpipe*, ZELFactoryLib*) = nullptr;
  int (*version_)(const char*, int*, int*) = nullptr;
};

}  // namespace kolv
