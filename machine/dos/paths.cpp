/*
 * Turns a path string into a drive and a list of components counted from the root, and back into
 * text. Parsing picks the drive, starts from the root or that drive's current directory, then
 * applies the parts one by one. It works on text alone, so a parsed path need not exist.
 */
#include "machine/dos/paths.h"

#include "machine/dos/errors.h"

namespace machine::dos {
namespace {
bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Empty parts are kept because parsePath gives them meaning: "SUB\" yields "SUB" and "".
std::vector<std::string_view> splitComponents(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isSeparator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}
}  // namespace

ParsedPath parsePath(std::string_view text, const PathRequest& request) {
  ParsedPath result;
  DosPath& path = result.path;
  path.drive = request.currentDrive;
  // Leaves room for the NUL, so 127 characters is the longest path.
  if (text.size() >= kMaxPathBytes) return {path, error::kPathNotFound};
  if (text.size() >= 2 && text[1] == ':') {
    const char letter = text[0];
    const char up = (letter >= 'a' && letter <= 'z') ? char(letter - 32) : letter;
    if (up < 'A' || up > 'Z') return {path, error::kPathNotFound};
    path.drive = uint8_t(up - 'A');
    text.remove_prefix(2);
  }
  if ((request.drivesPresent & (1u << path.drive)) == 0) {
    return {path, error::kPathNotFound};
  }
  const bool absolute = !text.empty() && isSeparator(text.front());
  if (absolute) {
    text.remove_prefix(1);
  } else if (request.currentDirectories) {
    // Uses the current directory of the drive named in the path, so "D:X" starts from that of D:.
    path.components = (*request.currentDirectories)[path.drive];
  }
  if (text.empty()) {
    path.endsAtDirectory = true;
    return result;
  }
  const std::vector<std::string_view> parts = splitComponents(text);
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string_view part = parts[i];
    if (part.empty()) {
      // "SUB\" names the directory itself; "A\\B" is no path at all.
      if (last) {
        path.endsAtDirectory = true;
        break;
      }
      return {path, error::kPathNotFound};
    }
    if (part == "." || part == "..") {
      // At the root there is nothing to remove and ".." has no effect.
      if (part == ".." && !path.components.empty()) path.components.pop_back();
      if (last) path.endsAtDirectory = true;
      continue;
    }
    // Wildcards are accepted only in the last component; in a directory name they give "path not
    // found".
    const auto name = parseComponent(part, last && request.pattern);
    if (!name) return {path, last ? request.badNameError : error::kPathNotFound};
    if (!last && isDeviceName(*name)) return {path, error::kPathNotFound};
    path.components.push_back(*name);
  }
  // A final file name does not count towards the directory limit. The subtraction cannot go below
  // zero: without endsAtDirectory, the last part has just been added.
  const size_t directoryParts =
      path.endsAtDirectory ? path.components.size() : path.components.size() - 1;
  const std::vector<FcbName> directory(path.components.begin(),
                                       path.components.begin() + long(directoryParts));
  if (joinComponents(directory).size() > kMaxDirectoryChars) {
    return {path, error::kPathNotFound};
  }
  return result;
}

std::string joinComponents(const std::vector<FcbName>& components) {
  std::string text;
  for (const FcbName& c : components) {
    if (!text.empty()) text += '\\';
    text += displayName(c);
  }
  return text;
}

// The root has no components and comes out as "C:\".
std::string fullPathText(const DosPath& path) {
  return std::string{char('A' + path.drive), ':', '\\'} + joinComponents(path.components);
}

}  // namespace machine::dos
