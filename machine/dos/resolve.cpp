/*
 * Carries a parsed DOS path on to the host, either to the directory and entry of its last
 * component or to a directory as a whole. Both functions stop at the first error, so later fields
 * of the result are filled only when error is 0.
 */
#include "machine/dos/resolve.h"

#include "machine/dos/errors.h"

namespace machine::dos {

Resolved resolveEntry(DosCore& core, std::string_view text, uint16_t badNameError, bool pattern) {
  Resolved r;
  ParsedPath parsed = parsePath(text, core.pathRequest(pattern, badNameError));
  r.path = std::move(parsed.path);
  if (parsed.error != 0) {
    r.error = parsed.error;
    return r;
  }
  r.drive = core.drive(r.path.drive);
  if (r.path.endsAtDirectory || r.path.components.empty()) {
    r.error = badNameError;
    return r;
  }
  const auto parent = r.drive->tree.resolveDirectory(r.path.parent());
  if (!parent) {
    r.error = error::kPathNotFound;
    return r;
  }
  r.parent = *parent;
  // Tested after the parent has been resolved, so a device name in a missing directory still gives
  // "path not found".
  if (isDeviceName(r.path.name())) {
    r.device = true;
    r.console = isConsoleName(r.path.name());
    return r;
  }
  // A pattern names no single entry, so entry stays empty and the caller has parent to search.
  if (!hasWildcards(r.path.name())) r.entry = r.drive->tree.find(r.parent, r.path.name());
  return r;
}

ResolvedDirectory resolveDirectoryPath(DosCore& core, std::string_view text) {
  ResolvedDirectory r;
  ParsedPath parsed = parsePath(text, core.pathRequest(false, error::kPathNotFound));
  r.path = std::move(parsed.path);
  if (parsed.error != 0) {
    r.error = parsed.error;
    return r;
  }
  r.drive = core.drive(r.path.drive);
  if (!r.path.endsAtDirectory && !r.path.components.empty() && isDeviceName(r.path.name())) {
    r.error = error::kPathNotFound;
    return r;
  }
  // parsePath leaves a final name out of its length check. Here that name is a directory too, so
  // the whole path is measured.
  if (joinComponents(r.path.components).size() > kMaxDirectoryChars) {
    r.error = error::kPathNotFound;
    return r;
  }
  const auto location = r.drive->tree.resolveDirectory(r.path.components);
  if (!location) {
    r.error = error::kPathNotFound;
    return r;
  }
  r.location = *location;
  return r;
}

}  // namespace machine::dos
