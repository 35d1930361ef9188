#include "kolv/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kolv {

namespace {

std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The process's mapped and resident memory, in bytes (0 when unknown).
struct ProcessMemory {
  double mapped = 0.0, resident = 0.0;
};
ProcessMemory process_memory() {
  ProcessMemory m;
  const long page = sysconf(_SC_PAGE_SIZE);
  const std::optional<std::string> statm = file_text("/proc/self/statm");
  if (!statm || page <= 0) return m;
  std::istringstream fields(*statm);
  double size = 0.0, resident = 0.0;
  if (!(fields >> size >> resident)) return m;
  m.mapped = size * static_cast<double>(page);
  m.resident = resident * static_cast<double>(page);
  return m;
}

// Bytes the allocator holds free for reuse: mapped, but open to the next
// allocations.
double allocator_free_bytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  return static_cast<double>(mallinfo2().fordblks);
#else
  return 0.0;
#endif
}

// A mountinfo path with its octal escapes (\040 for a blank) undone.
std::string unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string digits = text.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// A cgroup mount: where it is mounted and which of the hierarchy's paths
// it shows at its mount point.
struct CgroupMount {
  bool v2 = false;
  std::string root, point;
};

std::vector<CgroupMount> memory_mounts(const std::string& mountinfo) {
  std::vector<CgroupMount> mounts;
  std::istringstream lines(mountinfo);
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root point options [tags...] - type source superoptions
    std::istringstream in(line);
    std::vector<std::string> fields((std::istream_iterator<std::string>(in)), std::istream_iterator<std::string>());
    std::size_t dash = 0;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash < 5 || dash + 1 >= fields.size()) continue;
    const std::string& type = fields[dash + 1];
    const std::string options = dash + 3 < fields.size() ? "," + fields[dash + 3] + "," : std::string();
    const bool v2 = type == "cgroup2";
    if (!v2 && !(type == "cgroup" && options.find(",memory,") != std::string::npos)) continue;
    mounts.push_back({v2, unescaped(fields[3]), unescaped(fields[4])});
  }
  return mounts;
}

// The count of bytes a cgroup's memory.stat gives for `key` (a line
// "key N"); none when no line names the key or its value is no count.
std::optional<double> stat_bytes(const std::string& stat, const std::string& key) {
  std::istringstream lines(stat);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string name, value, rest;
    if (!(in >> name) || name != key) continue;
    if (!(in >> value) || (in >> rest) || value.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::strtod(value.c_str(), nullptr);
  }
  return std::nullopt;
}

}  // namespace

double cgroup_limit_bytes(const std::string& text) {
  std::istringstream in(text);
  std::string word, rest;
  if (!(in >> word) || (in >> rest)) return 0.0;
  if (word.find_first_not_of("0123456789") != std::string::npos) return 0.0;
  const double bytes = std::strtod(word.c_str(), nullptr);
  // v1 writes "no limit" as the largest count of pages in bytes, some 9.2e18.
  return bytes > 0.0 && bytes < 0x1p62 ? bytes : 0.0;
}

