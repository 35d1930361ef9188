// The integrator object, its process-wide working state, the active
// components named for the next fresh start, the bound on the work of the
// next call and the silence of its diagnostic lines.
#include <cstdarg>
#include <new>

#include "ode/lsoda_state.h"
#include "ode/lsodapack.h"

namespace kz {
LsodaState lsodaState;

// Multiplies the history by the Pascal triangle matrix (predict = true) or
// by its inverse (predict = false), in place.
void shift_history(const LsodaState& s, bool predict) {
  const int n = s.equationCount;
  const int q = s.order;
  double* const* yh = s.nordsieckHistory.get();
  for (int j = q; j >= 1; --j) {
    for (int r = j; r <= q; ++r) {
      double* row = yh[r];
      const double* next = yh[r + 1];
      if (predict) {
        for (int i = 1; i <= n; ++i) row[i] = row[i] + next[i];
      } else {
        for (int i = 1; i <= n; ++i) row[i] = row[i] - next[i];
      }
    }
  }
}
namespace {
// The lsodapack::Quiet objects alive.
int quietScopes = 0;
}  // namespace

void say(const char* format, ...) {
  if (quietScopes > 0) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
}  // namespace kz

using kz::lsodaState;

lsodapack::Quiet::Quiet() { ++kz::quietScopes; }
lsodapack::Quiet::~Quiet() { --kz::quietScopes; }

lsodapack::lsodapack() {
  static const double kAdamsStepLimits[13] = {0,   0.5, 0.575, 0.55,  0.45, 0.35, 0.25,
                                              0.2, 0.15, 0.1,  0.075, 0.05, 0.025};
  for (int q = 0; q <= 12; ++q) lsodaState.adamsStepLimits[q] = kAdamsStepLimits[q];
  lsodaState.maxOrders[0] = 0;
  lsodaState.maxOrders[1] = 12;
  lsodaState.maxOrders[2] = 5;
  lsodaState.illegalInputCount = 0;
  lsodaState.initialised = 0;
  lsodaState.repeatedStartCount = 0;
  lsodaState.ixpr = 0;
}

lsodapack::~lsodapack() {
  if (lsodaState.workKeeper != this) return;
  free_work();
  lsodaState.initialised = 0;
}

bool lsodapack::set_active_components(const int* flags, int neq) {
  kz::LsodaState& s = lsodaState;
  clear_active_components();
  if (flags == nullptr || neq < 1) return false;
  std::unique_ptr<int[]> copy(new (std::nothrow) int[static_cast<std::size_t>(neq) + 1]());
  if (!copy) return false;
  for (int i = 1; i <= neq; ++i) copy[i] = flags[i] != 0 ? 1 : 0;
  s.activeRequest = std::move(copy);
  s.activeRequestCount = neq;
  return true;
}

void lsodapack::clear_active_components() {
  lsodaState.activeRequest.reset();
  lsodaState.activeRequestCount = 0;
}

void lsodapack::evaluate(double t, double* y, double* ydot, void* data) {
  lsodaState.evaluationCount += 1;
  ode_rhs(t, y, ydot, data);
}

void lsodapack::step_accepted(double, const double*, void*) {}

void lsodapack::limit_next_call(long long count) { lsodaState.evaluationRequest = count > 0 ? count : 0; }
