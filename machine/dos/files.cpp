#include "machine/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "machine/dos/calendar.h"
#include "machine/dos/console.h"
#include "machine/dos/errors.h"
#include "machine/dos/resolve.h"
#include "machine/machine.h"

namespace machine::dos {
namespace {
// Files end at 2 GiB - 1 bytes, as on a FAT16 disk with 32 KiB clusters; a write past that
// writes what fits, as on a full disk.
constexpr uint64_t kLargestFile = 0x7FFFFFFF;

std::optional<uint16_t> freeHandle(ProcessRecord& process) {
  for (uint16_t h = 0; h < process.handles.size(); ++h) {
    if (!process.handles[h]) return h;
  }
  return std::nullopt;
}

OpenFile* handleFile(DosCore& core, uint16_t handle) {
  auto& handles = core.current().handles;
  if (handle >= handles.size() || !handles[handle]) return nullptr;
  return handles[handle].get();
}

Outcome placeHandle(DosCore& core, uint16_t slot, OpenFile file) {
  core.current().handles[slot] = std::make_shared<OpenFile>(std::move(file));
  return {0, slot};
}

OpenFile deviceFile(bool console, uint8_t access) {
  OpenFile file;
  file.device = console ? Device::kConsole : Device::kNull;
  file.access = access;
  return file;
}

uint8_t driveOfPath(const DosCore& core, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    const char c = path[0];
    const char up = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    if (up >= 'A' && up <= 'Z') return uint8_t(up - 'A');
    return 0xFF;
  }
  return core.currentDrive;
}

// A file DOS creates or writes carries the machine's date and time, not the host's, as the
// directory entry would. Files DOS only reads keep the time they came with.
void stampWritten(DosCore& core, OpenFile& file) {
  file.written = true;
  const int64_t when = machineHostTime(core);
  if (when < 0) return;  // a date the host cannot express: the host's own time stays
  const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time_t(when), 0}};
  ::futimens(file.fd.get(), times);
}

int hostAccess(uint8_t access) {
  switch (access) {
    case 0:
      return O_RDONLY;
    case 1:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}
}  // namespace

void openStandardHandles(ProcessRecord& process) {
  process.handles[0] = std::make_shared<OpenFile>(deviceFile(true, 0));
  process.handles[1] = std::make_shared<OpenFile>(deviceFile(true, 1));
  process.handles[2] = std::make_shared<OpenFile>(deviceFile(true, 1));
  process.handles[3] = std::make_shared<OpenFile>(deviceFile(false, 2));
  process.handles[4] = std::make_shared<OpenFile>(deviceFile(false, 1));
}

void closeAllFiles(ProcessRecord& process) {
  for (auto& h : process.handles) h.reset();
}

void announcePath(DosCore& core, std::string_view path, bool write) {
  const uint8_t drive = driveOfPath(core, path);
  if (core.drive(drive) != nullptr) diskActivity(core, drive, write);
}

