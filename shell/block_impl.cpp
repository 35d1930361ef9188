/*
 * Turns a block's local declarations into records in the host's lists. A definer asks the host for
 * its lists, builds a zeroed record carrying the full name, and places it at the block's start
 * position plus the 1-based index less one. The lists must therefore be laid out before a variable
 * or equation is defined; until then the definers answer status 1 and count nothing. Ports take
 * another path: they are created and emptied first, then filled with variable positions one at a
 * time.
 */
#include "shell/block_impl.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "kolv/records.h"
#include "shell/strings.h"

namespace {

// "%s.%s" of the block name and the upper-cased local name into the record's
// name field; false when it does not fit (nothing is written then).
bool full_name(const char* blockName, const char* localName, char (&field)[kRecordNameSize]) {
  // A null name counts as empty. Only the local part is upper-cased: block "Bed" with local "t_in"
  // gives "Bed.T_IN", 3 + 1 + 4 = 8 characters, which needs 9 bytes with the terminator.
  if (!blockName) blockName = "";
  if (!localName) localName = "";
  const std::size_t blockLength = std::strlen(blockName);
  const std::size_t localLength = std::strlen(localName);
  const std::size_t length = blockLength + 1 + localLength;
  if (length + 1 > kRecordNameSize) return false;
  std::memcpy(field, blockName, blockLength);
  field[blockLength] = '.';
  char* out = field + blockLength + 1;
  for (std::size_t i = 0; i < localLength; ++i) out[i] = upper_byte(localName[i]);
  field[length] = '\0';
  return true;
}

// Clears a record and writes the full name into it; false when the name
// does not fit.
template <class Record>
bool start_record(Record& record, const char* blockName, const char* localName) {
  // The clearing must come before the name is written, and it leaves at zero every field the
  // caller does not set.
  std::memset(&record, 0, sizeof record);
  return full_name(blockName, localName, record.name);
}

}  // namespace

BlockImpl::HostLists BlockImpl::host_lists() {
  HostLists lists;
  inq_matrix(lists.variables, lists.equations, lists.jacobian);
  return lists;
}

BlockImpl::BlockImpl(const char* blockName) : ZELEOBlockImpl(blockName) {}
BlockImpl::~BlockImpl() = default;

void* BlockImpl::operator new(std::size_t size) {
  // The global operator new throws when memory runs out, so the fill never receives a null
  // pointer.
  void* p = ::operator new(size);
  std::memset(p, 0, size);
  return p;
}

void BlockImpl::operator delete(void* p) noexcept { ::operator delete(p); }

void BlockImpl::res(int, long long& status) { status = 1; }

void BlockImpl::define_var(const char* name, double lower, double upper, int index, const char* unit,
                           long long& status, double value, std::string statusWord) {
  status = 0;
  vxvarlst_t* variables = host_lists().variables;
  vex_var_record record;
  if (!variables || !start_record(record, this->name(), name)) {
    status = 1;
    return;
  }
  record.tag = kVarRecordTag;
  record.value = value;
  record.value_again = value;
  record.lower = lower;
  record.upper = upper;
  // With vstart() at 41, index 1 lands on 41 and index 3 on 43.
  const int position = vstart() + index - 1;
  vexvarlst_initialize_var(variables, position, &record, true);

  int physicalType = 0, unitId = 0;
  vexuom_locate(unit, &physicalType, &unitId);
  // The status is read, changed in a local copy and written back, so the flags already set at
  // creation are carried along.
  long long flags = vexvarlst_inq_var_status(variables, position);
  varSetPhysicalType(&flags, physicalType);
  vexvarlst_set_var_baseuom(variables, position, unitId);
  vexvarlst_set_var_status(variables, position, flags);
  physicalType = 0;
  unitId = 0;
  vexuom_locate(unit, &physicalType, &unitId);
  vexvarlst_set_var_uom(variables, position, unitId);

  // By now the variable exists, so an unknown word still leaves it in the list and counted, though
  // status is 1.
  if (statusWord == "CONST")
    vexvarlst_fix_var(variables, position);
  else if (statusWord == "CALC")
    vexvarlst_free_var(variables, position);
  else
    status = 1;
  ++definedVariables_;
}

void BlockImpl::define_eqn(const char* name, int index, long long& status, int k) {
  status = 0;
  vxattrdict_t* equations = host_lists().equations;
  vex_eqn_record record;
  if (!equations || !start_record(record, this->name(), name)) {
    status = 1;
    return;
  }
  record.tag = kEqnRecordTag;
  record.scale = 1e35;
  record.k = static_cast<double>(k);
  u3rpmt_c(record.real_param, 0);
  // This is the start of the block's equations, the same for each of them, not this equation's own
  // position.
  record.first_equation = estart();
  record.block = static_cast<ZELEOBlock*>(this);
  vexeqnlst_initialize_eqn(equations, estart() + index - 1, &record);
  ++definedEquations_;
}

int BlockImpl::define_port(long long& status, const char* name, int direction) {
  status = 0;
  // Any direction other than 0 makes an outlet.
  zel_port* port = zelport_create(to_upper(name ? name : "").c_str(), 0, direction == 0 ? 1 : 2, 0);
  port_add(port);
  return port->var_resize(0);
}

void BlockImpl::port_add_var(zel_port* port, int index) {
  if (!port) return;
  // The old count is the zero-based slot that the resize adds. Repeated indices are appended
  // again.
  const int n = port->var_count();
  port->var_resize(n + 1);
  port->var_set(n, vstart() + index - 1);
}

// Default bodies: an empty body leaves its out-arguments as the host passed
// them.
void BlockImpl::user_dim(int&, int&, int&, long long&) {}
void BlockImpl::user_ini(long long&) {}
void BlockImpl::user_init(long long&) {}
void BlockImpl::user_pat(vx_jac_t*, long long& status) { status = 0; }
void BlockImpl::user_res(long long&) {}
void BlockImpl::user_jac(int, long long& status) { status = 1; }
void BlockImpl::user_jac(long long&) {}
