// The search for the configuration file and the reading of its text: the
// folders in order, and for each entry of the file's name that cannot be
// read, what kind of entry it is and why it does not count.
#include "reactor/config_search.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/text_file.h"

bool read_reactor_config_text(const std::string& path, bool ownedOnly, std::string& text,
                              std::vector<std::string>* notes) {
  // One byte more than is read tells a longer file.
  if (!read_text_file(path, kMaxConfigFileBytes + 1, text, ownedOnly)) return false;
  if (text.size() > kMaxConfigFileBytes) {
    text.resize(kMaxConfigFileBytes);
    if (notes) notes->push_back("longer than 1 MiB: the rest was not read");
  }
  return true;
}

std::string reactor_config_path(const std::string& folder) {
  if (folder.empty()) return std::string();
  std::string path = folder;
  if (path.back() != '/') path.push_back('/');
  return path + kReactorConfigFile;
}

namespace {

// What kind of entry a mode shows, "" for a regular file.
const char* entry_kind(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string config_entry_problem(const std::string& path, bool ownedOnly) {
  if (path.empty()) return std::string();
  if (path.find('\0') != std::string::npos) return "a path with a zero byte";
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    return std::string("cannot be looked at: ") + std::strerror(errno);
  }
  if (S_ISLNK(info.st_mode)) {
    if (ownedOnly) return "a symbolic link, and in this folder only the user's own file itself counts";
    struct stat target;
    if (::stat(path.c_str(), &target) != 0)
      return errno == ENOENT ? std::string("a symbolic link to nothing")
                             : std::string("a symbolic link that cannot be followed: ") + std::strerror(errno);
    const std::string kind = entry_kind(target.st_mode);
    if (!kind.empty()) return "a symbolic link to " + kind;
    info = target;
  }
  const std::string kind = entry_kind(info.st_mode);
  if (!kind.empty()) return kind;
  if (ownedOnly && info.st_uid != ::geteuid()) return "owned by another user";
  if (ownedOnly && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by others than its owner";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::string("cannot be opened: ") + std::strerror(errno);
  ::close(fd);
  return "could not be read";
}

std::string shown_path(const std::string& path) {
  std::string out;
  for (const char ch : path) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

ConfigSearch search_reactor_config(const std::vector<ConfigFolder>& folders) {
  ConfigSearch found;
  std::vector<std::string> tried;
  for (const ConfigFolder& folder : folders) {
    const std::string path = reactor_config_path(folder.path);
    // With the model folder at its default "." the working folder's file
    // would be tried, and passed over, twice.
    if (path.empty() || std::find(tried.begin(), tried.end(), path) != tried.end()) continue;
    tried.push_back(path);
    if (read_reactor_config_text(path, folder.ownedOnly, found.text, &found.notes)) {
      found.path = path;
      found.role = folder.role;
      return found;
    }
    const std::string problem = config_entry_problem(path, folder.ownedOnly);
    if (!problem.empty()) found.passedOver.push_back(shown_path(path) + " (" + problem + ")");
  }
  found.text.clear();
  return found;
}