UniqueFd openHostFile(const HostTree& tree, const HostLocation& location, int flags) {
  if (location.empty()) return {};
  const UniqueFd directory = tree.openDirectory(parentOf(location));
  if (!directory) return {};
  UniqueFd fd(::openat(directory.get(), location.back().c_str(),
                       flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) fd.reset();
  return fd;
}

Outcome createFile(DosCore& core, std::string_view path, uint16_t attributes) {
  announcePath(core, path, true);
  // A volume label or a directory cannot be made by create.
  if (attributes & 0x18) return {error::kAccessDenied};
  const auto slot = freeHandle(core.current());
  if (!slot) return {error::kTooManyOpenFiles};
  const Resolved r = resolveEntry(core, path, error::kPathNotFound);
  if (r.error != 0) return {r.error};
  if (r.device) return placeHandle(core, *slot, deviceFile(r.console, 2));
  if (r.drive->config.readOnly) return {error::kAccessDenied};
  UniqueFd fd;
  if (r.entry) {
    if (r.entry->isDirectory || r.entry->readOnly) return {error::kAccessDenied};
    fd = openHostFile(r.drive->tree, r.entry->location, O_RDWR | O_TRUNC);
  } else {
    const UniqueFd directory = r.drive->tree.openDirectory(r.parent);
    if (!directory) return {error::kPathNotFound};
    // O_EXCL: a host entry DOS cannot see (a link leading out, a pipe) is never written through.
    fd = UniqueFd(::openat(directory.get(), hostSpelling(r.path.name()).c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  }
  if (!fd) return {error::kAccessDenied};
  if (attributes & 0x01) {
    // Read-only takes effect for later opens; this handle may still write, as on DOS.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || ::fchmod(fd.get(), st.st_mode & ~0222) != 0) {
      return {error::kAccessDenied};
    }
  }
  OpenFile file;
  file.fd = std::move(fd);
  file.drive = r.path.drive;
  file.access = 2;
  stampWritten(core, file);
  return placeHandle(core, *slot, std::move(file));
}

Outcome openFile(DosCore& core, std::string_view path, uint8_t mode) {
  announcePath(core, path, false);
  const uint8_t access = mode & 0x07;
  if (access > 2) return {error::kInvalidAccess};
  const auto slot = freeHandle(core.current());
  if (!slot) return {error::kTooManyOpenFiles};
  const Resolved r = resolveEntry(core, path, error::kFileNotFound);
  if (r.error != 0) return {r.error};
  if (r.device) return placeHandle(core, *slot, deviceFile(r.console, access));
  if (!r.entry) return {error::kFileNotFound};
  if (r.entry->isDirectory) return {error::kAccessDenied};
  if (access != 0 && r.entry->readOnly) return {error::kAccessDenied};
  // A write-protected drive is a floppy with its tab set: opening for writing succeeds, and
  // only the writes through the handle fail. The host file is opened for reading only.
  const bool writeProtected = access != 0 && r.drive->config.readOnly;
  UniqueFd fd = openHostFile(r.drive->tree, r.entry->location,
                             writeProtected ? O_RDONLY : hostAccess(access));
  if (!fd) return {error::kAccessDenied};
  OpenFile file;
  file.fd = std::move(fd);
  file.drive = r.path.drive;
  file.access = access;
  file.writeProtected = writeProtected;
  return placeHandle(core, *slot, std::move(file));
}

Outcome closeFile(DosCore& core, uint16_t handle) {
  OpenFile* file = handleFile(core, handle);
  if (file == nullptr) return {error::kInvalidHandle};
  if (file->device == Device::kFile) {
    diskActivity(core, file->drive, file->access != 0);
    file = handleFile(core, handle);
    if (file != nullptr && file->written) stampWritten(core, *file);
  }
  core.current().handles[handle].reset();
  return {};
}

Outcome readFile(DosCore& core, uint16_t handle, FarPtr buffer, uint16_t count) {
  OpenFile* file = handleFile(core, handle);
  if (file == nullptr) return {error::kInvalidHandle};
  if (file->access == 1) return {error::kAccessDenied};
  // The console gives no input through handles: programs read keys through the BIOS.
  if (file->device != Device::kFile) return {0, 0};
  diskActivity(core, file->drive, false);
  file = handleFile(core, handle);  // a disk hook may have run programs' code in between
  if (file == nullptr) return {error::kInvalidHandle};
  std::vector<uint8_t> bytes(count);
  const ssize_t got = ::pread(file->fd.get(), bytes.data(), count, off_t(file->position));
  if (got < 0) return {error::kAccessDenied};
  if (got > 0) core.m.memory().copyIn(buffer, bytes.data(), size_t(got));
  file->position += uint32_t(got);
  return {0, uint32_t(got)};
}

Outcome writeFile(DosCore& core, uint16_t handle, FarPtr buffer, uint16_t count) {
  std::vector<uint8_t> bytes(count);
  if (count > 0) core.m.memory().copyOut(bytes.data(), buffer, count);
  return writeBytes(core, handle, bytes);
}

Outcome writeBytes(DosCore& core, uint16_t handle, std::span<const uint8_t> bytes) {
  const uint16_t count = uint16_t(std::min<size_t>(bytes.size(), 0xFFFF));
  OpenFile* file = handleFile(core, handle);
  if (file == nullptr) return {error::kInvalidHandle};
  if (file->access == 0) return {error::kAccessDenied};
  if (file->device == Device::kNull) return {0, count};
  if (file->device == Device::kConsole) {
    writeToConsole(core.m, bytes);
    return {0, count};
  }
  diskActivity(core, file->drive, true);
  file = handleFile(core, handle);
  if (file == nullptr) return {error::kInvalidHandle};
  if (file->writeProtected) return {error::kAccessDenied};
  if (count == 0) {
    // Writing nothing sets the file's length to the current position.
    if (file->position > kLargestFile) return {0, 0};
    if (::ftruncate(file->fd.get(), off_t(file->position)) != 0) return {error::kAccessDenied};
    stampWritten(core, *file);
    return {0, 0};
  }
  const uint64_t room = file->position >= kLargestFile ? 0 : kLargestFile - file->position;
  const size_t n = size_t(std::min<uint64_t>(count, room));
  const ssize_t put = n == 0 ? 0 : ::pwrite(file->fd.get(), bytes.data(), n, off_t(file->position));
  if (put < 0) return {0, 0};  // a full host disk: nothing written, as on a full DOS disk
  if (put > 0) stampWritten(core, *file);
  file->position += uint32_t(put);
  return {0, uint32_t(put)};
}

Outcome duplicateHandle(DosCore& core, uint16_t handle) {
  auto& handles = core.current().handles;
  if (handleFile(core, handle) == nullptr) return {error::kInvalidHandle};
  const auto slot = freeHandle(core.current());
  if (!slot) return {error::kTooManyOpenFiles};
  handles[*slot] = handles[handle];
  return {0, *slot};
}

Outcome forceDuplicate(DosCore& core, uint16_t handle, uint16_t target) {
  auto& handles = core.current().handles;
  if (handleFile(core, handle) == nullptr || target >= handles.size()) {
    return {error::kInvalidHandle};
  }
  handles[target] = handles[handle];
  return {0, target};
}

bool isConsoleHandle(DosCore& core, uint16_t handle) {
  const OpenFile* file = handleFile(core, handle);
  return file != nullptr && file->device == Device::kConsole;
}

Outcome deviceInformation(DosCore& core, uint16_t handle) {
  const OpenFile* file = handleFile(core, handle);
  if (file == nullptr) return {error::kInvalidHandle};
  switch (file->device) {
    case Device::kConsole:
      return {0, 0x80D3};  // a device, not at its end, special, console output and input
    case Device::kNull:
      return {0, 0x8084};
    default:
      return {0, uint32_t((file->written ? 0 : 0x40) | (file->drive & 0x3F))};
  }
}

Outcome seekFile(DosCore& core, uint16_t handle, uint8_t origin, uint32_t offset) {
  OpenFile* file = handleFile(core, handle);
  if (file == nullptr) return {error::kInvalidHandle};
  if (origin > 2) return {error::kInvalidFunction};
  if (file->device != Device::kFile) return {0, 0};
  diskActivity(core, file->drive, false);
  file = handleFile(core, handle);
  if (file == nullptr) return {error::kInvalidHandle};
  uint32_t base = 0;
  if (origin == 1) base = file->position;
  if (origin == 2) {
    struct stat st {};
    if (::fstat(file->fd.get(), &st) != 0) return {error::kAccessDenied};
    base = uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFFFFu));
  }
  // The new position is the low 32 bits of the sum, as DOS computes it: a seek before the
  // start gives a position far beyond the end, where reads find nothing.
  file->position = uint32_t(base + offset);
  return {0, file->position};
}

}  // namespace machine::dos
