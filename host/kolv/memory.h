// How much memory a process may take, the check of a factorization's
// memory against it, and sizes in bytes as messages show them.
//
// Three limits bound a process: its address-space limit (`ulimit -v`),
// which counts every allocation in full as it is made; the limit of its
// memory cgroup (a container's), and the machine's physical memory, which
// count the pages in use.  Each is held against what is taken of it
// already: the process's mapped memory less what its allocator holds free,
// the cgroup's usage less the file pages the kernel can take back (its
// working set), the process's resident memory.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kolv/api.h"

namespace kolv {

struct MemoryLimit {
  // What the limit counts: memory mapped (every allocation in full, when it
  // is made), or memory in use (the pages touched).
  enum class Counts { Mapped, InUse };
  Counts counts = Counts::InUse;
  double bytes = 0.0;  // the limit
  double held = 0.0;   // taken of it already
  std::string source;  // "the process's address-space limit", ...
  std::string holder;  // who holds `held`: "the process holds", "its processes hold"
  double room() const { return bytes - held; }
};

// Every limit known, in this order: the address-space limit (when one is
// set), the memory cgroup's (when the process's cgroup or one above it
// sets one: the one that leaves least room), the physical memory (when
// known).
KOLV_API std::vector<MemoryLimit> memory_limits();

// A limit given in bytes (a host's setting, a test's), counting memory in
// use, none of it held.
KOLV_API MemoryLimit memory_limit_set(double bytes);

// The check before a factorization: `mapped` bytes asked for at once (held
// against the limits that count mapped memory) and `inUse` bytes in use at
// most (held against the others).  Answers the limit whose room falls
// shortest of its need, with that need; none when there is no limit.
struct MemoryCheck {
  MemoryLimit limit;
  double need = 0.0;
  bool exceeded() const { return need > limit.room(); }
};
KOLV_API std::optional<MemoryCheck> check_memory(const std::vector<MemoryLimit>& limits, double mapped, double inUse);

// Why a factorization is refused when its check found a limit exceeded: the
// need, the limit and what is held of it, and the analysis's estimate of
// the factors (`entries` of L + U, `bytes`).
KOLV_API std::string memory_refusal(const MemoryCheck& check, long long entries, double bytes);

// The memory cgroup's limit from the text of /proc/self/cgroup and
// /proc/self/mountinfo, reading the cgroup's files through `read` (a
// file's text; none when it cannot be read).  Of the process's cgroup and
// those above it, up to the root of their mount, the one whose limit
// leaves least room beside what it holds; v2 (memory.max, memory.current)
// and v1 (memory.limit_in_bytes, memory.usage_in_bytes) alike.  What a
// cgroup holds is its usage less the inactive file pages its memory.stat
// counts (v2's inactive_file, v1's total_inactive_file), which the kernel
// takes back when the cgroup needs room; the usage as it is when
// memory.stat gives no such count.  None when no cgroup sets a limit.
using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;
KOLV_API std::optional<MemoryLimit> cgroup_memory_limit(const std::string& cgroups, const std::string& mountinfo,
                                                        const ReadFile& read);
// A cgroup limit file's text in bytes; 0 for no limit ("max", v1's
// page-rounded largest value) and for text that is no count of bytes.
KOLV_API double cgroup_limit_bytes(const std::string& text);

// "3 kB", "42 MB", "14.2 GB".
KOLV_API std::string bytes_text(double bytes);

}  // namespace kolv