std::optional<MemoryLimit> cgroup_memory_limit(const std::string& cgroups, const std::string& mountinfo,
                                               const ReadFile& read) {
  const std::vector<CgroupMount> mounts = memory_mounts(mountinfo);
  std::optional<MemoryLimit> tightest;
  std::istringstream lines(cgroups);
  std::string line;
  while (std::getline(lines, line)) {
    // hierarchy-id:controllers:path; v2's line is "0::path".
    const std::size_t first = line.find(':'), second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    const std::string path = line.substr(second + 1);
    const bool v2 = line.compare(0, first, "0") == 0 && controllers == ",,";
    if (!v2 && controllers.find(",memory,") == std::string::npos) continue;
    for (const CgroupMount& mount : mounts) {
      if (mount.v2 != v2) continue;
      // The cgroup as the mount shows it: its path below the mount's root.
      const std::string root = mount.root == "/" ? "" : mount.root;
      if (path.compare(0, root.size(), root) != 0 || (path.size() > root.size() && path[root.size()] != '/')) continue;
      std::string below = path.substr(root.size());
      const char* limitFile = v2 ? "memory.max" : "memory.limit_in_bytes";
      const char* usageFile = v2 ? "memory.current" : "memory.usage_in_bytes";
      // The file pages the kernel takes back when the cgroup needs room; v1's
      // inactive_file counts the cgroup's own alone, its total_inactive_file
      // those of the cgroups below it as well, as its usage does.
      const char* cacheKey = v2 ? "inactive_file" : "total_inactive_file";
      // The cgroup and every one above it within the mount.
      for (;;) {
        while (!below.empty() && below.back() == '/') below.pop_back();
        const std::string folder = mount.point + below + "/";
        if (const std::optional<std::string> text = read(folder + limitFile)) {
          const double bytes = cgroup_limit_bytes(*text);
          const std::optional<std::string> usage = read(folder + usageFile);
          double held = usage ? cgroup_limit_bytes(*usage) : 0.0;
          // Held: the usage less the page cache the kernel can take back (the
          // cgroup's working set); the usage as it is when memory.stat does
          // not say how much that is.
          std::optional<double> cache;
          if (bytes > 0.0 && held > 0.0)
            if (const std::optional<std::string> stat = read(folder + "memory.stat"))
              cache = stat_bytes(*stat, cacheKey);
          if (cache) held = std::max(0.0, held - *cache);
          // The cgroup by its path in the hierarchy.
          const std::string name = root + below;
          if (bytes > 0.0 && (!tightest || bytes - held < tightest->room()))
            tightest = MemoryLimit{MemoryLimit::Counts::InUse, bytes, held,
                                   "the memory limit of the cgroup " + (name.empty() ? std::string("/") : name),
                                   cache ? "its processes hold (the file pages the kernel can take back not counted)"
                                         : "its processes hold"};
        }
        if (below.empty()) break;
        below.erase(below.rfind('/'));
      }
    }
  }
  return tightest;
}

std::vector<MemoryLimit> memory_limits() {
  std::vector<MemoryLimit> limits;
  const ProcessMemory held = process_memory();
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
    limits.push_back({MemoryLimit::Counts::Mapped, static_cast<double>(space.rlim_cur),
                      std::max(0.0, held.mapped - allocator_free_bytes()), "the process's address-space limit",
                      "the process holds"});
  const std::optional<std::string> cgroups = file_text("/proc/self/cgroup"),
                                   mountinfo = file_text("/proc/self/mountinfo");
  if (cgroups && mountinfo)
    if (const std::optional<MemoryLimit> cgroup = cgroup_memory_limit(*cgroups, *mountinfo, file_text))
      limits.push_back(*cgroup);
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0)
    limits.push_back({MemoryLimit::Counts::InUse, static_cast<double>(pages) * static_cast<double>(pageSize),
                      held.resident, "the machine's physical memory", "the process holds"});
  return limits;
}

MemoryLimit memory_limit_set(double bytes) {
  return {MemoryLimit::Counts::InUse, bytes, 0.0, "the limit set", "the process holds"};
}

std::optional<MemoryCheck> check_memory(const std::vector<MemoryLimit>& limits, double mapped, double inUse) {
  std::optional<MemoryCheck> tightest;
  for (const MemoryLimit& limit : limits) {
    const MemoryCheck check{limit, limit.counts == MemoryLimit::Counts::Mapped ? mapped : inUse};
    if (!tightest || check.limit.room() - check.need < tightest->limit.room() - tightest->need) tightest = check;
  }
  return tightest;
}

std::string memory_refusal(const MemoryCheck& check, long long entries, double bytes) {
  const MemoryLimit& limit = check.limit;
  const std::string estimate =
      "the analysis estimates " + std::to_string(entries) + " entries of L + U, some " + bytes_text(bytes);
  std::string left = limit.source + " (" + bytes_text(limit.bytes) + ") leaves ";
  left += limit.room() > 0.0 ? "some " + bytes_text(limit.room()) : std::string("nothing");
  if (limit.held > 0.0) left += " beside the " + bytes_text(limit.held) + " " + limit.holder;
  if (limit.counts == MemoryLimit::Counts::Mapped)
    return "the factorization would likely run out of memory: it asks for some " + bytes_text(check.need) +
           " at once (the factors of its largest block as the analysis estimates them, with a margin), and " + left +
           "; " + estimate;
  return "the factors of the Jacobian would likely not fit in the memory left: " + estimate +
         " (an upper estimate), and " + left;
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
