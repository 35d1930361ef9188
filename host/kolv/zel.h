// The host's core library: the block interface and base class, block
// factories and their registry, and ports.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kolv/api.h"
#include "kolv/vex.h"

class ZELEOBlockImpl;

namespace kolv {
class HostAccess;
// Where a block's progress lines go: the host's function and its context.
using ProgressSink = void (*)(void* context, const ZELEOBlockImpl& block, const char* line);
}

// Single-equation residual interface of a block.
class KOLV_API IZELResidual {
 public:
  virtual ~IZELResidual();
  virtual void res(int equation, long long& status) = 0;
};

// A port: a named, directed list of variable positions.
class KOLV_API zel_port {
 public:
  zel_port(std::string name, int type, int direction, int basis);

  const std::string& name() const { return name_; }
  int type() const { return type_; }
  int direction() const { return direction_; }  // 1 inlet, 2 outlet
  int basis() const { return basis_; }

  int var_count() const { return static_cast<int>(positions_.size()); }
  int var_resize(int n);                   // 0 done, 1 refused (n < 0)
  int var_set(int entry, int position);    // entry from 0; 1 when out of range
  int var_at(int entry) const;             // -1 when out of range
  const std::vector<int>& positions() const { return positions_; }

 private:
  std::string name_;
  int type_, direction_, basis_;
  std::vector<int> positions_;
};

KOLV_API zel_port* zelport_create(const char* name, int type, int direction, int basis);

// The interface in which the host holds blocks.
class KOLV_API ZELEOBlock : public IZELResidual {
 public:
  ~ZELEOBlock() override;
  virtual const char* name() const = 0;
};

// The host's block base class.  Concrete blocks override the protected
// hooks; the host reaches them through kolv::HostAccess.
class KOLV_API ZELEOBlockImpl : public virtual ZELEOBlock {
 public:
  explicit ZELEOBlockImpl(const char* blockName);
  ~ZELEOBlockImpl() override;
  ZELEOBlockImpl(const ZELEOBlockImpl&) = delete;
  ZELEOBlockImpl& operator=(const ZELEOBlockImpl&) = delete;

  const char* name() const override;
  void res(int equation, long long& status) override;

  int vstart() const { return vstart_; }
  int estart() const { return estart_; }
  int nzstart() const { return nzstart_; }

  // Hands out the block's variable list, equation list and Jacobian; each
  // stays null until the host has laid the block out.
  void inq_matrix(vxvarlst_t*& variables, vxattrdict_t*& equations, vx_jac_t*& jacobian);

  void can_supply_derivatives(bool yes) { suppliesDerivatives_ = yes; }
  void can_supply_pattern(bool yes) { suppliesPattern_ = yes; }
  void pat_set_ini_type(int type) { initialSparsityType_ = type; }
  bool supplies_derivatives() const { return suppliesDerivatives_; }
  bool supplies_pattern() const { return suppliesPattern_; }
  int initial_sparsity_type() const { return initialSparsityType_; }

  // Takes ownership of the port.  A port of the same name (letter case
  // ignored) is replaced, so that declaring the ports again does not double
  // them.  Answers 0.
  int port_add(zel_port* port);
  // The block's port of that name, letter case ignored; null when none.
  zel_port* port_get(const char* portName);
  const std::vector<std::unique_ptr<zel_port>>& ports() const { return ports_; }

  int defined_variables() const { return definedVariables_; }
  int defined_equations() const { return definedEquations_; }

  // The position of the last nonzero the block's pattern registered.
  int nzlast = 0;

 protected:
  virtual void user_dim(int& variables, int& equations, int& nonzeros, long long& status);
  virtual void user_ini(long long& status);
  virtual void user_init(long long& status);
  virtual void user_pat(vx_jac_t* pattern, long long& status);
  // After a solve of the flowsheet, with its last iterate in the values:
  // converged is 1 when the solve converged there, 0 when it stopped
  // without a solution.  It writes no value, residual or Jacobian entry.
  // The host's body does nothing and answers 0; a block's own verdict on a
  // solve goes through kolv::SolveJudge (kolv/verdict.h).
  virtual void user_post_solve(int converged, long long& status);
  virtual void user_res(long long& status);
  virtual void user_jac(int equation, long long& status);
  virtual void user_jac(long long& status);

  // Raised by the library's definers.
  int definedVariables_ = 0;
  int definedEquations_ = 0;

  // Hands progress of a long hook (a march's point, its integrator calls,
  // why it stopped) to the host, one line per call; a trailing line feed is
  // dropped and text over several lines goes as several lines.  The block
  // writes no message of its own: the host decides whether anyone sees it.
  // Nothing happens while the host has set no sink.
  void report(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  friend class kolv::HostAccess;
  std::string name_;
  int vstart_ = 0, estart_ = 0, nzstart_ = 0;
  vxvarlst_t* variables_ = nullptr;
  vxattrdict_t* equations_ = nullptr;
  vx_jac_t* jacobian_ = nullptr;
  bool suppliesDerivatives_ = false;
  bool suppliesPattern_ = false;
  int initialSparsityType_ = 0;
  std::vector<std::unique_ptr<zel_port>> ports_;
  kolv::ProgressSink progressSink_ = nullptr;
  void* progressContext_ = nullptr;
};

// The host's request for a new block.  Kind 2 asks for a block.
struct block_request {
  const char* type;
  unsigned char host_fields[64];
  std::int32_t kind;
  std::int32_t reserved;
};
static_assert(offsetof(block_request, type) == 0);
static_assert(offsetof(block_request, kind) == 72);
constexpr std::int32_t kBlockRequestKind = 2;

class KOLV_API ZELBlkFactory {
 public:
  virtual ~ZELBlkFactory();
  virtual void destroy_factory() = 0;
  virtual ZELEOBlock* create_block(const char* blockName, const block_request* request) = 0;
  virtual const char* factory_name() = 0;
  virtual const char* error_text() = 0;
  virtual void* null_answer() = 0;
};

// The host's registry of block factories.  It holds the factories added to
// it; those still registered when it goes are destroyed with it.
class KOLV_API ZELFactoryLib {
 public:
  ZELFactoryLib() = default;
  ~ZELFactoryLib();
  ZELFactoryLib(const ZELFactoryLib&) = delete;
  ZELFactoryLib& operator=(const ZELFactoryLib&) = delete;

  int AddFactory(ZELBlkFactory* factory);          // 0 done, 1 for null
  ZELBlkFactory* Lookup(const char* factoryName);  // exact name; null when none
  int Remove(ZELBlkFactory* factory);              // 0 done, 1 not registered
  int size() const { return static_cast<int>(factories_.size()); }

  // Sends a block request (kind 2) for the type string to the factories in
  // registration order; the first block made is the answer.
  ZELEOBlock* CreateBlock(const char* type, const char* blockName, int kind = kBlockRequestKind);

 private:
  std::vector<ZELBlkFactory*> factories_;
};
