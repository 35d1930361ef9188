// Sinks of the equation-group walks.
//
// Each equation group is written once, as a walk over its equations that
// states, in order, every equation's residual and every (equation,
// variable) entry of its Jacobian row with the entry's value:
//
//   out.residual(eqn, [&] { return <residual>; });
//   out.entry(eqn, var, [&] { return <d residual / d var>; });
//
// The host's pattern is positional (nonzero k, k + 1, ...), so the order in
// which a walk states its entries is the contract between the pattern and
// the Jacobian.  A sink decides what a walk produces: the pattern sink
// registers the pairs with the host, the Jacobian sink writes the values,
// the residual sink the residuals, the count sink counts the entries.  A
// sink never calls a value it does not need, so the pattern and count
// walks compute nothing.  Values shared by several entries are computed in
// the walk only when the sink takes them (`if constexpr (Sink::kValues)`).
#pragma once
#include <vector>

#include "kolv/vex.h"

// Registers each entry as one nonzero of the host's Jacobian, from the
// position `next` on.
struct PatternSink {
  static constexpr bool kValues = false;
  static constexpr bool kJacobian = false;
  vx_jac_t* jacobian;
  int next;
  template <class F>
  void entry(int eqn, int var, F&&) {
    vexjac_set_nz_eqnnum(jacobian, next, eqn);
    vexjac_set_nz_varnum(jacobian, next, var);
    ++next;
  }
  template <class F>
  void residual(int, F&&) {}
};

// Writes each entry's value at the next nonzero position of bj (addressed
// from 1 by position).
struct JacobianSink {
  static constexpr bool kValues = true;
  static constexpr bool kJacobian = true;
  double* bj;
  int next;
  template <class F>
  void entry(int, int, F&& value) {
    bj[next++] = value();
  }
  template <class F>
  void residual(int, F&&) {}
};

// Writes each residual at its equation's position of f.
struct ResidualSink {
  static constexpr bool kValues = true;
  static constexpr bool kJacobian = false;
  double* f;
  template <class F>
  void entry(int, int, F&&) {}
  template <class F>
  void residual(int eqn, F&& value) {
    f[eqn] = value();
  }
};

// Counts the entries.
struct CountSink {
  static constexpr bool kValues = false;
  static constexpr bool kJacobian = false;
  long long entries = 0;
  template <class F>
  void entry(int, int, F&&) {
    ++entries;
  }
  template <class F>
  void residual(int, F&&) {}
};

// Keeps everything a walk states, in order: for the derivative checks and
// the host's diagnostics.
struct RecordSink {
  static constexpr bool kValues = true;
  static constexpr bool kJacobian = true;
  struct Entry {
    int eqn;
    int var;
    double value;
  };
  struct Residual {
    int eqn;
    double value;
  };
  std::vector<Entry> entries;
  std::vector<Residual> residuals;
  template <class F>
  void entry(int eqn, int var, F&& value) {
    entries.push_back({eqn, var, value()});
  }
  template <class F>
  void residual(int eqn, F&& value) {
    residuals.push_back({eqn, value()});
  }
};

// The walk of a group is a member template of KZEORXR; each group's file
// instantiates it for the five sinks.
#define KZ_INSTANTIATE_WALK(Walk, ...)                                       \
  template void KZEORXR::Walk<PatternSink>(PatternSink&, __VA_ARGS__) const; \
  template void KZEORXR::Walk<JacobianSink>(JacobianSink&, __VA_ARGS__) const; \
  template void KZEORXR::Walk<ResidualSink>(ResidualSink&, __VA_ARGS__) const; \
  template void KZEORXR::Walk<CountSink>(CountSink&, __VA_ARGS__) const;     \
  template void KZEORXR::Walk<RecordSink>(RecordSink&, __VA_ARGS__) const;
