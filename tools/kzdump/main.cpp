#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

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

// An argument as a message shows it: bytes outside printable ASCII as \xHH,
// and no more than 64 of them.
std::string shown(const char* text) {
  std::string out;
  for (const char* c = text; *c && out.size() < 64; ++c) {
    const unsigned char b = static_cast<unsigned char>(*c);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    out += b >= 0x20 && b < 0x7f ? std::string(1, *c) : std::string(hex);
  }
  return out;
}

void usage(std::FILE* to) {
  std::fprintf(to, "usage: kzdump COMMAND\n");
  for (const auto& [name, c] : table()) std::fprintf(to, "  %-12s %s\n", name.c_str(), c.help);
}

int run(int argc, char** argv) {
  auto& commands = table();
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc < 2 || commands.find(argv[1]) == commands.end()) {
    usage(stderr);
    return 2;
  }
  // Every table is printed whole: a command takes nothing more, and what
  // it would pass over is refused.
  if (argc > 2) {
    std::fprintf(stderr, "kzdump: %s takes no argument, not '%s'\n", argv[1], shown(argv[2]).c_str());
    return 2;
  }
  return commands[argv[1]].run({});
}

}  // namespace

Registrar::Registrar(const char* name, const char* help, Run run) { table()[name] = Command{help, run}; }

}  // namespace kzdump

int main(int argc, char** argv) {
  const int rc = kzdump::run(argc, argv);
  // Output that never arrived is a failure, whatever the command found.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0) {
    std::fprintf(stderr, "kzdump: cannot write the output: %s\n", std::strerror(errno));
    return 2;
  }
  return rc;
}
