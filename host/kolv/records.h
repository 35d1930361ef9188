// The two records through which a block creates a variable or an equation.
// Their byte layout is the host's and is fixed; the offsets are asserted.
#pragma once
#include <cstddef>
#include <cstdint>

class ZELEOBlock;

constexpr std::size_t kRecordNameSize = 1032;  // name field, terminator included

struct vex_var_record {
  std::int64_t tag;  // 0x8010E
  char name[kRecordNameSize];
  double value;
  double value_again;
  double lower;
  double upper;
  unsigned char host_fields_a[48];
  std::int64_t zero_a;
  unsigned char host_fields_b[4];
  unsigned char zero_b[8];
};
static_assert(offsetof(vex_var_record, tag) == 0);
static_assert(offsetof(vex_var_record, name) == 8);
static_assert(offsetof(vex_var_record, value) == 1040);
static_assert(offsetof(vex_var_record, value_again) == 1048);
static_assert(offsetof(vex_var_record, lower) == 1056);
static_assert(offsetof(vex_var_record, upper) == 1064);
static_assert(offsetof(vex_var_record, zero_a) == 1120);
static_assert(offsetof(vex_var_record, zero_b) == 1132);

struct vex_eqn_record {
  std::int64_t tag;  // 255
  char name[kRecordNameSize];
  double scale;  // 1e35
  double k;
  unsigned char real_param[8];  // initialised by u3rpmt_c
  std::int32_t first_equation;
  unsigned char host_fields[12];
  ZELEOBlock* block;
};
static_assert(offsetof(vex_eqn_record, tag) == 0);
static_assert(offsetof(vex_eqn_record, name) == 8);
static_assert(offsetof(vex_eqn_record, scale) == 1040);
static_assert(offsetof(vex_eqn_record, k) == 1048);
static_assert(offsetof(vex_eqn_record, real_param) == 1056);
static_assert(offsetof(vex_eqn_record, first_equation) == 1064);
static_assert(offsetof(vex_eqn_record, block) == 1080);

constexpr std::int64_t kVarRecordTag = 0x8010E;
constexpr std::int64_t kEqnRecordTag = 255;
