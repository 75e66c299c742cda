#pragma once
// The host directory behind a drive. Every access walks down from the drive's directory one
// name at a time without following links, so no DOS path can reach a host file outside it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/names.h"
#include "machine/dos/unique_fd.h"

namespace machine::dos {

// Host names from the drive's directory down; never ".", ".." or a link.
using HostLocation = std::vector<std::string>;

struct HostEntry {
  FcbName name;            // the DOS name it shows
  HostLocation directory;  // the directory that holds the entry
  std::string hostName;    // the entry's own name there
  HostLocation location;   // where its data is: the entry, or the target of a link to a
                           // place inside the drive
  bool isDirectory = false;
  uint32_t size = 0;      // cut to 4 GiB - 1
  int64_t modified = 0;   // host time, seconds since 1970
  bool readOnly = false;  // no write permission bit on the host
};

class HostTree {
 public:
  explicit HostTree(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }

  // The directory at `location`, opened as a path to work in (an invalid fd when it is not
  // there): good for the *at calls and fstat, not for reading its entries.
  UniqueFd openDirectory(const HostLocation& location) const;
  // The visible entries of a directory, sorted by DOS name; one entry for each DOS name.
  // Entries that are not 8.3 names, that are neither files nor directories, or links leading
  // out of the drive (or nowhere) are not visible.
  std::vector<HostEntry> list(const HostLocation& directory) const;
  std::optional<HostEntry> find(const HostLocation& directory, const FcbName& name) const;
  // The host location of a DOS directory given by its components from the root.
  std::optional<HostLocation> resolveDirectory(const std::vector<FcbName>& components) const;

 private:
  struct Candidate {
    FcbName name;
    std::string hostName;
  };
  // The 8.3 names of a directory; nothing when it cannot be read.
  std::optional<std::vector<Candidate>> candidates(int directoryFd) const;
  std::optional<HostEntry> describe(int directoryFd, const HostLocation& directory,
                                    const Candidate& candidate) const;

  std::filesystem::path root_;
};

// Splits a location into its directory and last name (location must not be empty).
inline HostLocation parentOf(const HostLocation& location) {
  return {location.begin(), location.end() - 1};
}

}  // namespace machine::dos
