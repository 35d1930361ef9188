// The memory a solve may take: the memory cgroup's limit read from the
// files a process sees (fabricated here), the check before a factorization
// against every limit, and the address-space limit as a process with one
// set finds it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kolv/memory.h"
#include "support/child_process.h"

namespace {

using kolv::MemoryLimit;

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

// A mountinfo line of a cgroup mount: its root within the hierarchy, its
// mount point, its type and super options.
std::string mount(const std::string& root, const std::string& point, const std::string& type,
                  const std::string& options) {
  return "30 23 0:29 " + root + " " + point + " rw,relatime shared:9 - " + type + " cgroup " + options + "\n";
}

const std::string kV2 = mount("/", "/sys/fs/cgroup", "cgroup2", "rw,nsdelegate");
const std::string kV1 = mount("/", "/sys/fs/cgroup/memory", "cgroup", "rw,memory");
const std::string kProc = "23 1 0:21 / /proc rw - proc proc rw\n";

struct CgroupRow {
  const char* label;
  std::string cgroups;    // /proc/self/cgroup
  std::string mountinfo;  // /proc/self/mountinfo
  std::map<std::string, std::string> files;
  double bytes;  // 0: no limit found
  double held;
  const char* cgroup;       // as the source names it
  bool cacheTaken = false;  // held is the usage less the page cache
};

void PrintTo(const CgroupRow& r, std::ostream* out) { *out << r.label; }

class CgroupLimit : public ::testing::TestWithParam<CgroupRow> {};

TEST_P(CgroupLimit, TheCgroupThatLeavesLeastRoom) {
  const CgroupRow& row = GetParam();
  std::vector<std::string> read;
  const auto limit =
      kolv::cgroup_memory_limit(row.cgroups, row.mountinfo, [&](const std::string& path) -> std::optional<std::string> {
        read.push_back(path);
        const auto f = row.files.find(path);
        if (f == row.files.end()) return std::nullopt;
        return f->second;
      });
  if (row.bytes == 0.0) {
    EXPECT_FALSE(limit) << limit->source;
    return;
  }
  ASSERT_TRUE(limit) << ::testing::PrintToString(read);
  EXPECT_EQ(limit->bytes, row.bytes);
  EXPECT_EQ(limit->held, row.held);
  EXPECT_EQ(limit->counts, MemoryLimit::Counts::InUse);
  EXPECT_EQ(limit->source, std::string("the memory limit of the cgroup ") + row.cgroup);
  EXPECT_EQ(limit->holder, row.cacheTaken ? "its processes hold (the file pages the kernel can take back not counted)"
                                          : "its processes hold");
}

// A memory.stat whose inactive file pages are `cache` bytes.
std::string v2_stat(const std::string& cache) {
  return "anon 524288000\nfile 3758096384\nkernel 8388608\nactive_anon 0\ninactive_anon 524288000\n"
         "active_file 536870912\ninactive_file " +
         cache + "\nunevictable 0\nworkingset_refault_file 12\n";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CgroupLimit,
    ::testing::Values(
        CgroupRow{"v2, the parent's limit under the cgroup's max",
                  "0::/user.slice/job\n",
                  kProc + kV2,
                  {{"/sys/fs/cgroup/user.slice/job/memory.max", "max\n"},
                   {"/sys/fs/cgroup/user.slice/job/memory.current", "1000\n"},
                   {"/sys/fs/cgroup/user.slice/memory.max", "8589934592\n"},
                   {"/sys/fs/cgroup/user.slice/memory.current", "1073741824\n"},
                   {"/sys/fs/cgroup/memory.max", "max\n"}},
                  8 * kGiB,
                  kGiB,
                  "/user.slice"},
        CgroupRow{"v2, the cgroup whose room is least, not whose limit",
                  "0::/a/b\n",
                  kV2 + kProc,
                  {{"/sys/fs/cgroup/a/b/memory.max", "2147483648\n"},
                   {"/sys/fs/cgroup/a/b/memory.current", "536870912\n"},
                   {"/sys/fs/cgroup/a/memory.max", "4294967296\n"},
                   {"/sys/fs/cgroup/a/memory.current", "4026531840\n"}},
                  4 * kGiB,
                  3.75 * kGiB,
                  "/a"},
        CgroupRow{"v2 without any limit",
                  "0::/a\n",
                  kV2,
                  {{"/sys/fs/cgroup/a/memory.max", "max\n"}, {"/sys/fs/cgroup/memory.max", "max\n"}},
                  0,
                  0,
                  ""},
        CgroupRow{"v1, its memory controller among others",
                  "5:cpu,memory:/docker/abc\n4:pids:/docker/abc\n0::/\n",
                  kV2 + mount("/", "/sys/fs/cgroup/memory", "cgroup", "rw,cpu,memory"),
                  {{"/sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "1073741824\n"},
                   {"/sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", "104857600\n"},
                   {"/sys/fs/cgroup/memory/docker/memory.limit_in_bytes", "9223372036854771712\n"},
                   {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
                  kGiB,
                  100.0 * 1024 * 1024,
                  "/docker/abc"},
        CgroupRow{"v1 mounted at the container's own cgroup",
                  "4:memory:/docker/abc\n",
                  mount("/docker/abc", "/sys/fs/cgroup/memory", "cgroup", "rw,memory"),
                  {{"/sys/fs/cgroup/memory/memory.limit_in_bytes", "536870912\n"},
                   {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "0\n"}},
                  0.5 * kGiB,
                  0,
                  "/docker/abc"},
        CgroupRow{"v1 without a limit: the largest count of pages",
                  "4:memory:/process_api/73ef\n",
                  kV1,
                  {{"/sys/fs/cgroup/memory/process_api/73ef/memory.limit_in_bytes", "9223372036854771712\n"},
                   {"/sys/fs/cgroup/memory/process_api/memory.limit_in_bytes", "9223372036854771712\n"},
                   {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
                  0,
                  0,
                  ""},
        CgroupRow{"v1 named a path outside the mount's root",
                  "4:memory:/other\n",
                  mount("/docker/abc", "/sys/fs/cgroup/memory", "cgroup", "rw,memory"),
                  {{"/sys/fs/cgroup/memory/memory.limit_in_bytes", "536870912\n"}},
                  0,
                  0,
                  ""},
        CgroupRow{"a limit that is no count of bytes",
                  "0::/a\n",
                  kV2,
                  {{"/sys/fs/cgroup/a/memory.max", "12k\n"}, {"/sys/fs/cgroup/memory.max", "-5\n"}},
                  0,
                  0,
                  ""},
        CgroupRow{"no memory controller mounted",
                  "4:memory:/a\n0::/a\n",
                  kProc + mount("/", "/sys/fs/cgroup/cpu", "cgroup", "rw,cpu"),
                  {{"/sys/fs/cgroup/cpu/a/memory.limit_in_bytes", "536870912\n"}},
                  0,
                  0,
                  ""},
        CgroupRow{"a mount point with a blank in it",
                  "0::/a\n",
                  mount("/", "/run/my\\040cgroups", "cgroup2", "rw"),
                  {{"/run/my cgroups/a/memory.max", "1073741824\n"}, {"/run/my cgroups/a/memory.current", "0\n"}},
                  kGiB,
                  0,
                  "/a"},
        CgroupRow{"v2, a page cache that nearly fills the limit",
                  "0::/build\n",
                  kV2,
                  {{"/sys/fs/cgroup/build/memory.max", "4294967296\n"},
                   {"/sys/fs/cgroup/build/memory.current", "4026531840\n"},
                   {"/sys/fs/cgroup/build/memory.stat", v2_stat("3221225472")}},
                  4 * kGiB,
                  0.75 * kGiB,
                  "/build",
                  true},
        CgroupRow{"v2, each cgroup less its own page cache",
                  "0::/a/b\n",
                  kV2,
                  {{"/sys/fs/cgroup/a/b/memory.max", "2147483648\n"},
                   {"/sys/fs/cgroup/a/b/memory.current", "2040109465\n"},
                   {"/sys/fs/cgroup/a/b/memory.stat", v2_stat("1610612736")},
                   {"/sys/fs/cgroup/a/memory.max", "4294967296\n"},
                   {"/sys/fs/cgroup/a/memory.current", "3221225472\n"},
                   {"/sys/fs/cgroup/a/memory.stat", v2_stat("536870912")}},
                  4 * kGiB,
                  2.5 * kGiB,
                  "/a",
                  true},
        CgroupRow{"v1, the page cache of the cgroup and those below it",
                  "4:memory:/docker/abc\n",
                  kV1,
                  {{"/sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "2147483648\n"},
                   {"/sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", "2013265920\n"},
                   {"/sys/fs/cgroup/memory/docker/abc/memory.stat",
                    "cache 1879048192\nrss 134217728\ninactive_file 0\nactive_file 0\n"
                    "total_cache 1879048192\ntotal_rss 134217728\ntotal_inactive_file 1610612736\n"
                    "total_active_file 268435456\n"}},
                  2 * kGiB,
                  0.375 * kGiB,
                  "/docker/abc",
                  true},
        CgroupRow{"v2, a page cache beyond the usage: nothing held",
                  "0::/a\n",
                  kV2,
                  {{"/sys/fs/cgroup/a/memory.max", "1073741824\n"},
                   {"/sys/fs/cgroup/a/memory.current", "536870912\n"},
                   {"/sys/fs/cgroup/a/memory.stat", v2_stat("805306368")}},
                  kGiB,
                  0,
                  "/a",
                  true},
        CgroupRow{"v2 without memory.stat: the usage as it is",
                  "0::/a\n",
                  kV2,
                  {{"/sys/fs/cgroup/a/memory.max", "1073741824\n"}, {"/sys/fs/cgroup/a/memory.current", "536870912\n"}},
                  kGiB,
                  0.5 * kGiB,
                  "/a"},
        CgroupRow{"v2, a memory.stat without inactive_file: the usage as it is",
                  "0::/a\n",
                  kV2,
                  {{"/sys/fs/cgroup/a/memory.max", "1073741824\n"},
                   {"/sys/fs/cgroup/a/memory.current", "536870912\n"},
                   {"/sys/fs/cgroup/a/memory.stat", "anon 1\nfile 536870911\nactive_file 536870911\n"}},
                  kGiB,
                  0.5 * kGiB,
                  "/a"},
        CgroupRow{"v2, an inactive_file that is no count: the usage as it is",
                  "0::/a\n",
                  kV2,
                  {{"/sys/fs/cgroup/a/memory.max", "1073741824\n"},
                   {"/sys/fs/cgroup/a/memory.current", "536870912\n"},
                   {"/sys/fs/cgroup/a/memory.stat", v2_stat("-268435456")}},
                  kGiB,
                  0.5 * kGiB,
                  "/a"}));

// The check before a factorization holds what it maps at once against the
// address-space limit, what its factors may take in use against the
// others, and names the limit that falls shortest.
TEST(MemoryCheck, TheLimitThatFallsShortestOfItsNeed) {
  const MemoryLimit space{MemoryLimit::Counts::Mapped, 600e6, 400e6, "the process's address-space limit",
                          "the process holds"};
  const MemoryLimit cgroup{MemoryLimit::Counts::InUse, 4e9, 3e9, "the memory limit of the cgroup /a",
                           "its processes hold"};
  const MemoryLimit physical{MemoryLimit::Counts::InUse, 24e9, 1e9, "the machine's physical memory",
                             "the process holds"};
  struct Row {
    std::vector<MemoryLimit> limits;
    double mapped, inUse;
    const char* tightest;
    bool exceeded;
  };
  const Row rows[] = {
      {{space, physical}, 300e6, 2e9, "the process's address-space limit", true},
      {{space, physical}, 150e6, 2e9, "the process's address-space limit", false},
      {{physical, space}, 150e6, 30e9, "the machine's physical memory", true},
      {{space, cgroup, physical}, 150e6, 1.5e9, "the memory limit of the cgroup /a", true},
      {{space, cgroup, physical}, 150e6, 0.5e9, "the process's address-space limit", false},
      {{physical}, 300e6, 2e9, "the machine's physical memory", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mapped) + " " + std::to_string(row.inUse));
    const auto check = kolv::check_memory(row.limits, row.mapped, row.inUse);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->limit.source, row.tightest);
    EXPECT_EQ(check->exceeded(), row.exceeded);
  }
  EXPECT_FALSE(kolv::check_memory({}, 1e12, 1e12));
}

// A process with an address-space limit finds it first, with what it maps
// already, and a need beyond the rest exceeds it.  The sanitizers' shadow
// memory takes more address space than any limit leaves.
TEST(MemoryLimits, AProcessFindsItsAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  kztest::expect_child_passes([] {
    const std::vector<MemoryLimit> before = kolv::memory_limits();
    const MemoryLimit& physical = before.back();
    if (physical.source != "the machine's physical memory" || physical.held <= 0.0) return 10;
    // The limit 256 MB above what the process maps now.
    const rlim_t limit = kztest::limit_address_space(256u << 20);
    if (limit == 0) return 11;
    const std::vector<MemoryLimit> limits = kolv::memory_limits();
    const MemoryLimit& space = limits.front();
    if (space.source != "the process's address-space limit" || space.counts != MemoryLimit::Counts::Mapped) return 12;
    if (space.bytes != static_cast<double>(limit)) return 13;
    if (!(space.held > 0.0 && space.held <= static_cast<double>(limit - (256u << 20)) + (16 << 20))) return 14;
    const auto over = kolv::check_memory(limits, 300e6, 1e6), under = kolv::check_memory(limits, 100e6, 1e6);
    if (!over || !over->exceeded() || over->limit.source != space.source) return 15;
    if (!under || under->exceeded()) return 16;
    return 0;
  });
#endif
}

// The helpers of the address-space test below, which the address sanitizer
// leaves out.
#if !defined(__SANITIZE_ADDRESS__)
// The process's mapped and resident memory in bytes, as /proc/self/statm
// gives them (0 when it cannot be read).
struct Statm {
  double mapped = 0.0, resident = 0.0;
};
Statm statm() {
  Statm m;
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) size = resident = 0;
    std::fclose(f);
  }
  const double page = static_cast<double>(sysconf(_SC_PAGE_SIZE));
  m.mapped = static_cast<double>(size) * page;
  m.resident = static_cast<double>(resident) * page;
  return m;
}

// Whether `bytes` can be had from the allocator now, as the factorization's
// first allocation would have them; they are given back.  The call goes
// through a volatile pointer so that the compiler keeps it.
bool allocates(double bytes) {
  void* (*volatile allocate)(std::size_t) = std::malloc;
  void* p = allocate(static_cast<std::size_t>(bytes));
  std::free(p);
  return p != nullptr;
}

// Bytes the allocator keeps free in one piece, to be found again by the
// next allocations: glibc's allocator tells how much it keeps free.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
constexpr double kFreeHeap = 128.0 * 1024 * 1024;
#else
constexpr double kFreeHeap = 0.0;
#endif
#endif  // !defined(__SANITIZE_ADDRESS__)

// The address-space limit counts every page mapped, touched or not, and
// the allocator reuses what it holds free.  The process maps 512 MB it
// never touches, which its resident memory does not show, and frees 128 MB
// of its heap: a need between the room the mapped memory less the free
// heap leaves and the room the resident memory would leave is refused, and
// its allocation indeed fails; a need that fits only with the free heap
// passes, and its allocation takes it.
TEST(MemoryLimits, TheAddressSpaceHeldIsWhatIsMappedLessTheFreeHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  kztest::expect_child_passes([] {
    const double untouched = 512.0 * 1024 * 1024;
    if (mmap(nullptr, static_cast<std::size_t>(untouched), PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) == MAP_FAILED)
      return 10;
    // Blocks below the size the allocator maps on their own, freed behind
    // one kept, so that the heap keeps them as one free piece.
    const std::size_t block = 64 << 10;
    std::vector<void*> blocks(static_cast<std::size_t>(kFreeHeap) / block);
    for (void*& b : blocks)
      if (!(b = std::malloc(block))) return 11;
    void* const kept = std::malloc(block);
    for (void* b : blocks) std::free(b);
    const rlim_t limit = kztest::limit_address_space(64u << 20);
    if (limit == 0 || !kept) return 12;
    const Statm now = statm();
    if (now.mapped - now.resident < untouched) return 13;
    const std::vector<MemoryLimit> limits = kolv::memory_limits();
    const MemoryLimit& space = limits.front();
    if (space.source != "the process's address-space limit") return 14;
    // The room beside what is mapped, beside what is mapped less the free
    // heap, and beside what is resident.
    const double mappedRoom = static_cast<double>(limit) - now.mapped;
    const double residentRoom = static_cast<double>(limit) - now.resident;
    const double between = mappedRoom + kFreeHeap + untouched / 2, within = (mappedRoom + kFreeHeap) / 2;
    if (!(between < residentRoom)) return 15;
    const auto refused = kolv::check_memory({space}, between, 0.0);
    if (!refused || !refused->exceeded()) return 16;
    if (allocates(between)) return 17;
    const auto passed = kolv::check_memory({space}, within, 0.0);
    if (!passed || passed->exceeded()) return 18;
    if (!allocates(within)) return 19;
    return 0;
  });
#endif
}

}  // namespace
