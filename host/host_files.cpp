#include "host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace host {
namespace {
namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& file, int error) {
  throw HostOutputError("cannot write " + file.string() + ": " + std::strerror(error));
}

// All of `bytes` to `fd`; the errno of the first failure, else 0.
int writeAll(int fd, std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t done = ::write(fd, p, left);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) return EIO;
    p += done;
    left -= size_t(done);
  }
  return 0;
}

// The file a name stands for: through a link, the file it leads to (or would create).
fs::path replacedFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_symlink(file, ec)) return file;
  const fs::path target = fs::weakly_canonical(file, ec);
  return ec ? file : target;
}

void syncDirectory(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is made; this only hurries it to the disk
  ::close(fd);
}
}  // namespace

TemporaryFile createTemporaryBeside(const fs::path& file) {
  TemporaryFile t;
  // A stream (/dev/stdout, a pipe, a terminal) has nothing to replace: it is written as it is.
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    t.target = file;
    t.fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (t.fd < 0) fail(file, errno);
    t.direct = true;
    return t;
  }
  t.target = replacedFile(file);
  const fs::path directory = t.target.has_parent_path() ? t.target.parent_path() : fs::path(".");
  // A hidden name of our own beside the target, on the same file system so that the rename
  // is atomic. 0666 and the umask give the permissions of a new file.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; t.fd < 0; ++attempt) {
    std::string hidden = ".";  // appended, not "." + ...: GCC 12 at -O3 warns falsely there
    hidden += t.target.filename().string();
    hidden += ".vornapc-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    t.temporary = directory / hidden;
    t.fd = ::open(t.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (t.fd < 0 && (errno != EEXIST || attempt == 100)) fail(file, errno);
  }
  // A file replaced keeps its permissions (one kept private stays so).
  if (::stat(t.target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(t.fd, st.st_mode & 07777);
  return t;
}

void replaceWithTemporary(TemporaryFile& t) {
  if (t.direct) {
    if (t.fd >= 0 && ::close(t.fd) != 0) {
      t.fd = -1;
      fail(t.target, errno);
    }
    t.fd = -1;
    return;
  }
  int error = 0;
  if (t.fd >= 0) {
    while (::fsync(t.fd) != 0 && error == 0) {
      if (errno != EINTR) error = errno;
    }
    if (::close(t.fd) != 0 && error == 0) error = errno;
    t.fd = -1;
  }
  if (error == 0 && ::rename(t.temporary.c_str(), t.target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(t.temporary.c_str());
    fail(t.target, error);
  }
  syncDirectory(t.target.has_parent_path() ? t.target.parent_path() : fs::path("."));
}

void discardTemporary(TemporaryFile& t) {
  if (t.fd >= 0) ::close(t.fd);
  t.fd = -1;
  if (!t.direct) ::unlink(t.temporary.c_str());
}

void writeHostFile(const fs::path& file, std::span<const uint8_t> bytes) {
  TemporaryFile t = createTemporaryBeside(file);
  if (const int error = writeAll(t.fd, bytes)) {
    discardTemporary(t);
    fail(file, error);
  }
  replaceWithTemporary(t);
}

void writeHostFile(const fs::path& file, std::string_view text) {
  writeHostFile(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int createHostFile(const fs::path& file, std::string_view text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = writeAll(fd, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  while (error == 0 && ::fsync(fd) != 0) {
    if (errno != EINTR) error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

std::vector<uint8_t> readHostFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string() + ": " + std::strerror(errno));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace host
