// The integrator's work arrays: their allocation by a fresh start, their
// reuse by the fresh starts of an object that keeps them from one problem
// to the next, and their release.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

namespace {

int allocationsUntilFailure = 0;  // test hook; 0 means never fail
bool failingOnward = false;       // test hook: every allocation fails once one has

// A zero-filled array of count elements, or null when it cannot be had.
// calloc zero-fills without writing pages that come fresh from the system,
// so a large array that is never used (the iteration matrix of a problem
// that stays non-stiff) costs no time.  All bits zero is 0.0 for doubles, 0
// for ints and the null pointer for the row-pointer arrays.
template <typename T>
kz::WorkArray<T> allocate_zeroed(std::size_t count) {
  static_assert(std::is_trivial<T>::value, "work arrays hold plain values");
  if (failingOnward && allocationsUntilFailure == 0) return nullptr;
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return nullptr;
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) return nullptr;
  return kz::WorkArray<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

// The size of the active block that activeFlags (1..neq, or null) ask for:
// the number of components flagged, or 0 when there are no flags or they
// name every component (the whole matrix is then the active block).
int active_block_size(const int* activeFlags, int neq) {
  if (activeFlags == nullptr) return 0;
  int count = 0;
  for (int i = 1; i <= neq; ++i) count += activeFlags[i] != 0 ? 1 : 0;
  return count == neq ? 0 : count;
}

// The indices of the flagged components, in increasing order.
void list_active_components(kz::LsodaState& s, const int* activeFlags) {
  int p = 0;
  for (int i = 1; i <= s.allocatedNeq; ++i) {
    if (activeFlags[i] != 0) s.activeComponents[++p] = i;
  }
}

// The arrays of an active block of count components: the active
// components' indices, the block as row-pointer array into one store, its
// pivots and row extents and a vector.
bool allocate_active_block(kz::LsodaState& s, const int* activeFlags, int count) {
  const std::size_t width = static_cast<std::size_t>(count) + 1;
  const std::size_t rows = static_cast<std::size_t>(count);
  bool ok = true;
  ok = ok && (s.activeComponents = allocate_zeroed<int>(width));
  ok = ok && (s.activeMatrix = allocate_zeroed<double*>(width));
  ok = ok && (s.activeMatrixBlock = allocate_zeroed<double>(rows * width));
  ok = ok && (s.activePivots = allocate_zeroed<int>(width));
  ok = ok && (s.activeRowFirst = allocate_zeroed<int>(width));
  ok = ok && (s.activeRowLast = allocate_zeroed<int>(width));
  ok = ok && (s.activeVector = allocate_zeroed<double>(width));
  if (!ok) return false;
  list_active_components(s, activeFlags);
  for (std::size_t r = 1; r <= rows; ++r) s.activeMatrix[r] = s.activeMatrixBlock.get() + (r - 1) * width;
  s.activeCount = count;
  return true;
}

// Full extents of the factors' rows, until a matrix is formed.
void full_extents(kz::LsodaState& s) {
  for (int k = 1; k <= s.allocatedNeq; ++k) {
    s.factorRowFirst[k] = 1;
    s.factorRowLast[k] = s.allocatedNeq;
  }
}

// Allocates the work arrays of a fresh start, all zero-filled: the history
// and the iteration matrix as row-pointer arrays into one block each, the
// vectors, the column panel and, for an active block of activeCount
// components, its arrays.  On failure the caller releases what was had.
bool allocate_work(kz::LsodaState& s, const int* activeFlags, int activeCount) {
  const std::size_t width = static_cast<std::size_t>(s.allocatedNeq) + 1;
  const std::size_t historyRows = static_cast<std::size_t>(s.historyRowCount);
  const std::size_t matrixRows = static_cast<std::size_t>(s.matrixRowCount);
  const std::size_t block = static_cast<std::size_t>(activeCount) * static_cast<std::size_t>(activeCount);
  const std::size_t panel = static_cast<std::size_t>(kz::kColumnsPerPanel) * width;
  bool ok = true;
  ok = ok && (s.nordsieckHistory = allocate_zeroed<double*>(historyRows + 1));
  ok = ok && (historyRows <= std::numeric_limits<std::size_t>::max() / width) &&
       (s.historyBlock = allocate_zeroed<double>(historyRows * width));
  ok = ok && (s.iterationMatrix = allocate_zeroed<double*>(matrixRows + 1));
  ok = ok && (matrixRows <= std::numeric_limits<std::size_t>::max() / width) &&
       (s.matrixBlock = allocate_zeroed<double>(matrixRows * width));
  ok = ok && (s.ewt = allocate_zeroed<double>(width));
  ok = ok && (s.savedRhs = allocate_zeroed<double>(width));
  ok = ok && (s.accumulatedCorrections = allocate_zeroed<double>(width));
  ok = ok && (s.pivotIndices = allocate_zeroed<int>(width));
  ok = ok && (s.factorRowFirst = allocate_zeroed<int>(width));
  ok = ok && (s.factorRowLast = allocate_zeroed<int>(width));
  ok = ok && (s.solveInput = allocate_zeroed<double>(width));
  ok = ok && (s.columnPanel = allocate_zeroed<double>(block > panel ? block : panel));
  if (!ok) return false;
  full_extents(s);
  for (std::size_t j = 1; j <= historyRows; ++j) s.nordsieckHistory[j] = s.historyBlock.get() + (j - 1) * width;
  for (std::size_t i = 1; i <= matrixRows; ++i) s.iterationMatrix[i] = s.matrixBlock.get() + (i - 1) * width;
  return activeCount == 0 || allocate_active_block(s, activeFlags, activeCount);
}

template <typename T>
void zero(const kz::WorkArray<T>& a, std::size_t count) {
  if (a) std::memset(static_cast<void*>(a.get()), 0, count * sizeof(T));
}

// Gives kept arrays what fresh ones hold wherever a problem may read them
// before it writes them: every vector, the history and the pivots and
// extents as a fresh start leaves them.  The iteration matrix, the active
// block and the column panel keep their old values: the matrix routines
// write every entry they read, and write it first.
void clear_kept_work(kz::LsodaState& s, const int* activeFlags) {
  const std::size_t width = static_cast<std::size_t>(s.allocatedNeq) + 1;
  zero(s.historyBlock, static_cast<std::size_t>(s.historyRowCount) * width);
  zero(s.ewt, width);
  zero(s.savedRhs, width);
  zero(s.accumulatedCorrections, width);
  zero(s.pivotIndices, width);
  zero(s.solveInput, width);
  full_extents(s);
  if (s.activeCount > 0) {
    const std::size_t activeWidth = static_cast<std::size_t>(s.activeCount) + 1;
    list_active_components(s, activeFlags);
    zero(s.activePivots, activeWidth);
    zero(s.activeRowFirst, activeWidth);
    zero(s.activeRowLast, activeWidth);
    zero(s.activeVector, activeWidth);
  }
  s.activeInUse = 0;
  s.activeFactors = 0;
  s.activeFactorsWrittenOut = 0;
}

}  // namespace

