#include "kolv/verdict.h"

#include <cstdint>
#include <exception>
#include <new>

#include "array_watch.h"
#include "kolv/case_digest.h"

namespace kolv {

void SolveJudge::judge_solve(const SolveOutcome&, long long& status) { status = 0; }

SolveOutcome outcome_for_block(const Flowsheet& sheet, int block, const NewtonResult& r) {
  const BlockSlot& s = sheet.slot(block);
  auto own = [](int position, int first, int count) {
    return position >= first && position < first + count ? position : 0;
  };
  SolveOutcome o;
  o.stop = r.stop;
  o.iterations = r.iterations;
  o.scaledResidual = r.scaledResidual;
  o.unknowns = r.unknowns;
  o.equation = own(r.stopEquation, s.estart, s.neqn);
  o.variable = own(r.stopVariable, s.vstart, s.nvar);
  return o;
}

std::vector<std::string> judge_blocks(Flowsheet& sheet, const NewtonResult& outcome) {
  std::vector<std::string> faults;
  // A solve that ran out of memory may stop before the blocks are
  // declared: they still hear it, to name what made them large.
  const bool declared = sheet.declared();
  if (!declared && outcome.stop != NewtonStop::OutOfMemory) return faults;
  sheet.clear_errors();
  try {
    if (declared && !sheet.post_solve(outcome.converged())) faults = sheet.errors();
  } catch (const std::bad_alloc&) {
    faults = sheet.errors();
    faults.push_back("the blocks' user_post_solve ran out of memory");
  }
  sheet.clear_errors();
  Storage& st = sheet.storage();
  for (int b = 0; b < sheet.block_count(); ++b) {
    BlockSlot& s = sheet.slot(b);
    auto* judge = dynamic_cast<SolveJudge*>(s.impl);
    if (!judge) continue;
    const std::string who = Flowsheet::label(s.impl->name());
    // The arrays as they were, to put back what the verdict writes; where
    // there is no memory left for them (a solve that ran out of it), their
    // digest, which tells a write but cannot undo it.
    const ArrayCopies kept = copy_arrays(st);
    auto digests = [&] {
      return std::vector<std::uint64_t>{digest_outside(st.values, 1, 0), digest_outside(st.residuals, 1, 0),
                                        digest_outside(st.jacobian, 1, 0)};
    };
    const std::vector<std::uint64_t> before = kept.copied ? std::vector<std::uint64_t>{} : digests();
    // A verdict that throws is a fault of the verdict, not of the solve.
    long long status = 0;
    try {
      judge->judge_solve(outcome_for_block(sheet, b, outcome), status);
    } catch (const std::bad_alloc&) {
      faults.push_back(who + ": judge_solve ran out of memory");
    } catch (const std::exception& e) {
      faults.push_back(who + ": judge_solve failed: " + shown(e.what(), 256));
    } catch (...) {
      faults.push_back(who + ": judge_solve failed: an unknown exception");
    }
    if (status != 0) faults.push_back(who + ": judge_solve answered status " + std::to_string(status));
    if (!kept.copied) {
      if (digests() != before)
        faults.push_back(who +
                         ": judge_solve changed a value, residual or Jacobian value (not undone: no memory "
                         "left to keep them)");
      continue;
    }
    const struct {
      const char* what;
      const std::vector<double>& before;
      std::vector<double>& now;
    } arrays[] = {
        {"value", kept.values, st.values},
        {"residual", kept.residuals, st.residuals},
        {"Jacobian value", kept.jacobian, st.jacobian}};
    for (const auto& a : arrays) {
      const int at = a.now.size() == a.before.size() ? first_difference_outside(a.before, a.now, 1, 0) : 0;
      if (at < 0) continue;
      faults.push_back(who + ": judge_solve changed the " + a.what + " at position " + std::to_string(at));
      a.now = a.before;
    }
  }
  return faults;
}

void print_variables(const Storage& st, std::FILE* out) {
  for (std::size_t p = 1; p < st.vars.size(); ++p) {
    const auto& v = st.vars[p];
    std::fprintf(out, "%zu\t%s\t%.17g\t%.17g\t%.17g\t%s\t%s\n", p, v.name.c_str(), st.values[p], v.lower, v.upper,
                 vexuom_word(v.unit), v.fixed ? "CONST" : "CALC");
  }
}

std::string case_line(const Storage& st) {
  std::uint64_t h = kCaseDigestStart;
  std::size_t fixed = 0;
  for (std::size_t p = 1; p < st.vars.size(); ++p) {
    if (!st.vars[p].fixed) continue;
    h = case_digest_step(h, st.values[p]);
    ++fixed;
  }
  char text[128];
  std::snprintf(text, sizeof text, "case: %zu variables, %zu fixed, digest %016llx",
                st.vars.empty() ? 0 : st.vars.size() - 1, fixed,
                static_cast<unsigned long long>(h));
  return text;
}

int finish_solve(Flowsheet& sheet, const NewtonResult& r, std::FILE* out, std::FILE* err) {
  for (const auto& e : r.errors) std::fprintf(err, "kolv: %s\n", e.c_str());
  const bool ran = r.outcome != NewtonResult::Outcome::BadInput;
  if (ran) {
    std::fprintf(err,
                 "kolv: times: residuals %.3fs (%d walks), Jacobian %.3fs (%d walks), analysis %.3fs, "
                 "factorizations %.3fs (%d full, %d reusing the pivot order), solves %.3fs\n",
                 r.residualSeconds, r.residualWalks, r.jacobianSeconds, r.jacobianWalks, r.analyzeSeconds,
                 r.factorSeconds, r.factorizations, r.refactorizations, r.solveSeconds);
    if (r.converged())
      std::fprintf(err, "kolv: converged in %d iteration%s: scaled residual %.3e, %d unknowns\n", r.iterations,
                   r.iterations == 1 ? "" : "s", r.scaledResidual, r.unknowns);
    else
      std::fprintf(err, "kolv: not converged: %s\n", r.reason.c_str());
  } else {
    std::fprintf(err, "kolv: %s\n", r.reason.c_str());
  }
  // Each block judges the outcome in its own terms and reports what it
  // finds (a reactor: a solution far from its march, a grid too coarse).
  // Advice only: its faults are said and the solve's outcome stands.
  std::fflush(err);
  for (const auto& fault : judge_blocks(sheet, r)) std::fprintf(err, "kolv: advisory fault: %s\n", fault.c_str());
  if (!ran) return 2;
  if (!r.converged()) return 3;
  print_variables(sheet.storage(), out);
  return 0;
}

}  // namespace kolv
