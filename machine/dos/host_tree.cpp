#include "machine/dos/host_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace machine::dos {
namespace {
constexpr uint64_t kLargestSize = 0xFFFFFFFFu;

// Host names spelt exactly as DOS shows them come first, so "README.TXT" wins over "readme.txt".
bool spelledAsShown(const std::string& hostName, const FcbName& name) {
  return hostName == displayName(name);
}
}  // namespace

// O_PATH: a directory that may be searched but not read (no read permission) is still walked
// through, so the files in it can be reached by name. O_NOFOLLOW with O_DIRECTORY refuses a
// link as before.
UniqueFd HostTree::openDirectory(const HostLocation& location) const {
  UniqueFd fd(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (const std::string& name : location) {
    if (!fd) break;
    fd = UniqueFd(::openat(fd.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return fd;
}

std::optional<std::vector<HostTree::Candidate>> HostTree::candidates(int directoryFd) const {
  const int listFd = ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return std::nullopt;
  }
  std::vector<Candidate> found;
  while (const dirent* e = ::readdir(dir)) {
    if (auto name = dosNameOfHostEntry(e->d_name)) found.push_back({*name, e->d_name});
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.name != b.name) return a.name < b.name;
    const bool aShown = spelledAsShown(a.hostName, a.name);
    const bool bShown = spelledAsShown(b.hostName, b.name);
    if (aShown != bShown) return aShown;
    return a.hostName < b.hostName;
  });
  return found;
}

std::optional<HostEntry> HostTree::describe(int directoryFd, const HostLocation& directory,
                                            const Candidate& candidate) const {
  struct stat st {};
  if (::fstatat(directoryFd, candidate.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  HostEntry entry;
  entry.name = candidate.name;
  entry.directory = directory;
  entry.hostName = candidate.hostName;
  entry.location = directory;
  entry.location.push_back(candidate.hostName);
  if (S_ISLNK(st.st_mode)) {
    // A link is followed only when its target lies inside the drive's directory.
    std::error_code ec;
    const std::filesystem::path viaFd =
        "/proc/self/fd/" + std::to_string(directoryFd) + "/" + candidate.hostName;
    const std::filesystem::path target = std::filesystem::canonical(viaFd, ec);
    if (ec) return std::nullopt;
    const std::filesystem::path root = std::filesystem::canonical(root_, ec);
    if (ec) return std::nullopt;
    const std::filesystem::path relative = target.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    entry.location.clear();
    for (const auto& part : relative) {
      if (part != ".") entry.location.push_back(part.string());
    }
    if (::stat(target.c_str(), &st) != 0) return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    entry.isDirectory = true;
  } else if (!S_ISREG(st.st_mode)) {
    return std::nullopt;  // devices, pipes and sockets would block or misbehave
  }
  entry.size = uint32_t(std::min<uint64_t>(uint64_t(st.st_size), kLargestSize));
  entry.modified = st.st_mtime;
  entry.readOnly = (st.st_mode & 0222) == 0;
  return entry;
}

std::vector<HostEntry> HostTree::list(const HostLocation& directory) const {
  std::vector<HostEntry> entries;
  const UniqueFd fd = openDirectory(directory);
  if (!fd) return entries;
  const auto found = candidates(fd.get());
  if (!found) return entries;  // not readable: nothing to show, though names may be opened
  for (const Candidate& c : *found) {
    if (!entries.empty() && entries.back().name == c.name) continue;
    if (auto e = describe(fd.get(), directory, c)) entries.push_back(std::move(*e));
  }
  return entries;
}

std::optional<HostEntry> HostTree::find(const HostLocation& directory, const FcbName& name) const {
  const UniqueFd fd = openDirectory(directory);
  if (!fd) return std::nullopt;
  auto found = candidates(fd.get());
  if (!found) {
    // A directory that cannot be read cannot be searched for other spellings: the name as
    // DOS shows it and in lower case are tried, as a host user would type them.
    const std::string shown = displayName(name);
    std::string lower = shown;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    found.emplace();
    found->push_back({name, shown});
    if (lower != shown) found->push_back({name, lower});
  }
  for (const Candidate& c : *found) {
    if (c.name != name) continue;
    if (auto e = describe(fd.get(), directory, c)) return e;
  }
  return std::nullopt;
}

std::optional<HostLocation> HostTree::resolveDirectory(
    const std::vector<FcbName>& components) const {
  HostLocation location;
  for (const FcbName& component : components) {
    const auto entry = find(location, component);
    if (!entry || !entry->isDirectory) return std::nullopt;
    location = entry->location;
  }
  // The walk itself proves that the directory can be opened without following a link.
  if (!openDirectory(location)) return std::nullopt;
  return location;
}

}  // namespace machine::dos
