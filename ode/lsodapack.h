// lsodapack: the stiff/non-stiff ODE integrator.
//
// A class that integrates a system y' = f(t, y) derives from lsodapack,
// implements ode_rhs and calls lsoda once per output point: the first time
// with istate 1 (a fresh start), afterwards passing back the same istate.
// When it is done with a problem it calls release_work.
//
// The integrator switches automatically between the non-stiff Adams
// formulas (orders 1 to 12, functional iteration) and the stiff backward
// differentiation formulas (orders 1 to 5, chord iteration on a dense
// finite-difference iteration matrix), keeping the solution as a Nordsieck
// history.
//
// An lsodapack object carries no data.  Everything the integrator keeps
// (options, step and method state, counters, coefficient tables and work
// arrays) is one working state shared by the whole process, so only one
// problem can be integrated at a time, from one thread; constructing any
// lsodapack object resets part of that state and ends the ability to
// continue a problem in progress.
//
// Every vector, matrix row and table of the integrator is addressed from 1;
// element 0 exists and is never used.  ode_rhs alone sees the state and the
// derivative as arrays from 0.
#pragma once

class lsodapack {
 public:
  lsodapack();
  lsodapack(const lsodapack&) = delete;
  lsodapack& operator=(const lsodapack&) = delete;

  // The right-hand side f(t, y).  y and ydot point at element 1 of the
  // integrator's vectors, so components are y[0] .. y[neq - 1]; every one of
  // the neq components of ydot must be written and y must be left unchanged.
  // data is the last argument of the running lsoda call.  It must not call
  // lsoda or release_work nor construct an lsodapack object.
  virtual void ode_rhs(double t, double* y, double* ydot, void* data) = 0;

  // Told of every step the integrator accepts, once its solution is
  // corrected: the position reached and the solution there (y[0] ..
  // y[neq - 1]; data as for ode_rhs).  The states of ode_rhs's calls are
  // those of predictions, corrector iterates, difference quotients and
  // attempts that fail as well; these are the solution.  The default does
  // nothing.  It must leave y unchanged and not call lsoda or release_work.
  virtual void step_accepted(double t, const double* y, void* data);

  // ode_rhs as the integrator calls it: counted among the problem's
  // evaluations, against the bound of the call in progress
  // (limit_next_call).
  void evaluate(double t, double* y, double* ydot, void* data);

  // Advances the solution toward tout.  y, rtol and atol are addressed from
  // 1 (a scalar tolerance is element 1).  istate on entry: 1 fresh start,
  // 2 continue, 3 continue with changed inputs; on return: 2 success,
  // -1 too much work (mxstep steps taken, or the bound of limit_next_call
  // reached), -2 too much accuracy requested, -3 illegal input
  // or insufficient memory (lsodaState.workUnavailable tells the one from
  // the other), -4 repeated error-test failures, -5 repeated
  // corrector failures, -6 an error weight is not positive.  itask: 1 to
  // tout with interpolation, 2 one step, 3 stop at the first step reaching
  // tout, 4 and 5 as 1 and 2 without stepping past tcrit.  With iopt 0 the
  // optional inputs ixpr .. hmin (tcrit excepted) are ignored.
  void lsoda(int neq, double* y, double* t, double tout, int itol, const double* rtol, const double* atol, int itask,
             int* istate, int iopt, int jt, int ml, int mu, int ixpr, int mxstep, int mxhnil, int mxordn, int mxords,
             double tcrit, double initialStep, double hmax, double hmin, void* data);

  // Ends the current problem: releases the work arrays when a step of it has
  // been accepted, or when they are kept for this object (keep_work), and
  // refuses continuation calls from then on.
  void release_work();

  // Ends the current problem as release_work does, but keeps the work
  // arrays for this object: its fresh starts reuse them when they need
  // arrays of the same sizes, and keep new ones when they need others,
  // with the same results as fresh arrays give.  They are released by
  // release_work through this object, by its destruction, and by a fresh
  // start through another object.
  void keep_work();

