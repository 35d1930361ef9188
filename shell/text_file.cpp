#include "shell/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Owns one open descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens path for reading and checks what was opened; -1 when it cannot be
// opened or fails the check.  The open does not block (a FIFO would wait
// for a writer), does not make a terminal the controlling one and is not
// inherited by child processes.
int open_regular(const std::string& path, bool ownedOnly, struct stat& info) {
  // A path with a zero byte would name a different, shorter path.
  if (path.empty() || path.find('\0') != std::string::npos) return -1;
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (ownedOnly) flags |= O_NOFOLLOW;
  int fd;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;

  bool accepted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (accepted && ownedOnly)
    accepted = info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  if (!accepted) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool read_text_file(const std::string& path, std::size_t maxBytes, std::string& text, bool ownedOnly) {
  text.clear();
  struct stat info;
  const Descriptor file(open_regular(path, ownedOnly, info));
  if (file.get() < 0) return false;

  // The size is only a hint: the file may grow or shrink while it is read.
  if (info.st_size > 0) text.reserve(std::min(maxBytes, static_cast<std::size_t>(info.st_size)));
  char buffer[65536];
  while (text.size() < maxBytes) {
    const std::size_t want = std::min(sizeof buffer, maxBytes - text.size());
    const ssize_t got = ::read(file.get(), buffer, want);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // O_NONBLOCK has no effect on a regular file, so this is a real
      // failure: nothing half-read is handed on.
      text.clear();
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}
