#include "kolv/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace kolv {

MemoryLimit memory_limit() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  const double physical = pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize) : 0.0;
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY &&
      (physical <= 0.0 || static_cast<double>(space.rlim_cur) < physical))
    return {static_cast<double>(space.rlim_cur), "the process's address-space limit"};
  if (physical > 0.0) return {physical, "the machine's physical memory"};
  return {};
}

std::string bytes_text(double bytes) {
  char text[32];
  if (bytes >= 1e9)
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  else if (bytes >= 1e6)
    std::snprintf(text, sizeof text, "%.0f MB", std::ceil(bytes / 1e6));
  else
    std::snprintf(text, sizeof text, "%.0f kB", std::ceil(bytes / 1e3));
  return text;
}

}  // namespace kolv
