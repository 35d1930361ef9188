// Small blocks for exercising the host: each declares a handful of
// variables and equations straight on the host's block class, so that the
// host's cases, connections, derivative check and Newton solver can be
// tried without the model library.  ToyFactory makes them from these type
// strings (letter case ignored):
//
//   TOYPAR        source: fixed A = 5, B = 2 in the outlet port PARAMS, and
//                 a fixed ISOMERDIST_X_[0, 1], a name with a blank
//   TOYCIRCLE     X^2 + Y^2 - A = 0 and X Y - B = 0 in X, Y (from 3, 0.5),
//                 fixed A = 4 (or the number in TOYCFG.dat of the current
//                 folder), B = 1 in the inlet port PARAMS; user_init
//                 reports three lines and sets X = 3, Y = 0.5 again, and
//                 fails (with a reported reason) when A < 0.  Suffixes:
//                 ",WRONG"   dF1/dY given as Y instead of 2Y
//                 ",MISSING" F2 also reads A, outside its pattern
//                 ",TWICE"   one pattern position registered twice
//                 ",SCALED"  F1 times 1e10, F2 times 1e-3
//                 Every type also takes ",JUDGE": the block judges solves
//                 and reports the stop it heard by number and where it
//                 lies in its own equations and variables, from 0 ("-"
//                 elsewhere): "stop 2, equation 0, variable -".
//   TOYSINGULAR   X + Y - 1 = 0 and 2X + 2Y - 2 = 0
//   TOYNOROOT     X^2 + 1 = 0
//   TOYCALCPORT   port PARAMS holds a CALC variable
//   TOYWIDE       port PARAMS holds three fixed variables
//   TOYBEND       sqrt(X^2 + 1e-14) - Y = 0 and X - Y = 0 in X, Y (from
//                 1e-7): a curve that bends within 1e-7 of X = 0, so that
//                 a difference step of 6e-9 misses its slope and one of
//                 6e-11 finds it.  ",WRONG": dF1/dX half its value
//   TOYHUGE       reports 2^30 variables: more than a host with a limit
//                 on its memory can lay out
//   TOYATAN       atan(X) - Y = 0 and Y - 0.01 X = 0 from X = 3, Y = 0,
//                 where Newton's full steps run off (root 0, 0), and the
//                 explicit tail T = 1 / (X^2 + 1e-4) (from 0)
//   TOYBOUNDED    sqrt(X) - 0.1 = 0 in X from 1, bounded below by 5e-3:
//                 the full Newton step goes to -0.8.  The residual walk
//                 fails (with a reported reason) below the bound.
//   TOYSTEEP      X + Y - 2 + 6 s(X) + 6e-7 s(Y) = 0 and X - Y = 0 in X, Y
//                 (from 1), s(v) = 1 + tanh((v - 1 - 3e-6) / 1e-8): a
//                 switch just above the start, within a difference step
//                 of 6e-6 but beyond one of 6e-7.  The first step's
//                 differences are 1e6 too large in X and 0.1 in Y.
#pragma once
#include <string>

#include "kolv/zel.h"

namespace toy {

// A block without variables or equations whose hooks all answer 0: the
// base of probe blocks that only listen to what the host tells them.
class EmptyBlock : public ZELEOBlockImpl {
 public:
  using ZELEOBlockImpl::ZELEOBlockImpl;

 protected:
  void user_dim(int& v, int& e, int& nz, long long& status) override {
    v = e = nz = 0;
    status = 0;
  }
  void user_ini(long long& status) override { status = 0; }
  void user_init(long long& status) override { status = 0; }
  void user_pat(vx_jac_t*, long long& status) override { status = 0; }
  void user_res(long long& status) override { status = 0; }
  void user_jac(long long& status) override { status = 0; }

  // Adds 1 to the flowsheet's first value: a write a hook must not make.
  void bump_first_value() {
    vxvarlst_t* v = nullptr;
    vxattrdict_t* e = nullptr;
    vx_jac_t* j = nullptr;
    inq_matrix(v, e, j);
    vexvarlst_vec_value(v)[1] += 1.0;
  }
};

// Makes a Block for the one type string it is named by.
template <class Block>
class OneBlockFactory : public ZELBlkFactory {
 public:
  explicit OneBlockFactory(std::string type) : type_(std::move(type)) {}
  void destroy_factory() override { delete this; }
  ZELEOBlock* create_block(const char* blockName, const block_request* request) override {
    return type_ == request->type ? new Block(blockName) : nullptr;
  }
  const char* factory_name() override { return type_.c_str(); }
  const char* error_text() override { return ""; }
  void* null_answer() override { return nullptr; }

 private:
  std::string type_;
};

class ToyFactory : public ZELBlkFactory {
 public:
  void destroy_factory() override;
  ZELEOBlock* create_block(const char* blockName, const block_request* request) override;
  const char* factory_name() override;  // "TOY"
  const char* error_text() override;
  void* null_answer() override;
};

}  // namespace toy
