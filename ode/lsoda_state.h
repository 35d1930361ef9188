// The integrator's process-wide working state.  Only the integrator's own
// routines and its tests include this header; users of lsodapack learn
// everything through the arguments of lsoda.
//
// All of the state is zero and every work array empty when the process
// starts.  Vectors, history rows, matrix rows and tables are addressed from
// 1; element 0 exists and is not used.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

class lsodapack;

namespace kz {

// 2^-52 and the multiples of it that the integrator uses (all exact).
constexpr double kUnitRoundoff = 2.220446049250313e-16;
constexpr double kTwoRoundoff = 4.440892098500626e-16;
constexpr double kHundredRoundoff = 2.220446049250313e-14;
constexpr double kThousandRoundoff = 2.220446049250313e-13;
constexpr double kOnePlusFourRoundoff = 1.0000000000000009;
constexpr double kOneMinusFourRoundoff = 0.9999999999999991;
constexpr double kOnePlusHundredRoundoff = 1.0000000000000222;

// The number of columns of the whole iteration matrix formed between two
// copies into its rows.
constexpr int kColumnsPerPanel = 16;

// The result of a step given up because the call's bound on its work was
// reached (LsodaState::stepResult).
constexpr int kStepBoundReached = -100;

// "The larger of a and b" and "the smaller of a and b" as the integrator
// forms them: b is taken unless a wins the comparison, so a value that is
// not a number in a gives b, one in b gives b.
inline double larger(double a, double b) { return a > b ? a : b; }
inline double smaller(double a, double b) { return a < b ? a : b; }

// A work array: obtained zero-filled from calloc, which takes a large one
// as fresh pages from the system and so touches none of them until they
// are written (the non-stiff method never writes the iteration matrix),
// and released with free.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using WorkArray = std::unique_ptr<T[], FreeDeleter>;

struct LsodaState {
  // Work arrays, allocated zero-filled by a fresh start and owned here until
  // free_work.  The history and the iteration matrix are arrays of row
  // pointers (slot 0 empty) into one block each.
  WorkArray<double*> nordsieckHistory;
  WorkArray<double> historyBlock;
  WorkArray<double*> iterationMatrix;
  WorkArray<double> matrixBlock;
  WorkArray<double> ewt;
  WorkArray<double> savedRhs;
  WorkArray<double> accumulatedCorrections;
  WorkArray<int> pivotIndices;
  // For each row k of the factored iteration matrix, the first position
  // below k and the last position above k that hold a nonzero (k when there
  // is none): the solve skips the zeros outside, which contribute nothing.
  // Full extents until a matrix is formed.
  WorkArray<int> factorRowFirst;
  WorkArray<int> factorRowLast;
  // The right-hand side of a solve, kept for the rare solve that has to be
  // repeated in full (one with a result that is not finite).
  WorkArray<double> solveInput;
  // The difference quotients of the iteration matrix as they are formed,
  // column after column, before they are copied into its rows: for the
  // whole matrix kColumnsPerPanel columns at a time, for the active block
  // all of its columns, which stay there, unfactored, for the rare
  // factorisation that has to be repeated on the whole matrix.
  WorkArray<double> columnPanel;
  int allocatedNeq = 0;
  int matrixRowCount = 0;
  int historyRowCount = 0;
  // The object for which the work arrays are kept from one of its problems
  // to the next (lsodapack::keep_work); null when they are kept for none.
  const lsodapack* workKeeper = nullptr;

  // The components that can move, when the fresh start of the problem in
  // progress was given them: their indices in increasing order at
  // positions 1..activeCount.  Every other component has a derivative that
  // is exactly 0 and is read by no derivative, so its row and its column of
  // the iteration matrix are those of the unit matrix; the matrix is then
  // formed, factored and solved on the active rows and columns alone, in
  // the block activeMatrix (rows and columns 1..activeCount in the order of
  // activeComponents), with the same values as the whole matrix would hold
  // there.  Null (and activeCount 0) when the problem has no such set.
  WorkArray<int> activeComponents;
  int activeCount = 0;
  WorkArray<double*> activeMatrix;
  WorkArray<double> activeMatrixBlock;
  WorkArray<int> activePivots;
  WorkArray<int> activeRowFirst;
  WorkArray<int> activeRowLast;
  WorkArray<double> activeVector;
  // How many of the active components lie within the equations in use
  // when the current matrix was formed (a continuation with changed inputs
  // may lower the equation count).
  int activeInUse = 0;
  // Whether the current factors are those of the active block (1) or of
  // the whole matrix (0), and whether the active block's factors have also
  // been written out over the whole matrix, for a solve that has to be
  // repeated in full.
  int activeFactors = 0;
  int activeFactorsWrittenOut = 0;

