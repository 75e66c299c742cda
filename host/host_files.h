#pragma once
// Whole host files in and out, for the files scripts write.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A file vornapc was asked to write could not be written (a full disk, a file-size limit, no
// permission). Its message names the file and the reason.
struct HostOutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Replaces `file` as a whole: the bytes go to a new file beside it, reach the disk, and only
// then take its name, so a full disk or a signal leaves the old file (or none) and never a
// short one. A link is written through: the file it names is replaced. A stream (a pipe, a
// terminal, /dev/stdout) is written as it is. Throws HostOutputError.
void writeHostFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);
void writeHostFile(const std::filesystem::path& file, std::string_view text);
// Throws std::runtime_error naming the file and the reason.
std::vector<uint8_t> readHostFile(const std::filesystem::path& file);

// The pieces of writeHostFile, for a file written bit by bit (a recording): a new file
// beside `file` to write into, opened for writing, and the last step, which puts it in place
// of `file` once its bytes reached the disk. Both throw HostOutputError naming `file`.
struct TemporaryFile {
  std::filesystem::path target;     // the file it is to replace
  std::filesystem::path temporary;  // where it is written meanwhile
  int fd = -1;
  bool direct = false;  // the target is a stream (a pipe, a terminal), written as it is
};
TemporaryFile createTemporaryBeside(const std::filesystem::path& file);
// Syncs and closes `t.fd` (unless already closed, -1), then renames; on failure the
// temporary file is removed and the old one stays.
void replaceWithTemporary(TemporaryFile& t);
// Gives up: closes and removes the temporary file.
void discardTemporary(TemporaryFile& t);

// Creates `file`, which must not exist, with `text` in it on the disk, to be renamed into
// place later with the directory the caller builds beside the one it makes. Returns 0, or the
// errno of what failed.
int createHostFile(const std::filesystem::path& file, std::string_view text);

}  // namespace host
