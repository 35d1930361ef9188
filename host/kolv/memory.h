// How much memory a process may take, and sizes in bytes as messages show
// them.
#pragma once
#include <string>

#include "kolv/api.h"

namespace kolv {

// The memory the process may take: its address-space limit where one is
// set below the machine's physical memory, else that memory; 0 bytes (and
// no source) when neither is known.
struct MemoryLimit {
  double bytes = 0.0;
  std::string source;  // "the process's address-space limit", ...
};
KOLV_API MemoryLimit memory_limit();

// "3 kB", "42 MB", "14.2 GB".
KOLV_API std::string bytes_text(double bytes);

}  // namespace kolv
