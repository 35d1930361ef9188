/*
 * Backs the calls a block makes to declare its variables, equations and Jacobian nonzeros, to
 * reach the numeric vectors and to look up units. Calls that name a position first test it against
 * the inclusive range in the caller's view; a refusal leaves the slot as it was and, where the
 * view has storage, records a violation. Positions that pass index the shared storage vectors
 * directly, with no offset for the block. A declaration resets its slot, so a variable's status,
 * units and fixed flag have to be set after it.
 */
#include "kolv/vex.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "kolv/flowsheet.h"

int vexprintf(vexpipe* pipe, const char* format, ...) {
  if (!pipe || !format) return -1;
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so the writing pass needs a copy taken
  // beforehand.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return n;
  }
  // One extra byte holds the terminator vsnprintf writes: "abc" measures 3, needs 4, and is cut
  // back to 3 before it is stored.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<std::size_t>(n));
  pipe->messages.push_back(std::move(text));
  return n;
}

namespace {

std::string where(const kolv::Storage& s) { return s.current.empty() ? std::string("host") : s.current; }

// Both ends belong to the range: with 4..6, position 6 passes and 7 is a violation. A range whose
// first exceeds its last refuses every position. A null view or one without storage is refused
// silently, as there is nowhere to record it.
template <class View>
bool inside(View* view, int position, const char* what) {
  if (!view || !view->storage) return false;
  if (position >= view->first && position <= view->last) return true;
  view->storage->violation(std::string(what) + " position outside the block's range",
                           where(*view->storage) + ": " + what + " position " + std::to_string(position) +
                               " outside the block's range " + std::to_string(view->first) + ".." +
                               std::to_string(view->last));
  return false;
}

// The record a block handed over, after checking it: a wrong tag or a name
// without terminator is a violation.  The host keeps what it uses of the
// record, not the record.
template <class Record>
const Record& take_record(kolv::Storage& storage, int position, const void* from, std::int64_t tag, const char* what,
                          std::string& name) {
  const Record& record = *static_cast<const Record*>(from);
  // The search for the terminator is bounded by the field, so a name without one is not read past
  // its end.
  if (record.tag != tag || !std::memchr(record.name, '\0', sizeof record.name)) {
    const std::string at = where(storage) + ": " + what + " record at " + std::to_string(position);
    if (record.tag != tag)
      storage.violation(std::string(what) + " record with the wrong tag", at + " has the wrong tag");
    // Tested apart from the tag because a record can have both faults, and each is then recorded.
    if (!std::memchr(record.name, '\0', sizeof record.name)) {
      storage.violation(std::string(what) + " record name without terminator", at + " has a name without terminator");
      // Takes the field at its full length; the plain assignment below relies on a terminator.
      name.assign(record.name, sizeof record.name);
      return record;
    }
  }
  // A record whose only fault is its tag also gets here, so its name is still kept.
  name = record.name;
  return record;
}

}  // namespace

// Returns 1 only for a null record or a refused position; a malformed record is recorded as a
// violation, yet its contents are stored and the answer is 0.
int vexvarlst_initialize_var(vxvarlst_t* list, int position, const void* record, bool) {
  if (!record || !inside(list, position, "variable")) return 1;
  kolv::Variable& v = list->storage->vars[static_cast<std::size_t>(position)];
  const vex_var_record& r =
      take_record<vex_var_record>(*list->storage, position, record, kVarRecordTag, "variable", v.name);
  // Counts declarations, so a position declared twice stands at 2 and holds the later record.
  ++v.created;
  v.lower = r.lower;
  v.upper = r.upper;
  v.record.tag = r.tag;
  v.record.value = r.value;
  v.record.valueAgain = r.value_again;
  v.record.reservedClear =
      r.zero_a == 0 && std::all_of(std::begin(r.zero_b), std::end(r.zero_b), [](unsigned char b) { return b == 0; });
  v.status = 0;
  v.baseUnit = v.unit = 0;
  v.fixed = false;
  // The starting value goes into the vector the solve works on as well as into the record's copy.
  list->storage->values[static_cast<std::size_t>(position)] = r.value;
  return 0;
}

// A refused position answers 0, the same as a variable whose status is 0.
int vexvarlst_inq_var_status(vxvarlst_t* list, int position) {
  if (!inside(list, position, "variable")) return 0;
  return static_cast<int>(list->storage->vars[static_cast<std::size_t>(position)].status);
}

int vexvarlst_set_var_status(vxvarlst_t* list, int position, long long flags) {
  if (!inside(list, position, "variable")) return 1;
  list->storage->vars[static_cast<std::size_t>(position)].status = flags;
  return 0;
}

int vexvarlst_set_var_baseuom(vxvarlst_t* list, int position, int unit) {
  if (!inside(list, position, "variable")) return 1;
  list->storage->vars[static_cast<std::size_t>(position)].baseUnit = unit;
  return 0;
}

int vexvarlst_set_var_uom(vxvarlst_t* list, int position, int unit) {
  if (!inside(list, position, "variable")) return 1;
  list->storage->vars[static_cast<std::size_t>(position)].unit = unit;
  return 0;
}

// Leaves status and value alone. The flag also selects which values case_line digests.
int vexvarlst_fix_var(vxvarlst_t* list, int position) {
  if (!inside(list, position, "variable")) return 1;
  list->storage->vars[static_cast<std::size_t>(position)].fixed = true;
  return 0;
}