void kz::fail_ode_allocation_after(int count, bool onward) {
  allocationsUntilFailure = count > 0 ? count : 0;
  failingOnward = count > 0 && onward;
}

// The arrays of a fresh start with neq equations and the active components
// activeFlags (1..neq, or null): those kept for this object when they have
// the sizes needed, otherwise new ones.  False, with nothing allocated,
// when they cannot be had.
bool lsodapack::ready_work(int neq, const int* activeFlags) {
  kz::LsodaState& s = kz::lsodaState;
  const bool kept = s.workKeeper == this;
  const int historyRows = 1 + (s.mxordn > s.mxords ? s.mxordn : s.mxords);
  const int activeCount = active_block_size(activeFlags, neq);
  if (kept && s.nordsieckHistory && s.matrixRowCount == neq && s.historyRowCount == historyRows &&
      s.activeCount == activeCount) {
    s.allocatedNeq = neq;
    clear_kept_work(s, activeFlags);
    return true;
  }
  free_work();
  s.allocatedNeq = neq;
  s.matrixRowCount = neq;
  s.historyRowCount = historyRows;
  if (!allocate_work(s, activeFlags, activeCount)) {
    free_work();
    return false;
  }
  if (kept) s.workKeeper = this;
  return true;
}

void lsodapack::free_work() {
  kz::LsodaState& s = kz::lsodaState;
  s.iterationMatrix.reset();
  s.matrixBlock.reset();
  s.nordsieckHistory.reset();
  s.historyBlock.reset();
  s.ewt.reset();
  s.savedRhs.reset();
  s.accumulatedCorrections.reset();
  s.pivotIndices.reset();
  s.factorRowFirst.reset();
  s.factorRowLast.reset();
  s.solveInput.reset();
  s.columnPanel.reset();
  s.activeComponents.reset();
  s.activeMatrix.reset();
  s.activeMatrixBlock.reset();
  s.activePivots.reset();
  s.activeRowFirst.reset();
  s.activeRowLast.reset();
  s.activeVector.reset();
  s.activeCount = 0;
  s.activeInUse = 0;
  s.activeFactors = 0;
  s.activeFactorsWrittenOut = 0;
  s.historyRowCount = 0;
  s.matrixRowCount = 0;
  s.workKeeper = nullptr;
}

void lsodapack::release_work() {
  kz::LsodaState& s = kz::lsodaState;
  if (s.initialised != 0 || s.workKeeper == this) free_work();
  s.initialised = 0;
}

void lsodapack::keep_work() {
  kz::LsodaState& s = kz::lsodaState;
  s.initialised = 0;
  s.workKeeper = this;
}