  // Names the components that can move in the problem that the next call
  // with istate 1 starts.  flags is addressed from 1, like y: flags[i] is
  // nonzero when component i can move, for i = 1..neq.
  //
  // A component named as not moving must have a derivative that is
  // exactly 0 for every t and y, and no derivative may depend on its value.
  // Its row and its column of the iteration matrix are then those of the
  // unit matrix, so each iteration matrix costs one ode_rhs call per moving
  // component instead of one per component, and is formed, factored and
  // solved on the moving components alone.  The results (every value handed
  // back, every step, every method and order choice) are the same as
  // without the set; only the number of ode_rhs calls differs.  Where a
  // matrix holds values for which the shortcut would not give the same
  // result (a derivative that is not finite, a factor that overflows, a
  // non-moving component with a derivative other than 0), that matrix is
  // formed or factored in full instead.
  //
  // The set is taken over by the next fresh start and holds for the problem
  // it starts: later fresh starts have none unless one is named again.  A
  // fresh start whose neq differs from the set's is rejected (istate -3) and
  // drops the set.  Returns false, and names nothing, when flags is null,
  // neq is less than 1 or the set cannot be stored; any set named before is
  // then dropped.
  bool set_active_components(const int* flags, int neq);

  // Drops a set named for the next fresh start.  The problem in progress
  // keeps the set it was started with.
  void clear_active_components();

  // Bounds the work of the next lsoda call, which takes the bound over and
  // drops it (later calls have none unless one is named again).  Once that
  // call has made `count` calls of ode_rhs it makes no further one, but for
  // the remaining columns of an iteration matrix under way, and ends as a
  // call that has taken mxstep steps does: istate -1, with the solution at
  // the last step accepted in y and t (as after a failed step, up to the
  // rounding of the prediction undone).  So the call makes at most count - 1
  // calls of ode_rhs plus one iteration matrix (one call per component, or
  // per moving component with a set of them).  A step it broke off is
  // attempted again from its start by a continuation; a fresh start that
  // reaches the bound before it has accepted a step cannot be continued.
  // A count below 1 names no bound.
  void limit_next_call(long long count);

  // While an object of this type lives, the integrator writes none of its
  // own diagnostic lines (on stderr); what it computes and
  // answers is the same.  Like the working state, this holds for the whole
  // process; objects nest, and the lines come back when the last one ends,
  // however its scope is left.
  class Quiet {
   public:
    Quiet();
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
  };

 protected:
  // Not virtual: the object holds nothing, so its destruction releases
  // nothing but the work arrays kept for it (keep_work); others outlive it
  // until the next fresh start or release_work.  Protected, so that no
  // object is deleted through a pointer to this base.
  ~lsodapack();

  // Work arrays.
  void free_work();
  bool ready_work(int neq, const int* activeFlags);

  // Driver.
  void reject_input(int* istate);
  void return_success(double* y, double* t, int itask, int hit, double tcrit, int* istate);
  void return_current(double* y, double* t);

  // One step and what it relies on.
  void integration_step(double* y, void* data);
  void finish_step();
  void choose_order(double* upRatio, double errorNorm, double* stepRatio, int* orderChange);
  void switch_method(double errorNorm, double predictedNorm, double* stepRatio);
  void load_coefficients();
  void rescale_step(double* stepRatio);
  void corrector(double* y, int* correctorOutcome, double predictedNorm, double* correctionNorm,
                 double* previousCorrectionNorm, double* stepStartTime, int* correctorFailures, double* stepRatio,
                 int* iteration, void* data);
  void corrector_failed(double* stepStartTime, double* stepRatio, int* correctorFailures, int* correctorOutcome);
  void solsy(double* v);
  void prja(double* y, void* data);
  bool form_active_matrix(double* y, void* data, double g, double base);
  void write_out_active_factors();
  void solve_active(double* v);
  double weighted_matrix_norm(int n, double** a, const double* w);
  void build_method_coefficients(int meth);
  void intdy(double t, int k, double* derivativeOut, int* resultFlag);

  // Dense linear algebra on vectors addressed from 1 and matrices of row
  // pointers (rows 1..n, each addressed from 1).
  void daxpy(int n, double da, const double* dx, int incx, double* dy, int incy);
  double ddot(int n, const double* dx, int incx, const double* dy, int incy);
  void dscal(int n, double da, double* dx, int incx);
  void dgefa(double** a, int n, int* ipvt, int* info);
  void dgesl(double** a, int n, const int* ipvt, double* b, int job);

  // Error weights and the weighted max-norm.
  void set_error_weights(int itol, const double* rtol, const double* atol, const double* solution);
  double weighted_max_norm(int n, const double* v, const double* w);
};