int vexvarlst_free_var(vxvarlst_t* list, int position) {
  if (!inside(list, position, "variable")) return 1;
  list->storage->vars[static_cast<std::size_t>(position)].fixed = false;
  return 0;
}

// Points at the start of the whole vector, not at the block's first variable, so callers index it
// by storage position. Resizing the vector can leave the pointer dangling.
double* vexvarlst_vec_value(vxvarlst_t* list) { return list && list->storage ? list->storage->values.data() : nullptr; }

int vexeqnlst_initialize_eqn(vxattrdict_t* list, int position, const void* record) {
  if (!record || !inside(list, position, "equation")) return 1;
  kolv::Equation& e = list->storage->eqns[static_cast<std::size_t>(position)];
  const vex_eqn_record& r =
      take_record<vex_eqn_record>(*list->storage, position, record, kEqnRecordTag, "equation", e.name);
  e.record.tag = r.tag;
  e.record.scale = r.scale;
  e.record.k = r.k;
  e.record.firstEquation = r.first_equation;
  e.record.block = r.block;
  ++e.created;
  return 0;
}

double* vexeqnlst_vec_residual(vxattrdict_t* list) {
  return list && list->storage ? list->storage->residuals.data() : nullptr;
}

// Row and column arrive in separate calls, each with its own counter. A refused call raises
// neither, so a count of 0 means that half of the nonzero was not set.
int vexjac_set_nz_eqnnum(vx_jac_t* jacobian, int position, int equation) {
  if (!inside(jacobian, position, "nonzero")) return 1;
  if (equation < jacobian->eqn_first || equation > jacobian->eqn_last) {
    jacobian->storage->violation("nonzero naming an equation outside the block",
                                 where(*jacobian->storage) + ": nonzero " + std::to_string(position) +
                                     " names equation " + std::to_string(equation) + " outside the block");
    return 1;
  }
  jacobian->storage->nzEquation[static_cast<std::size_t>(position)] = equation;
  ++jacobian->storage->nzEquationSets[static_cast<std::size_t>(position)];
  return 0;
}

int vexjac_set_nz_varnum(vx_jac_t* jacobian, int position, int variable) {
  if (!inside(jacobian, position, "nonzero")) return 1;
  if (variable < jacobian->var_first || variable > jacobian->var_last) {
    jacobian->storage->violation("nonzero naming a variable outside the block",
                                 where(*jacobian->storage) + ": nonzero " + std::to_string(position) +
                                     " names variable " + std::to_string(variable) + " outside the block");
    return 1;
  }
  jacobian->storage->nzVariable[static_cast<std::size_t>(position)] = variable;
  ++jacobian->storage->nzVariableSets[static_cast<std::size_t>(position)];
  return 0;
}

double* vexjac_vec_bj(vx_jac_t* jacobian) {
  return jacobian && jacobian->storage ? jacobian->storage->jacobian.data() : nullptr;
}

namespace {
// In the present rows the physical type equals the unit id, but they are separate numbers: the id
// comes from the row's place, the type from this field.
struct UnitWord {
  const char* word;
  int physicalType;
};
// Unit id = position in this table + 1.
constexpr UnitWord kUnits[] = {
    {"KMOL/SEC", 1}, {"K", 2}, {"N/SQM", 3}, {"FRACTION", 4}, {"METER", 5}, {"SQM", 6}, {"KG/CUM", 7}, {"*", 8},
};
// Follows the table, so a row added at the end needs no other edit; one inserted earlier shifts
// the ids after it.
constexpr int kUnitCount = static_cast<int>(sizeof kUnits / sizeof kUnits[0]);
constexpr long long kPhysicalTypeShift = 16;
constexpr long long kPhysicalTypeMask = 0xFFLL << kPhysicalTypeShift;
}  // namespace

// The match is exact, including case. Either output may be null, and on failure neither is
// written.
int vexuom_locate(const char* unit, int* physicalType, int* unitId) {
  if (!unit) return 1;
  for (int i = 0; i < kUnitCount; ++i) {
    if (std::strcmp(kUnits[i].word, unit) == 0) {
      if (physicalType) *physicalType = kUnits[i].physicalType;
      if (unitId) *unitId = i + 1;
      return 0;
    }
  }
  return 1;
}

// An id outside the table, such as the 0 a fresh variable carries, gives an empty word and not
// null, so print_variables can hand it to %s.
const char* vexuom_word(int unitId) { return unitId >= 1 && unitId <= kUnitCount ? kUnits[unitId - 1].word : ""; }

// Replaces bits 16 to 23 and keeps the rest: flags 0x50001 with type 3 become 0x30001. Only the
// low eight bits of the type are kept.
void varSetPhysicalType(long long* flags, int physicalType) {
  if (!flags) return;
  *flags = (*flags & ~kPhysicalTypeMask) | ((static_cast<long long>(physicalType) & 0xFF) << kPhysicalTypeShift);
}

int varPhysicalType(long long flags) { return static_cast<int>((flags & kPhysicalTypeMask) >> kPhysicalTypeShift); }

// Stores the integer as a double, so the field needs room for sizeof(double) bytes; copying
// bytewise means it need not be aligned.
void u3rpmt_c(void* field, int value) {
  if (!field) return;
  const double v = value;
  std::memcpy(field, &v, sizeof v);
}
