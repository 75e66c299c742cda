/*
 * Serves the DOS directory search from a host directory tree. findFirst resolves the pattern,
 * collects the matches at once into a Search kept in core.searches, and writes the first one to
 * the current disk transfer area. findNext takes the search id and position back from that area,
 * so guest memory holds the place in the listing while the listing itself stays here. A program
 * must therefore leave those fields intact between calls.
 */
#include "machine/dos/find.h"

#include <sys/stat.h>

#include <ctime>

#include "machine/dos/directories.h"
#include "machine/dos/errors.h"
#include "machine/dos/files.h"
#include "machine/dos/resolve.h"
#include "machine/machine.h"

namespace machine::dos {
namespace {
// Only a findNext that runs off the end erases its search, so abandoned ones would pile up without
// this limit. A 33rd search pushes out the oldest, whose next findNext then reports no more files.
constexpr size_t kSearchesKept = 32;

bool wanted(const HostEntry& entry, const FcbName& pattern, uint16_t attributes) {
  if (!matches(pattern, entry.name)) return false;
  // Files are always found; directories only when asked for. There are no volume labels,
  // hidden or system files to find.
  return !entry.isDirectory || (attributes & attribute::kDirectory);
}

// `next` counts from 1 and must not exceed the number of entries: it names the entry to write, and
// as stored it is also the zero-based index of the one after it.
void writeEntry(DosCore& core, const Search& search, uint16_t next) {
  Memory& mem = core.m.memory();
  const FarPtr at = core.current().dta;
  const HostEntry& e = search.entries[next - 1];
  mem.write16(at.plus(dta::kNextEntry), next);
  mem.write16(at.plus(dta::kSearchId), search.id);
  mem.write8(at.plus(dta::kAttributes), attributesOf(e));
  const DosStamp stamp = dosStamp(e.modified);
  mem.write16(at.plus(dta::kTime), stamp.time);
  mem.write16(at.plus(dta::kDate), stamp.date);
  mem.write32(at.plus(dta::kSize), e.isDirectory ? 0 : e.size);
  const std::string name = displayName(e.name);
  // Eight characters, a dot, three more and a NUL make 13 bytes. Zeroing the rest keeps the tail
  // of a longer previous name from showing.
  for (uint16_t i = 0; i < 13; ++i) {
    mem.write8(at.plus(uint16_t(dta::kName + i)), i < name.size() ? uint8_t(name[i]) : 0);
  }
}

HostEntry dotDirectory(const FcbName& name, int64_t modified) {
  HostEntry e;
  e.name = name;
  e.isDirectory = true;
  e.modified = modified;
  return e;
}

// A failure gives 0, which dosStamp turns into 1 January 1980.
int64_t directoryModified(const HostTree& tree, const HostLocation& location) {
  const UniqueFd fd = tree.openDirectory(location);
  struct stat st {};
  return fd && ::fstat(fd.get(), &st) == 0 ? int64_t(st.st_mtime) : 0;
}
}  // namespace

DosStamp dosStamp(int64_t hostSeconds) {
  const std::time_t t = std::time_t(hostSeconds);
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return {uint16_t((1 << 5) | 1), 0};
  // The year field has seven bits, so 1980 + 127 = 2107 is the last year it can hold.
  if (tm.tm_year > 207)
    return {uint16_t((127 << 9) | (12 << 5) | 31), uint16_t((23 << 11) | (59 << 5) | 29)};
  const uint16_t date = uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds are halved to fit five bits: 13:45:31 becomes 13, 45 and 15, or 6DAFh, and reads back
  // as 13:45:30.
  const uint16_t time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return {date, time};
}

uint16_t findFirst(DosCore& core, std::string_view pattern, uint16_t attributes) {
  announcePath(core, pattern, false);
  const Resolved r = resolveEntry(core, pattern, error::kFileNotFound, /*pattern=*/true);
  if (r.error != 0) return r.error;
  if (r.device) return error::kNoMoreFiles;  // devices are not listed as directory entries
  Search search;
  search.id = core.nextSearchId;
  core.nextSearchId = uint16_t(core.nextSearchId == 0xFFFF ? 1 : core.nextSearchId + 1);
  search.drive = r.path.drive;
  const FcbName& name = r.path.name();
  // The volume attribute alone finds nothing; combined with other bits it does not stop files
  // being listed.
  if (attributes != attribute::kVolume) {
    if (!r.path.parent().empty()) {
      const int64_t modified = directoryModified(r.drive->tree, r.parent);
      for (const FcbName& dot : {dotEntry(), dotDotEntry()}) {
        HostEntry e = dotDirectory(dot, modified);
        if (wanted(e, name, attributes)) search.entries.push_back(e);
      }
    }
    if (!hasWildcards(name)) {
      // One name: the lookup already made is the whole search.
      if (r.entry && wanted(*r.entry, name, attributes)) search.entries.push_back(*r.entry);
    } else {
      for (HostEntry& e : r.drive->tree.list(r.parent)) {
        if (wanted(e, name, attributes)) search.entries.push_back(std::move(e));
      }
    }
  }
  Memory& mem = core.m.memory();
  const FarPtr at = core.current().dta;
  mem.write8(at.plus(dta::kDrive), uint8_t(r.path.drive + 1));
  for (uint16_t i = 0; i < 11; ++i)
    mem.write8(at.plus(uint16_t(dta::kPattern + i)), uint8_t(name[i]));
  mem.write8(at.plus(dta::kSearchAttributes), uint8_t(attributes));
  if (search.entries.empty()) return error::kNoMoreFiles;
  // This must come before the push, which moves the entries out of `search`.
  writeEntry(core, search, 1);
  core.searches.push_back(std::move(search));
  if (core.searches.size() > kSearchesKept) core.searches.pop_front();
  return 0;
}

uint16_t findNext(DosCore& core) {
  const Memory& mem = core.m.memory();
  const FarPtr at = core.current().dta;
  const uint16_t id = mem.read16(at.plus(dta::kSearchId));
  // The outer loop only learns the drive for the disk call; `it` is not used after that call.
  for (auto it = core.searches.begin(); it != core.searches.end(); ++it) {
    if (it->id != id) continue;
    diskActivity(core, it->drive, false);
    // The disk hook may have searched too; look the listing up again.
    for (auto again = core.searches.begin(); again != core.searches.end(); ++again) {
      if (again->id != id) continue;
      const uint16_t next = mem.read16(core.current().dta.plus(dta::kNextEntry));
      // With three matches the stored position goes 1, 2, 3, and the call that reads 3 ends the
      // search.
      if (next >= again->entries.size()) {
        core.searches.erase(again);
        return error::kNoMoreFiles;
      }
      writeEntry(core, *again, uint16_t(next + 1));
      return 0;
    }
    return error::kNoMoreFiles;
  }
  return error::kNoMoreFiles;
}

}  // namespace machine::dos
