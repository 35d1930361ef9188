// BlockImpl: the base of every block of the library over the host's block
// class.  It gives the hooks their default bodies and adds the four
// definers through which a block declares its variables, equations and
// ports to the host, turning local names and 1-based local numbers into
// full names and global positions.
#pragma once
#include <cstddef>
#include <string>

#include "kolv/zel.h"

class BlockImpl : public ZELEOBlockImpl {
 public:
  explicit BlockImpl(const char* blockName);
  ~BlockImpl() override;

  // Blocks live in storage that is zero-filled before construction; the
  // storage is released again when a constructor throws.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  void res(int equation, long long& status) override;

  // A variable at position vstart + index - 1, named "<block>.<NAME>".
  // statusWord "CONST" fixes it, "CALC" frees it; any other word leaves it
  // as created and answers status 1.
  virtual void define_var(const char* name, double lower, double upper, int index, const char* unit,
                          long long& status, double value, std::string statusWord);
  // An equation at position estart + index - 1, named "<block>.<NAME>".
  virtual void define_eqn(const char* name, int index, long long& status, int k);
  // A port named by the upper-cased local name; direction 0 inlet, 1 outlet.
  // Answers the result of emptying the port's list.
  virtual int define_port(long long& status, const char* name, int direction);
  // Appends position vstart + index - 1 to the port's list.
  virtual void port_add_var(zel_port* port, int index);

 protected:
  // The host's lists for this block, each null until the host laid it out.
  struct HostLists {
    vxvarlst_t* variables = nullptr;
    vxattrdict_t* equations = nullptr;
    vx_jac_t* jacobian = nullptr;
  };
  HostLists host_lists();

  void user_dim(int& variables, int& equations, int& nonzeros, long long& status) override;
  void user_ini(long long& status) override;
  void user_init(long long& status) override;
  void user_pat(vx_jac_t* pattern, long long& status) override;
  void user_res(long long& status) override;
  void user_jac(int equation, long long& status) override;
  void user_jac(long long& status) override;
};
