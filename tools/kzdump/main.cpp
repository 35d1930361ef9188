#include <cstdio>
#include <map>

#include "kzdump.h"

namespace kzdump {
namespace {
struct Command {
  const char* help;
  Run run;
};
std::map<std::string, Command>& table() {
  static std::map<std::string, Command> commands;
  return commands;
}
}  // namespace

Registrar::Registrar(const char* name, const char* help, Run run) { table()[name] = Command{help, run}; }

}  // namespace kzdump

int main(int argc, char** argv) {
  auto& commands = kzdump::table();
  if (argc < 2 || commands.find(argv[1]) == commands.end()) {
    std::fprintf(stderr, "usage: kzdump COMMAND\n");
    for (const auto& [name, c] : commands) std::fprintf(stderr, "  %-12s %s\n", name.c_str(), c.help);
    return 2;
  }
  return commands[argv[1]].run(std::vector<std::string>(argv + 2, argv + argc));
}
