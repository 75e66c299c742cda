/*
 * Carries out the DOS directory, delete, rename and attribute functions on host files. Each path
 * operation announces its path, resolves it to a drive and host location, applies DOS's own
 * refusals and only then touches the host, working relative to an opened directory descriptor.
 * Host failures are folded into a few DOS error codes, mostly access denied. The current
 * directories in DosCore tie the functions together: changeDirectory sets them, while removing or
 * renaming a directory is refused if it would leave one dangling.
 */
#include "machine/dos/directories.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "machine/dos/errors.h"
#include "machine/dos/resolve.h"

namespace machine::dos {
namespace {
// The new name is never put over an existing host entry: renameat2's RENAME_NOREPLACE where
// the C library has it. A C library without it (the web page's in-memory files, which nothing
// but this machine changes) gets the same from a look before the rename.
int renameNoReplace(int oldDirectory, const char* oldName, int newDirectory, const char* newName) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(oldDirectory, oldName, newDirectory, newName, RENAME_NOREPLACE);
#else
  struct stat st {};
  // Without following links, a symbolic link that leads nowhere still counts as an existing name.
  if (::fstatat(newDirectory, newName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(oldDirectory, oldName, newDirectory, newName);
#endif
}

// Equal paths count as a prefix too, and an empty prefix (the root) matches every path. The size
// test comes first because std::equal would otherwise read past the end of a shorter path.
bool isPrefixOf(const std::vector<FcbName>& prefix, const std::vector<FcbName>& path) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}
}  // namespace

// A directory gives 0x10 whatever its permissions; a file gives 0x20, or 0x21 when it is
// read-only.
uint8_t attributesOf(const HostEntry& entry) {
  if (entry.isDirectory) return attribute::kDirectory;
  return uint8_t(attribute::kArchive | (entry.readOnly ? attribute::kReadOnly : 0));
}

uint16_t makeDirectory(DosCore& core, std::string_view path) {
  announcePath(core, path, true);
  const Resolved r = resolveEntry(core, path, error::kPathNotFound);
  if (r.error != 0) return r.error;
  if (r.device) return error::kAccessDenied;
  // Here an entry that resolves is the failure: the name is already taken, by a file or by a
  // directory.
  if (r.drive->config.readOnly || r.entry) return error::kAccessDenied;
  // The limit applies to the whole joined path from the root, not just to the new name, since
  // currentDirectory later hands out that same text.
  if (joinComponents(r.path.components).size() > kMaxDirectoryChars) return error::kPathNotFound;
  const UniqueFd directory = r.drive->tree.openDirectory(r.parent);
  if (!directory) return error::kPathNotFound;
  if (::mkdirat(directory.get(), hostSpelling(r.path.name()).c_str(), 0777) != 0) {
    return error::kAccessDenied;
  }
  return 0;
}

uint16_t removeDirectory(DosCore& core, std::string_view path) {
  announcePath(core, path, true);
  const ResolvedDirectory d = resolveDirectoryPath(core, path);
  if (d.error != 0) return d.error;
  if (d.path.components.empty()) return error::kAccessDenied;  // the root stays
  // With \A\B current on this drive, neither \A\B nor \A can be removed. The root was turned away
  // above; as an empty prefix it would match here and give a different error.
  if (isPrefixOf(d.path.components, core.currentDirectories[d.path.drive])) {
    return error::kRemoveCurrentDirectory;
  }
  if (d.drive->config.readOnly) return error::kAccessDenied;
  const std::vector<FcbName> parent = d.path.parent();
  const auto parentLocation = d.drive->tree.resolveDirectory(parent);
  if (!parentLocation) return error::kPathNotFound;
  const auto entry = d.drive->tree.find(*parentLocation, d.path.name());
  if (!entry) return error::kPathNotFound;
  // The removal is done by name from the containing directory, so that one is opened, not the
  // directory being removed.
  const UniqueFd directory = d.drive->tree.openDirectory(entry->directory);
  // A directory that still holds host entries DOS cannot see is not empty either.
  if (!directory || ::unlinkat(directory.get(), entry->hostName.c_str(), AT_REMOVEDIR) != 0) {
    return error::kAccessDenied;
  }
  return 0;
}

uint16_t changeDirectory(DosCore& core, std::string_view path) {
  announcePath(core, path, false);
  const ResolvedDirectory d = resolveDirectoryPath(core, path);
  if (d.error != 0) return d.error;
  // Sets the directory of the drive named in the path and leaves the current drive alone, so a CD
  // to D:\X while on C: stays on C:. After an error the old directory is kept.
  core.currentDirectories[d.path.drive] = d.path.components;
  return 0;
}

Outcome currentDirectory(DosCore& core, uint8_t drive, std::string& text) {
  // Drive 3 gives index 2, C:. Large numbers need no check here, because core.drive() returns null
  // from index 26 up, before the array below is indexed.
  const uint8_t index = drive == 0 ? core.currentDrive : uint8_t(drive - 1);
  if (core.drive(index) == nullptr) return {error::kInvalidDrive};
  text = joinComponents(core.currentDirectories[index]);
  return {};
}

uint16_t deleteFile(DosCore& core, std::string_view path) {
  announcePath(core, path, true);
  const Resolved r = resolveEntry(core, path, error::kFileNotFound);
  if (r.error != 0) return r.error;
  if (r.device) return error::kAccessDenied;
  if (!r.entry) return error::kFileNotFound;
  // The read-only test has to be made here: the host's unlink looks at the permissions of the
  // directory, not of the file, and would remove it.
  if (r.entry->isDirectory || r.entry->readOnly || r.drive->config.readOnly) {
    return error::kAccessDenied;
  }
  const UniqueFd directory = r.drive->tree.openDirectory(r.entry->directory);
  if (!directory || ::unlinkat(directory.get(), r.entry->hostName.c_str(), 0) != 0) {
    return error::kAccessDenied;
  }
  return 0;
}

// Both paths are resolved before anything is compared, so an error in the source path is reported
// ahead of one in the target. A file may move to another directory of the same drive, and a
// read-only file may be renamed.
uint16_t renameFile(DosCore& core, std::string_view from, std::string_view to) {
  announcePath(core, from, true);
  const Resolved source = resolveEntry(core, from, error::kFileNotFound);
  if (source.error != 0) return source.error;
  const Resolved target = resolveEntry(core, to, error::kPathNotFound);
  if (target.error != 0) return target.error;
  if (source.path.drive != target.path.drive) return error::kNotSameDevice;
  if (source.device || target.device) return error::kAccessDenied;
  if (!source.entry) return error::kFileNotFound;
  // An existing target is refused even when it is the source itself. Testing the source drive's
  // write protection is enough, as both paths are on the same drive by now.
  if (target.entry || source.drive->config.readOnly) return error::kAccessDenied;
  // A directory keeps its place: it may get a new name but not move elsewhere, and not while
  // it holds a drive's current directory, which would then lead nowhere.
  if (source.entry->isDirectory &&
      (source.path.parent() != target.path.parent() ||
       isPrefixOf(source.path.components, core.currentDirectories[source.path.drive]))) {
    return error::kAccessDenied;
  }
  const UniqueFd oldDirectory = source.drive->tree.openDirectory(source.entry->directory);
  const UniqueFd newDirectory = target.drive->tree.openDirectory(target.parent);
  if (!oldDirectory || !newDirectory) return error::kPathNotFound;
  if (renameNoReplace(oldDirectory.get(), source.entry->hostName.c_str(), newDirectory.get(),
                      hostSpelling(target.path.name()).c_str()) != 0) {
    return error::kAccessDenied;
  }
  return 0;
}

Outcome getAttributes(DosCore& core, std::string_view path) {
  announcePath(core, path, false);
  const Resolved r = resolveEntry(core, path, error::kFileNotFound);
  if (r.error != 0) return {r.error};
  // A device name has no attributes to report and is answered like a missing file.
  if (r.device || !r.entry) return {error::kFileNotFound};
  return {0, attributesOf(*r.entry)};
}

uint16_t setAttributes(DosCore& core, std::string_view path, uint16_t attributes) {
  announcePath(core, path, true);
  const Resolved r = resolveEntry(core, path, error::kFileNotFound);
  if (r.error != 0) return r.error;
  if (r.device || !r.entry) return error::kFileNotFound;
  // These two bits describe what an entry is, so they cannot be set on a file; the call fails as a
  // whole instead of dropping them.
  if (attributes & (attribute::kVolume | attribute::kDirectory)) return error::kAccessDenied;
  if (r.drive->config.readOnly) return error::kAccessDenied;
  if (r.entry->isDirectory) return error::kAccessDenied;
  // Only read-only has a host form (no write permission bits); hidden, system and archive
  // are accepted and not kept.
  const UniqueFd fd = openHostFile(r.drive->tree, r.entry->location, O_RDONLY);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return error::kAccessDenied;
  // Setting read-only takes write permission from everyone, 0644 to 0444; clearing it gives write
  // back to the owner alone, 0444 to 0644.
  const mode_t mode =
      (attributes & attribute::kReadOnly) ? (st.st_mode & ~0222) : (st.st_mode | 0200);
  // st_mode also holds the file type; the mask leaves just the permission bits that fchmod takes.
  if (::fchmod(fd.get(), mode & 07777) != 0) return error::kAccessDenied;
  return 0;
}

}  // namespace machine::dos
