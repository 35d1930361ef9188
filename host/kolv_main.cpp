// kolv: the host stand-in's driver.  It loads the model library, creates
// blocks through its factory, lays them out and runs their hooks, and prints
// what it finds as tab-separated lines.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kolv/flowsheet.h"
#include "kolv/plugin.h"

namespace {

constexpr const char* kUsage =
    "usage: kolv [--plugin PATH] [--name NAME] COMMAND [TYPE]\n"
    "  info         identity, interface versions, load and unload messages\n"
    "  dims TYPE    nvar, neqn, nnz of one block\n"
    "  vars TYPE    pos, name, value, lower, upper, unit, CONST|CALC\n"
    "  eqns TYPE    pos, name\n"
    "  ports TYPE   port, direction, k (from 1), pos, variable name\n";

int fail(const std::string& text) {
  std::fprintf(stderr, "kolv: %s\n", text.c_str());
  return 2;
}

std::string default_plugin() {
  char exe[PATH_MAX] = {0};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string("./kolv");
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  return dir + "../lib/libkzeorxr.so";
}

std::string chomp(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

int info(const kolv::Plugin& plugin) {
  std::printf("identity\t%s\n", plugin.identity());
  for (const char* name : {"ZELBLKFACTORY", "ZELPIPE", "OTHER"}) {
    int first = 0, second = 0;
    plugin.version(name, &first, &second);
    std::printf("version\t%s\t%d\t%d\n", name, first, second);
  }
  vexpipe pipe;
  ZELFactoryLib registry;
  plugin.init(&pipe, &registry);
  const int result = plugin.unload(&pipe, &registry);
  for (const auto& m : pipe.messages) std::printf("pipe\t%s\n", chomp(m).c_str());
  std::printf("unload\t%d\n", result);
  return 0;
}

void print_errors(const kolv::Flowsheet& sheet) {
  for (const auto& e : sheet.errors()) std::fprintf(stderr, "kolv: %s\n", e.c_str());
}

int block_command(const kolv::Plugin& plugin, const std::string& command, const std::string& type,
                  const std::string& name) {
  vexpipe pipe;
  ZELFactoryLib registry;
  if (plugin.init(&pipe, &registry) != 0) return fail("the model library registered no factory");
  int rc = 0;
  {
    kolv::Flowsheet sheet(registry);
    if (!sheet.add_block(type, name)) {
      rc = fail("no block for type string '" + type + "'");
    } else if (!sheet.layout()) {
      print_errors(sheet);
      rc = 2;
    } else if (command == "dims") {
      const auto& s = sheet.slot(0);
      std::printf("%d\t%d\t%d\n", s.nvar, s.neqn, s.nnz);
    } else if (!sheet.declare()) {
      print_errors(sheet);
      rc = 2;
    } else {
      const auto& st = sheet.storage();
      const auto& s = sheet.slot(0);
      if (command == "vars") {
        for (int p = s.vstart; p < s.vstart + s.nvar; ++p) {
          const auto& v = st.vars[static_cast<std::size_t>(p)];
          std::printf("%d\t%s\t%.17g\t%.17g\t%.17g\t%s\t%s\n", p, v.name.c_str(), st.values[static_cast<std::size_t>(p)],
                      v.lower, v.upper, vexuom_word(v.unit), v.fixed ? "CONST" : "CALC");
        }
      } else if (command == "eqns") {
        for (int p = s.estart; p < s.estart + s.neqn; ++p)
          std::printf("%d\t%s\n", p, st.eqns[static_cast<std::size_t>(p)].name.c_str());
      } else {  // ports
        for (const auto& port : s.impl->ports()) {
          const char* dir = port->direction() == 1 ? "inlet" : port->direction() == 2 ? "outlet" : "?";
          for (int k = 0; k < port->var_count(); ++k) {
            const int pos = port->var_at(k);
            const bool known = pos >= 1 && pos < static_cast<int>(st.vars.size());
            std::printf("%s\t%s\t%d\t%d\t%s\n", port->name().c_str(), dir, k + 1, pos,
                        known ? st.vars[static_cast<std::size_t>(pos)].name.c_str() : "");
          }
        }
      }
    }
  }
  plugin.unload(&pipe, &registry);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pluginPath = default_plugin();
  std::string blockName = "B1";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--plugin" || a == "--name") && i + 1 < argc) {
      (a == "--plugin" ? pluginPath : blockName) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      args.push_back(a);
    }
  }
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& command = args[0];
  const bool needsType = command == "dims" || command == "vars" || command == "eqns" || command == "ports";
  if (command != "info" && !needsType) return fail("unknown command '" + command + "'");
  if (needsType && args.size() != 2) return fail(command + " takes one block type string");
  if (!needsType && args.size() != 1) return fail("info takes no argument");

  kolv::Plugin plugin(pluginPath);
  if (!plugin.ok()) return fail("cannot load the model library: " + plugin.error());
  if (command == "info") return info(plugin);
  return block_command(plugin, command, args[1], blockName);
}