  // The active components named for the next fresh start (flags 1..count,
  // nonzero for a component that can move); taken over, and dropped, by
  // that start.  Not a work array: free_work leaves it alone.
  std::unique_ptr<int[]> activeRequest;
  int activeRequestCount = 0;

  // Call options.
  int equationCount = 0;
  int jacobianType = 0;
  int ixpr = 0;
  int mxstep = 0;
  int mxhnil = 0;
  int mxordn = 0;
  int mxords = 0;
  double hmin = 0;
  double inverseHmax = 0;

  // Step state.
  double tcur = 0;
  double h = 0;
  double hu = 0;
  double historyStep = 0;
  double maxStepRatio = 0;
  int stepStart = 0;
  // How the last step ended: 0 accepted, -1 repeated error-test failures,
  // -2 repeated corrector failures, kStepBoundReached given up at its start
  // when the call's bound on its work was reached (while a step is under
  // way, its error-test failures count down from 0).
  int stepResult = 0;
  int stepsUntilOrderChange = 0;
  int stepsAtCallStart = 0;
  int hnilCount = 0;
  int repeatedStartCount = 0;
  int illegalInputCount = 0;
  // Whether the last call was a fresh start that could not have its work
  // arrays (the memory was not there): it ended with istate -3.
  bool workUnavailable = false;
  int initialised = 0;

  // Counters of the problem: steps taken, iteration matrices formed, those
  // of them formed and factored on the active block, and factorisations
  // (one per matrix, two when the active block's has to be repeated on the
  // whole matrix).
  int nst = 0;
  int jacobianCount = 0;
  int activeJacobianCount = 0;
  int factorizationCount = 0;

  // The ode_rhs calls of the problem, those made before the call in
  // progress, and the bound on those of the call in progress (0: none).
  // The bound named for the next call waits in evaluationRequest.
  long long evaluationCount = 0;
  long long evaluationsAtCallStart = 0;
  long long evaluationLimit = 0;
  long long evaluationRequest = 0;

  // Method and order.
  int method = 0;
  int miter = 0;
  int order = 0;
  int coeffCount = 0;
  int maxOrder = 0;
  int maxCoeffCount = 0;
  int orderUsed = 0;
  int methodUsed = 0;
  double currentCoeffs[14] = {};
  double leadCoeff = 0;
  double convergenceConstant = 0;
  double stepCoeffRatio = 0;

  // Corrector and iteration matrix.
  double convergenceRate = 0;
  int jacobianUpdatePending = 0;
  int jacobianCurrent = 0;
  int matrixFailed = 0;
  int stepsAtLastJacobian = 0;
  double jacobianNorm = 0;
  double sqrtEta = 0;
  double rcChangeLimit = 0;
  int maxCorrectorIterations = 0;
  int maxStepsBetweenJacobians = 0;
  int maxCorrectorFailures = 0;

  // Method switching.
  int switchCountdown = 0;
  double stiffnessEstimate = 0;
  double lastStiffnessEstimate = 0;
  double switchRatio = 0;
  int stabilityLimited = 0;
  double adamsErrorConstants[13] = {};
  double bdfErrorConstants[6] = {};

  // Coefficient tables.
  double methodCoeffs[13][14] = {};
  double testCoeffs[13][4] = {};
  double adamsStepLimits[13] = {};
  int maxOrders[3] = {};
};

// The one working state of the process.
extern LsodaState lsodaState;

// Whether the call in progress has made as many ode_rhs calls as its bound
// allows (never, when it has none).
inline bool evaluations_spent(const LsodaState& s) {
  return s.evaluationLimit > 0 && s.evaluationCount - s.evaluationsAtCallStart >= s.evaluationLimit;
}

// Multiplies the Nordsieck history by the Pascal triangle matrix (predict
// = true) or by its inverse (predict = false), in place.
void shift_history(const LsodaState& s, bool predict);

// Writes one of the integrator's diagnostic lines to stderr, unless an
// lsodapack::Quiet lives: stdout belongs to the host's listing.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test hook: makes the count-th allocation of the following fresh starts
// fail (1 for the first array of a start); 0, the default, lets all
// allocations succeed.  The count runs over all later allocations until it
// is reached or reset.  With `onward`, that allocation and every later one
// fail, until the hook is reset with 0.
void fail_ode_allocation_after(int count, bool onward = false);

}  // namespace kz
