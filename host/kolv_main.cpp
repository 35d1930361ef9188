// kolv: the host stand-in's driver.  It loads the model library, creates
// blocks through its factory (one from a type string, or a flowsheet from a
// case file), lays them out and runs their hooks, checks derivatives and
// solves, and prints what it finds as tab-separated lines on stdout.
// Diagnostics, progress and the solver's log go to stderr.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "kolv/case.h"
#include "kolv/check.h"
#include "kolv/flowsheet.h"
#include "kolv/memory.h"
#include "kolv/newton.h"
#include "kolv/newton_stop.h"
#include "kolv/plugin.h"
#include "kolv/verdict.h"

namespace {

// The help's stop at rounding level gives the rule's own numbers.
static_assert(kolv::kRoundingStall == 22 && kolv::kRoundingLevel == 8.0 * std::numeric_limits<double>::epsilon(),
              "the help's text on the stop at rounding level follows kolv/newton_stop.h");

// parse() prints this text as it stands with fputs, so a percent sign in it needs no doubling: on
// stdout with status 0 when help is asked for, on stderr with status 2 when no argument is left.
// The defaults it quotes are plain text that nothing ties to the code. B1 and 20 repeat the
// initializers in Options, so a change there needs the same change here.
constexpr const char* kUsage =
    "usage: kolv [OPTIONS] COMMAND [TYPE|CASE]\n"
    "\n"
    "An argument that names an existing regular file is a case file; anything\n"
    "else is a block type string, made into one block named by --name.\n"
    "\n"
    "Commands (several blocks print in layout order):\n"
    "  info               identity, interface versions, load and unload messages\n"
    "  dims TYPE|CASE     nvar, neqn, nnz of each block\n"
    "  vars TYPE|CASE     pos, name, value, lower, upper, unit, CONST|CALC\n"
    "  eqns TYPE|CASE     pos, name\n"
    "  ports TYPE|CASE    port, direction, k (from 1), pos, variable name\n"
    "  pattern TYPE|CASE  nzpos, eqnpos, varpos of every nonzero\n"
    "  residuals TYPE|CASE  pos, equation name, residual\n"
    "  jacobian TYPE|CASE   nzpos, eqnpos, varpos, value\n"
    "  check TYPE|CASE    every Jacobian entry against a central difference of the\n"
    "                     residuals, rows scaled; an entry off is tried again with\n"
    "                     steps 10, 100, ... times smaller, down to 1e-12 times\n"
    "                     max(|x|, 1) (near zero 1e-6 |x|, at least 1e-16), and is\n"
    "                     off only when every step disagrees;\n"
    "                     prints the worst entries as ok|off|unpatterned, equation,\n"
    "                     variable, analytic, numeric, scaled error; then the worst\n"
    "                     few that only a smaller step settled as settled, equation,\n"
    "                     variable, analytic, numeric and scaled error at the first\n"
    "                     step, the step that agreed (two residual walks per\n"
    "                     variable; a progress line every few seconds)\n"
    "  init TYPE|CASE     runs user_init, prints the variables as vars does\n"
    "  solve TYPE|CASE    user_init, then Newton's method on the CALC variables\n"
    "                     (one equation per CALC variable); prints the variables\n"
    "                     as vars does; the iteration log and the blocks'\n"
    "                     warnings on the outcome go to stderr\n"
    "\n"
    "Options:\n"
    "  --plugin PATH      the model library (default: lib/libkzeorxr.so of the build)\n"
    "  --name NAME        the block made from a type string (default B1)\n"
    "  --init             residuals, jacobian, check: run user_init first\n"
    "  --tolerance X      check: scaled error allowed (default 1e-6)\n"
    "  --worst N          check: entries printed (default 20)\n"
    "  --max-iterations N     solve: Newton steps at most (default 50)\n"
    "  --residual-tolerance X solve: scaled residual, largest entry (default 1e-10)\n"
    "  --step-tolerance X     solve: relative step |dx|/max(|x|,1) (default 1e-8)\n"
    "  --min-damping X        solve: smallest damping of a step (default 1e-4)\n"
    "  --singular-tolerance X solve: smallest pivot ratio of the LU (default 1e-30)\n"
    "  -h, --help         this text\n"
    "\n"
    "The scaled residual divides each equation's residual by its largest term,\n"
    "|Jacobian entry| * max(|x|, 1); solve converges when it is at most the\n"
    "residual tolerance and the Newton step at most the step tolerance.  Short of\n"
    "that, with the scaled residual at rounding level (8 machine epsilons), it goes\n"
    "on until 22 iterates in a row there bring no new smallest value (of the whole\n"
    "solve) of the scaled residual or the step, of those still beyond their\n"
    "tolerances; then it stops: solved as far as rounding allows (exit status 3).\n"
    "Reaching --max-iterations or the damping floor at rounding level ends the\n"
    "same way.\n"
    "\n"
    "Case file: one statement a line, '#' starts a comment; kolv works in the\n"
    "case file's folder.\n"
    "  block NAME TYPE      a block (names hold no '.', no '*', no blank and no\n"
    "                       control character)\n"
    "  connect FROM TO      every port of FROM feeds TO's port of the same name;\n"
    "                       both sides fixed (CONST) variables\n"
    "  NAME.VARIABLE VALUE  a variable's value (the name is all before the last word;\n"
    "                       the value a decimal number); a CALC variable's value is\n"
    "                       overwritten by init, and earns a warning\n"
    "  NAME.VAR* VALUE      every CONST variable of the block that the pattern\n"
    "                       matches, '*' standing for any run of characters; a plain\n"
    "                       assignment wins, and of two patterns the later one\n"
    "                       wins; CALC variables are skipped\n"
    "\n"
    "Reactor settings: a \"KZRXRCfg.dat\" in the case file's folder sets a reactor\n"
    "block's grid, network and march (its first progress lines say where they came\n"
    "from and what was refused); the README's \"The settings file\" lists its 21\n"
    "keys, each with its line form, default and meaning.\n"
    "\n"
    "Exit status: 0 done; 1 check found entries off; 2 bad input, a failing hook\n"
    "or no memory left; 3 solve did not converge (the reason on stderr).\n";

// Answers 2, the status for bad input, so that a caller can print and leave in one statement:
// return fail(...). The text is an argument of %s, so a percent sign in a quoted word is printed
// and not read as a format.
int fail(const std::string& text) {
  std::fprintf(stderr, "kolv: %s\n", text.c_str());
  return 2;
}

// Finds the library relative to the running program, not to the working directory: a program at
// /opt/k/bin/kolv gives /opt/k/bin/../lib/libkzeorxr.so. Only when the link cannot be read does
// the path start from the working directory, as ./../lib/libkzeorxr.so.
std::string default_plugin() {
  char exe[PATH_MAX] = {0};
  // readlink writes no terminating zero, so the string below is built from the count n. An answer
  // of -1 or 0 selects the fallback.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string("./kolv");
  // The + 1 keeps the slash: "./kolv" has its last slash at index 1, and the first 2 characters,
  // "./", remain.
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  return dir + "../lib/libkzeorxr.so";
}

// Takes off one line feed at most, because info() ends each printed line itself and a message that
// brings its own would leave a blank line. Text without one, or empty text, comes back unchanged.
std::string chomp(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// What parse() fills in and the commands read. A field keeps its initializer unless its option is
// given, so a value alone cannot tell a default from the same value typed by the user; the set of
// given options can. The target stays empty for info.
struct Options {
  std::string plugin = default_plugin();
  std::string name = "B1";
  std::string command, target;
  bool init = false;
  int worst = 20;
  kolv::CheckOptions check;
  kolv::NewtonOptions newton;
  std::set<std::string> given;  // the options used, for the commands' checks
};

// Needs no block: it asks the library for its identity and versions, then runs one registration
// and one unload to collect their messages. The status of the unload is printed as a finding and
// does not become the exit status, which is 0 here.
int info(const kolv::Plugin& plugin) {
  std::printf("identity\t%s\n", plugin.identity());
  for (const char* name : {"ZELBLKFACTORY", "ZELPIPE", "OTHER"}) {
    // Zeros are what gets printed if the library leaves the two numbers unset for a name.
    int first = 0, second = 0;
    plugin.version(name, &first, &second);
    std::printf("version\t%s\t%d\t%d\n", name, first, second);
  }
  vexpipe pipe;
  ZELFactoryLib registry;
  plugin.init(&pipe, &registry);
  // Unloading comes before the messages are printed, so that those it adds to the pipe are listed
  // with the ones from init.
  const int result = plugin.unload(&pipe, &registry);
  for (const auto& m : pipe.messages) std::printf("pipe\t%s\n", chomp(m).c_str());
  std::printf("unload\t%d\n", result);
  return 0;
}

// Prints one line per error and answers 2, even for an empty list, so that callers can return its
// result directly.
int print_errors(const std::vector<std::string>& errors) {
  for (const auto& e : errors) std::fprintf(stderr, "kolv: %s\n", e.c_str());
  return 2;
}

// Clears the errors once they are printed, so that a later report on the same sheet does not print
// them again.
int sheet_failed(kolv::Flowsheet& sheet) {
  print_errors(sheet.errors());
  sheet.clear_errors();
  return 2;
}

// One line per port entry, blocks in slot order and ports in the order their block holds them. The
// entry number is printed from 1 while var_at() counts from 0, hence k + 1. A port without entries
// prints nothing.
void print_ports(const kolv::Flowsheet& sheet) {
  const auto& st = sheet.storage();
  for (int b = 0; b < sheet.block_count(); ++b) {
    for (const auto& port : sheet.slot(b).impl->ports()) {
      const char* dir = port->direction() == 1 ? "inlet" : port->direction() == 2 ? "outlet" : "?";
      for (int k = 0; k < port->var_count(); ++k) {
        const int pos = port->var_at(k);
        // A port holds whatever positions were set in it, so each is tested before it indexes the
        // variables. With 11 elements in vars, positions 1 to 10 pass; 0, -1 and 11 are still
        // printed, with an empty name.
        const bool known = pos >= 1 && pos < static_cast<int>(st.vars.size());
        std::printf("%s\t%s\t%d\t%d\t%s\n", port->name().c_str(), dir, k + 1, pos,
                    known ? st.vars[static_cast<std::size_t>(pos)].name.c_str() : "");
      }
    }
  }
}

// Answers 2 when the derivatives could not be evaluated, otherwise 0 or 1 by passed(). The options
// are copied because the progress function has to be added and o is const.
int check(kolv::Flowsheet& sheet, const Options& o) {
  kolv::CheckOptions options = o.check;
  options.progress = [](const kolv::CheckProgress& p) {
    std::fprintf(stderr, "kolv: check: %s: %d of %d variables in %.0f s\n", p.stage, p.done, p.total, p.seconds);
  };
  const kolv::CheckResult r = kolv::check_derivatives(sheet, options);
  if (!r.evaluated) return print_errors(r.errors);
  const auto& st = sheet.storage();
  auto names = [&](const kolv::CheckEntry& c) {
    return std::string(st.eqns[static_cast<std::size_t>(c.equation)].name) + "\t" +
           st.vars[static_cast<std::size_t>(c.variable)].name;
  };
  // With --worst 0 neither table has a line; the summary on stderr and the exit status still cover
  // the whole check.
  const std::size_t shown = std::min(r.ranked.size(), static_cast<std::size_t>(o.worst));
  for (std::size_t i = 0; i < shown; ++i) {
    const kolv::CheckEntry& c = r.ranked[i];
    std::printf("%s\t%s\t%.17g\t%.17g\t%.17g\n",
                !c.failed     ? "ok"
                : c.inPattern ? "off"
                              : "unpatterned",
                names(c).c_str(), c.analytic, c.numeric, c.error);
  }
  // The entries that only a smaller step settled, worst first at the first
  // step: where the model bends within a step.
  constexpr std::size_t kSettledShown = 5;
  // Pointers into r.ranked, which stays unchanged until the function returns, so sorting moves no
  // entries and leaves the ranking as it is.
  std::vector<const kolv::CheckEntry*> settled;
  for (const auto& c : r.ranked)
    if (c.settled) settled.push_back(&c);
  // The sort is stable: entries with equal first errors keep the order they have in the ranking.
  std::stable_sort(settled.begin(), settled.end(),
                   [](const kolv::CheckEntry* a, const kolv::CheckEntry* b) { return a->firstError > b->firstError; });
  // The smallest of three bounds: 12 settled entries are cut to 5 under the default --worst 20,
  // and to 3 under --worst 3. The result never exceeds the present size, so resize only drops
  // pointers and adds no null ones.
  settled.resize(std::min({settled.size(), kSettledShown, static_cast<std::size_t>(o.worst)}));
  for (const kolv::CheckEntry* c : settled)
    std::printf("settled\t%s\t%.17g\t%.17g\t%.17g\t%.17g\n", names(*c).c_str(), c->analytic, c->firstNumeric,
                c->firstError, c->step);
  std::fprintf(stderr,
               "kolv: check: %lld entries of %d equations over %d variables; %lld off beyond the tolerance %g, "
               "%lld outside the pattern; %lld agreed only at a smaller step\n",
               r.entries, r.equations, r.variables, r.off, o.check.tolerance, r.unpatterned, r.settled);
  return r.passed() ? 0 : 1;
}

// Adds the two log functions to a copy of the Newton options and leaves the judgement of the
// result to finish_solve(), whose answer is the exit status. Both functions write to stderr, which
// keeps stdout for the listing alone.
int solve(kolv::Flowsheet& sheet, const Options& o) {
  kolv::NewtonOptions options = o.newton;
  // What the factors will take, before their cost is spent.
  options.onAnalysis = [](const kolv::NewtonResult& r) {
    std::fprintf(stderr, "kolv: factors: %d unknowns, %lld nonzeros; the analysis estimates %lld entries, some %s\n",
                 r.unknowns, r.nonzeros, r.factorEstimate, kolv::bytes_text(r.factorBytes).c_str());
  };
  // The heading is printed with iteration 0 and not before the call, so a solve that stops before
  // its first iterate leaves no heading without rows.
  const kolv::NewtonResult r = kolv::solve_newton(sheet, options, [](const kolv::NewtonIteration& it) {
    if (it.iteration == 0) std::fprintf(stderr, "newton\titeration\tscaled residual\tstep\tdamping\n");
    // A row that took no step (the converged one, or the one Newton
    // stopped at) has no damping: "-".
    if (it.damping > 0.0)
      std::fprintf(stderr, "newton\t%d\t%.3e\t%.3e\t%.4g\n", it.iteration, it.scaledResidual, it.step, it.damping);
    else
      std::fprintf(stderr, "newton\t%d\t%.3e\t%.3e\t-\n", it.iteration, it.scaledResidual, it.step);
  });
  return kolv::finish_solve(sheet, r, stdout, stderr);
}

// What a solve was doing, for the line that says it ran out of memory.
struct SolveStage {
  // Points to string literals, so moving to the next stage allocates nothing. The first text holds
  // from reading the case until the initial values begin.
  const char* doing = "building the flowsheet";
};

// A solve that ran out of memory ends as bad input; the blocks' verdicts
// name what made them large.  The flowsheet's cache of names goes first,
// to leave them room.
int solve_out_of_memory(kolv::Flowsheet& sheet, const SolveStage& stage) {
  // Swapping with an empty temporary destroys each map's storage at once; clear() could keep the
  // bucket array and give back less.
  for (int b = 0; b < sheet.block_count(); ++b) std::unordered_map<std::string, int>().swap(sheet.slot(b).names);
  // A result made up here, since the exception left none. The outcome gives exit status 2, while
  // the stop tells the blocks' verdicts that memory was the cause. If building the reason runs out
  // of memory as well, that exception goes on to main().
  kolv::NewtonResult r;
  r.outcome = kolv::NewtonResult::Outcome::BadInput;
  r.stop = kolv::NewtonStop::OutOfMemory;
  r.reason = std::string("solve: out of memory while ") + stage.doing;
  return kolv::finish_solve(sheet, r, stdout, stderr);
}

// Everything but info: builds the flowsheet, runs the command.
int sheet_command(kolv::Flowsheet& sheet, const Options& o, SolveStage& stage) {
  // Takes the sheet only as far as the command needs and returns there: dims after the layout, the
  // listings of names and ports after the declaration, the others after the initial values where
  // asked for. A new command belongs behind the last step it depends on.
  const std::string& command = o.command;
  const bool isCase = kolv::is_case_file(o.target);
  const bool dimsOnly = command == "dims";
  // A case runs in its own folder, where its blocks find their
  // configuration files.
  const bool runsInit = command == "init" || command == "solve" || o.init;
  // Declared out here so that the folder object lasts to the end of the function. Inside the
  // branch it would end before user_init and the solve, whose hooks look for their files in the
  // case's folder.
  std::optional<kolv::ScopedFolder> folder;
  if (isCase) {
    // The name has a default, so only the set of given options shows that the user typed one.
    if (o.given.count("--name")) return fail("--name names the block of a type string; a case names its own");
    kolv::Case c;
    // Read before the folder changes, because a relative path to the case counts from the folder
    // kolv was started in.
    if (!c.read(o.target)) return print_errors(c.errors());
    folder.emplace(c.folder());
    if (!folder->ok()) return fail(kolv::shown(folder->error(), kolv::kShownPath));
    if (!c.build(sheet, dimsOnly ? kolv::Case::Stage::Layout : kolv::Case::Stage::Complete))
      return print_errors(c.errors());
    for (const auto& note : c.notes()) std::fprintf(stderr, "kolv: %s\n", note.c_str());
    // Without user_init nothing overwrites the values given to CALC variables, so the warning is
    // held back, as for residuals without --init.
    if (runsInit && !c.calc_warning().empty()) std::fprintf(stderr, "kolv: %s\n", c.calc_warning().c_str());
  } else {
    if (const std::string fault = kolv::block_name_fault(o.name); !fault.empty()) return fail(fault);
    // The type string is tried first, so a string that holds a slash is still a block if a factory
    // makes one of it. Only after a refusal is the argument looked at as a path.
    if (!sheet.add_block(o.target, o.name)) {
      // A path that names no regular file is a case file that is not there.
      const bool path = o.target.find('/') != std::string::npos ||
                        (o.target.size() > 5 && o.target.compare(o.target.size() - 5, 5, ".case") == 0) ||
                        access(o.target.c_str(), F_OK) == 0;
      if (!path) return fail("no block for type string '" + kolv::shown(o.target) + "'");
      // Reading is tried for its error text, which says what is wrong with the path; the status is
      // 2 whatever it finds.
      kolv::Case c;
      c.read(o.target);
      return print_errors(c.errors());
    }
    // The layout has to come first: it gives the blocks their positions, and until then their
    // variable and equation lists are null. In the branch above, Case::build() takes the sheet to
    // the same point.
    if (!sheet.layout()) return sheet_failed(sheet);
    if (!dimsOnly && !sheet.declare()) return sheet_failed(sheet);
  }

  // Bound once: the listings after the later steps read what those steps wrote through this same
  // reference.
  const auto& st = sheet.storage();
  if (command == "dims") {
    for (int b = 0; b < sheet.block_count(); ++b)
      std::printf("%d\t%d\t%d\n", sheet.slot(b).nvar, sheet.slot(b).neqn, sheet.slot(b).nnz);
    return 0;
  }
  if (command == "vars") {
    kolv::print_variables(st, stdout);
    return 0;
  }
  if (command == "eqns") {
    // Counts from 1, as element 0 of the host's lists is unused; the loops below do the same.
    for (std::size_t p = 1; p < st.eqns.size(); ++p) std::printf("%zu\t%s\n", p, st.eqns[p].name.c_str());
    return 0;
  }
  if (command == "ports") {
    print_ports(sheet);
    return 0;
  }
  stage.doing = "the blocks' initial values";
  if (runsInit && !sheet.initial_values()) return sheet_failed(sheet);
  // The case whose listing follows, for a reader that pairs the log with it.
  if (command == "init" || command == "solve") std::fprintf(stderr, "kolv: %s\n", kolv::case_line(st).c_str());
  if (command == "init") {
    kolv::print_variables(st, stdout);
    return 0;
  }
  // The check and the listings below pass this line too, but block_command() uses the stage for
  // solve only.
  stage.doing = "solving";
  // Solve and check hand the sheet over as it is and return before the pattern() call below, which
  // serves only pattern, residuals and jacobian.
  if (command == "solve") return solve(sheet, o);
  if (command == "check") return check(sheet, o);
  if (!sheet.pattern()) return sheet_failed(sheet);
  if (command == "pattern") {
    for (std::size_t p = 1; p < st.nzEquation.size(); ++p)
      std::printf("%zu\t%d\t%d\n", p, st.nzEquation[p], st.nzVariable[p]);
    return 0;
  }
  if (command == "residuals") {
    if (!sheet.residuals()) return sheet_failed(sheet);
    // 17 significant digits are enough to read back the same double, so a listing loses nothing
    // against the value in memory.
    for (std::size_t p = 1; p < st.eqns.size(); ++p)
      std::printf("%zu\t%s\t%.17g\n", p, st.eqns[p].name.c_str(), st.residuals[p]);
    return 0;
  }
  // jacobian
  if (!sheet.jacobian()) return sheet_failed(sheet);
  // Reached by elimination: parse() has let through only known commands, and the others have
  // returned. A command added to its list without a branch above would end up printing the
  // Jacobian.
  for (std::size_t p = 1; p < st.jacobian.size(); ++p)
    std::printf("%zu\t%d\t%d\t%.17g\n", p, st.nzEquation[p], st.nzVariable[p], st.jacobian[p]);
  return 0;
}

// Keeps the order of lifetimes: the registry is filled by the library, the sheet uses the
// registry, and both are done with before the library object in run() goes. The pipe's messages
// are not printed here; only info shows them.
int block_command(const kolv::Plugin& plugin, const Options& o) {
  vexpipe pipe;
  ZELFactoryLib registry;
  if (plugin.init(&pipe, &registry) != 0) return fail("the model library registered no factory");
  int rc = 0;
  {
    // The braces around the sheet end it before unload() below, while the factories its blocks
    // came from are still registered.
    kolv::Flowsheet sheet(registry);
    // A long hook's progress, so that a person sees it move.
    sheet.set_progress([](const ZELEOBlockImpl& block, const std::string& line) {
      std::fprintf(stderr, "kolv: %s: %s\n", kolv::Flowsheet::label(block.name()).c_str(), line.c_str());
    });
    // Declared outside the try block, so that the handler can still read which stage the exception
    // interrupted.
    SolveStage stage;
    try {
      rc = sheet_command(sheet, o, stage);
    } catch (const std::bad_alloc&) {
      // Other commands have no verdicts to print, so main() reports them. That way out skips
      // unload(); the registry's destructor then destroys the factories still in it, with the
      // library object in run() still alive.
      if (o.command != "solve") throw;
      rc = solve_out_of_memory(sheet, stage);
    }
  }
  plugin.unload(&pipe, &registry);
  return rc;
}

// Takes the text only if strtod uses all of it and the result is finite: "1e-6" passes, while
// "1e-6x", "nan", "inf" and "1e999" are refused. A number too small for a double can come out as
// 0, which the caller's test for a positive value catches. On refusal the value is left alone.
bool read_double(const std::string& text, double& value) {
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Takes 0 to INT_MAX in decimal: "2147483647" passes; "2147483648", "-1" and "3.5" are refused.
// The ERANGE test matters where long is no wider than int, since strtol then answers the largest
// long, which the comparison with INT_MAX would let through. On refusal the value is left alone.
bool read_int(const std::string& text, int& value) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || v < 0 || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Parses the command line; returns -1 to go on, else the exit status.
int parse(int argc, char** argv, Options& o) {
  // Words that are not options are gathered in order, so options may stand before, between or
  // after the command and its target. Arguments are handled from left to right: help asked for
  // after a faulty option is not reached.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--init") {
      o.init = true;
      o.given.insert(a);
      continue;
    }
    // Only two dashes mark an option here. A word such as "-x" is gathered as a command or target
    // and refused later, if at all, as one of those.
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
      args.push_back(a);
      continue;
    }
    static const std::set<std::string> withValue = {"--plugin",         "--name",           "--tolerance",
                                                    "--worst",          "--max-iterations", "--residual-tolerance",
                                                    "--step-tolerance", "--min-damping",    "--singular-tolerance"};
    if (!withValue.count(a)) return fail("unknown option '" + kolv::shown(a) + "'");
    // A following word with two dashes is taken for the next option, so "--name --init" is
    // reported as lacking a value. A single dash passes, and a value such as "-5" is left to the
    // number readers to refuse.
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) return fail("option " + a + " lacks its value");
    const std::string v = argv[++i];
    // A set, so an option given twice is recorded once; of its values the last one stands.
    o.given.insert(a);
    bool ok = true;
    if (a == "--plugin") {
      o.plugin = v;
    } else if (a == "--name") {
      o.name = v;
    } else if (a == "--worst") {
      ok = read_int(v, o.worst);
    } else if (a == "--max-iterations") {
      ok = read_int(v, o.newton.maxIterations);
    } else {
      double x = 0.0;
      // A failed read leaves x at 0. The lines below may store an unfit value all the same, but
      // the test of ok after them ends the run before anything uses it.
      ok = read_double(v, x) && x > 0.0;
      if (a == "--tolerance") o.check.tolerance = x;
      if (a == "--residual-tolerance") o.newton.residualTolerance = x;
      if (a == "--step-tolerance") o.newton.stepTolerance = x;
      if (a == "--min-damping") {
        // The damping is the share of the Newton step that is taken, so a floor above 1 would
        // exceed the full step; 1 itself is allowed.
        ok = ok && x <= 1.0;
        o.newton.minDamping = x;
      }
      if (a == "--singular-tolerance") o.newton.linear.singularTolerance = x;
    }
    if (!ok) return fail("option " + a + " does not take '" + kolv::shown(v) + "'");
  }
  // No command is a mistake, unlike a request for help: the same text, but on stderr and with
  // status 2, so that a script reading stdout gets nothing.
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  o.command = args[0];
  static const std::set<std::string> onTarget = {"dims",      "vars",     "eqns",  "ports", "pattern",
                                                 "residuals", "jacobian", "check", "init",  "solve"};
  if (o.command != "info" && !onTarget.count(o.command))
    return fail("unknown command '" + kolv::shown(o.command) + "'");
  if (o.command == "info") {
    if (args.size() != 1) return fail("info takes no argument");
  } else {
    if (args.size() != 2) return fail(o.command + " takes one block type string or case file");
    o.target = args[1];
  }
  // Options that the command would silently ignore are refused.
  const std::set<std::string> checkOnly = {"--tolerance", "--worst"};
  const std::set<std::string> solveOnly = {"--max-iterations", "--residual-tolerance", "--step-tolerance",
                                           "--min-damping", "--singular-tolerance"};
  // The set is sorted, so of several options that do not fit, the alphabetically first is named,
  // whatever their order on the command line.
  for (const auto& g : o.given) {
    // --init is refused for init and solve too, since they run user_init in any case. An option
    // missing from this test is refused for every command, so a new one needs its place both here
    // and in the list of options with a value.
    const bool fits =
        g == "--plugin" || (g == "--name" && o.command != "info") ||
        (g == "--init" && (o.command == "residuals" || o.command == "jacobian" || o.command == "check")) ||
        (checkOnly.count(g) && o.command == "check") || (solveOnly.count(g) && o.command == "solve");
    if (!fits) return fail("option " + g + " does not apply to " + o.command);
  }
  return -1;
}

