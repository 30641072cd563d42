#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "spx_error.h"

namespace spx {

namespace {

std::string Reason() { return std::strerror(errno); }

// Closes on every way out, so a failed read leaks no descriptor.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw InputError("cannot open: " + Reason());
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) throw InputError("cannot read: " + Reason());
  if (S_ISDIR(info.st_mode)) throw InputError("is a directory, not an image file");
  std::vector<std::uint8_t> bytes;
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw InputError("cannot read: " + Reason());
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path target(path);
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  std::string temp = (dir / ("." + target.filename().string() + ".spx-XXXXXX")).string();
  Descriptor file{::mkstemp(temp.data())};
  if (file.fd < 0) throw InputError("cannot write " + path + ": " + Reason());

  // mkstemp makes the file private; the result gets the mode of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::string failure;
  if (::fchmod(file.fd, 0666 & ~mask) != 0) failure = Reason();
  std::size_t written = 0;
  while (failure.empty() && written < bytes.size()) {
    const ssize_t put = ::write(file.fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) failure = Reason();
    else if (put == 0) failure = "no space written";
    else written += static_cast<std::size_t>(put);
  }
  const int closed = ::close(file.fd);
  file.fd = -1;
  if (failure.empty() && closed != 0) failure = Reason();
  if (failure.empty() && ::rename(temp.c_str(), path.c_str()) != 0) failure = Reason();
  if (failure.empty()) return;
  ::unlink(temp.c_str());
  throw InputError("cannot write " + path + ": " + failure);
}

}  // namespace spx
