// Counting replacements of the global allocation functions, for the test
// programs that check what a construction leaves behind when it runs out
// of memory.  Include this header in exactly one source file of a test
// program: it defines the program's operator new and operator delete.
//
// g_live counts the allocations not yet released; g_counted the
// allocations since the test last set it to 0; with g_failAt > 0 the
// allocation whose count reaches it throws std::bad_alloc.
#pragma once
#include <cstdlib>
#include <new>

inline long g_live = 0;
inline long g_counted = 0;
inline long g_failAt = 0;

namespace counting {

inline void* allocate(std::size_t size) {
  ++g_counted;
  if (g_failAt > 0 && g_counted == g_failAt) throw std::bad_alloc();
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++g_live;
  return p;
}

inline void release(void* p) noexcept {
  if (!p) return;
  --g_live;
  std::free(p);
}

}  // namespace counting

void* operator new(std::size_t size) { return counting::allocate(size); }
void* operator new[](std::size_t size) { return counting::allocate(size); }
void operator delete(void* p) noexcept { counting::release(p); }
void operator delete[](void* p) noexcept { counting::release(p); }
void operator delete(void* p, std::size_t) noexcept { counting::release(p); }
void operator delete[](void* p, std::size_t) noexcept { counting::release(p); }
