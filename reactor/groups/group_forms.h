// The named forms of an equation group over its one walk (see sinks.h):
// res_<group>, pat_<group>, jac_<group> and count_<group>, one line each,
// declared inside the block's class beside the group's walk.
#pragma once

// The pattern, Jacobian, residual and count forms of a point group, one line
// each over the group's walk.  The pattern and count forms pass no values.
#define KZ_POINT_GROUP_FORMS(name)                                                                           \
  void res_##name(double* f, const double* x, int pt, const IndexMap& m) const {                            \
    ResidualSink s{f};                                                                                       \
    walk_##name(s, x, pt, m);                                                                                \
  }                                                                                                          \
  int pat_##name(vx_jac_t* jacobian, int first, int pt, const IndexMap& m) const {                          \
    PatternSink s{jacobian, first};                                                                          \
    walk_##name(s, nullptr, pt, m);                                                                          \
    return s.next;                                                                                           \
  }                                                                                                          \
  int jac_##name(double* bj, const double* x, int first, int pt, const IndexMap& m) const {                  \
    JacobianSink s{bj, first};                                                                               \
    walk_##name(s, x, pt, m);                                                                                \
    return s.next;                                                                                           \
  }                                                                                                          \
  long long count_##name(int pt, const IndexMap& m) const {                                                  \
    CountSink s;                                                                                             \
    walk_##name(s, nullptr, pt, m);                                                                          \
    return s.entries;                                                                                        \
  }

// The same for the two global groups, which have no point.
#define KZ_GLOBAL_GROUP_FORMS(name)                                                                          \
  void res_##name(double* f, const double* x, const IndexMap& m) const {                                    \
    ResidualSink s{f};                                                                                       \
    walk_##name(s, x, m);                                                                                    \
  }                                                                                                          \
  int pat_##name(vx_jac_t* jacobian, int first, const IndexMap& m) const {                                  \
    PatternSink s{jacobian, first};                                                                          \
    walk_##name(s, nullptr, m);                                                                              \
    return s.next;                                                                                           \
  }                                                                                                          \
  int jac_##name(double* bj, const double* x, int first, const IndexMap& m) const {                         \
    JacobianSink s{bj, first};                                                                               \
    walk_##name(s, x, m);                                                                                    \
    return s.next;                                                                                           \
  }                                                                                                          \
  long long count_##name(const IndexMap& m) const {                                                          \
    CountSink s;                                                                                             \
    walk_##name(s, nullptr, m);                                                                              \
    return s.entries;                                                                                        \
  }
