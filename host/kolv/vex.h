// The host's utility library: message pipes, variable lists, equation lists,
// Jacobian storage and units.  Positions are the host's global positions,
// from 1.  Every list a block receives is a view of the flowsheet's storage
// limited to the positions the block reported in user_dim; an access outside
// them is refused and recorded as a violation (see kolv/flowsheet.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kolv/api.h"

class ZELEOBlock;

// A message sink.  The stand-in keeps every message, split at line feeds is
// left to the reader: each vexprintf call is one message.
struct KOLV_API vexpipe {
  std::vector<std::string> messages;
};

KOLV_API int vexprintf(vexpipe* pipe, const char* format, ...) __attribute__((format(printf, 2, 3)));

namespace kolv {
class Storage;
}

// Per-block views handed out by inq_matrix.
struct KOLV_API vxvarlst_t {
  kolv::Storage* storage;
  int first;  // first position the block owns
  int last;   // last position the block owns (first - 1 when none)
};
struct KOLV_API vxattrdict_t {
  kolv::Storage* storage;
  int first;
  int last;
};
struct KOLV_API vx_jac_t {
  kolv::Storage* storage;
  int first;  // nonzero positions
  int last;
  int var_first, var_last;  // variables the block's nonzeros may name
  int eqn_first, eqn_last;  // equations the block's nonzeros may name
};

// Variable list.
KOLV_API int vexvarlst_initialize_var(vxvarlst_t* list, int position, const void* record, bool create);
KOLV_API int vexvarlst_inq_var_status(vxvarlst_t* list, int position);
KOLV_API int vexvarlst_set_var_status(vxvarlst_t* list, int position, long long flags);
KOLV_API int vexvarlst_set_var_baseuom(vxvarlst_t* list, int position, int unit);
KOLV_API int vexvarlst_set_var_uom(vxvarlst_t* list, int position, int unit);
KOLV_API int vexvarlst_fix_var(vxvarlst_t* list, int position);
KOLV_API int vexvarlst_free_var(vxvarlst_t* list, int position);
// The values of all variables, element p at position p (element 0 unused).
KOLV_API double* vexvarlst_vec_value(vxvarlst_t* list);

// Equation list.
KOLV_API int vexeqnlst_initialize_eqn(vxattrdict_t* list, int position, const void* record);
// The residuals of all equations, element p at position p (element 0 unused).
KOLV_API double* vexeqnlst_vec_residual(vxattrdict_t* list);

// Jacobian: one (equation, variable) pair per nonzero position.
KOLV_API int vexjac_set_nz_eqnnum(vx_jac_t* jacobian, int position, int equation);
KOLV_API int vexjac_set_nz_varnum(vx_jac_t* jacobian, int position, int variable);
// The Jacobian values, element p at nonzero position p (element 0 unused).
KOLV_API double* vexjac_vec_bj(vx_jac_t* jacobian);

// Units.  The eight unit words the host knows.
KOLV_API int vexuom_locate(const char* unit, int* physicalType, int* unitId);
KOLV_API const char* vexuom_word(int unitId);  // "" for an unknown id
KOLV_API void varSetPhysicalType(long long* flags, int physicalType);
KOLV_API int varPhysicalType(long long flags);

// Initialises one 8-byte real-parameter field of an equation record.
KOLV_API void u3rpmt_c(void* field, int value);