int run(int argc, char** argv, std::string& command) {
  Options o;
  const int parsed = parse(argc, argv, o);
  if (parsed >= 0) return parsed;
  // Set only after the parse, so that main() can put the command before the message of an
  // exception thrown later.
  command = o.command;
  // Lives here, one level above the registry and the sheet, so that the library object outlasts
  // them also when an exception unwinds the calls below.
  kolv::Plugin plugin(o.plugin);
  if (!plugin.ok()) return fail("cannot load the model library: " + kolv::shown(plugin.error(), kolv::kShownPath));
  if (o.command == "info") return info(plugin);
  return block_command(plugin, o);
}

}  // namespace

int main(int argc, char** argv) {
  std::string command;  // known once the command line is read
  int rc = 2;
  // A case too large for the memory, or a block that asks for more than
  // there is, ends here: with a message, not an abort.
  try {
    rc = run(argc, argv, command);
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, from which bad_alloc derives.
    // The objects of the run are already destroyed here, which gives memory back before the
    // message is built.
    rc = fail(command.empty() ? std::string("out of memory") : command + ": out of memory");
  } catch (const std::exception& e) {
    rc = fail((command.empty() ? std::string() : command + ": ") + "failed: " + kolv::shown(e.what(), 256));
  } catch (...) {
    rc = fail((command.empty() ? std::string() : command + ": ") + "failed: an unknown exception");
  }
  // Output that never arrived is a failure, whatever the command found.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0) {
    // Reached when the last flush, an earlier write or the close failed. A listing sent to a full
    // disk thus ends with status 2 even where the command itself answered 0.
    std::fprintf(stderr, "kolv: cannot write the output: %s\n", std::strerror(errno));
    return 2;
  }
  return rc;
}
