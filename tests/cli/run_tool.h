// Running the build's programs as a shell would, for the driver's tests.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cli {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs a shell command line; stdout and stderr are kept apart.
inline Outcome run_command(const std::string& commandLine) {
  const std::string errFile = std::string(KZ_BINARY_DIR) + "/cli-test-" + std::to_string(::getpid()) + ".err";
  const std::string command = commandLine + " 2>" + errFile;
  Outcome r{-1, "", ""};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (FILE* e = std::fopen(errFile.c_str(), "r")) {
    while ((n = fread(buffer, 1, sizeof buffer, e)) > 0) r.err.append(buffer, n);
    std::fclose(e);
  }
  std::remove(errFile.c_str());
  return r;
}

// Runs a program of the build's bin/ folder with the arguments given.
inline Outcome run_tool(const std::string& tool, const std::string& args) {
  return run_command(std::string(KZ_BINARY_DIR) + "/bin/" + tool + " " + args);
}

inline Outcome run_kolv(const std::string& args) { return run_tool("kolv", args); }

// The lines of a text, without their line ends.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The values of a variable listing (position, name, value, ... a line, as
// `kolv vars`, `init` and `solve` print it) by their names.
inline std::map<std::string, double> listing(const std::string& text) {
  std::map<std::string, double> values;
  for (const auto& line : split_lines(text)) {
    std::istringstream in(line);
    std::string pos, name, value;
    std::getline(in, pos, '\t');
    std::getline(in, name, '\t');
    std::getline(in, value, '\t');
    values[name] = std::stod(value);
  }
  return values;
}

inline int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace cli

using cli::lines;
using cli::listing;
using cli::Outcome;
using cli::run_command;
using cli::run_kolv;
using cli::run_tool;
using cli::split_lines;
