/*
 * Converts between readable file names and the blank-padded 11-character form, and compares names
 * in that form. One parser serves both sources of names: for a path component it cuts what is too
 * long, for a host entry it refuses it. Since both end up upper case and padded alike, matching is
 * a plain comparison position by position.
 */
#include "machine/dos/names.h"

#include <algorithm>
#include <cstring>

namespace machine::dos {
namespace {
constexpr size_t kNameChars = 8;
constexpr size_t kExtensionChars = 3;

// strchr also finds the terminating NUL of its list, so a zero byte has to be excluded separately.
bool allowedInName(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// Changes ASCII letters only, whatever the locale; bytes from 80h up pass through and are then
// refused by allowedInName.
unsigned char upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c;
}

// Fills one field (name or extension); false on a character DOS refuses.
bool fillField(std::string_view text, char* field, size_t width, bool pattern, bool cut) {
  if (!cut && text.size() > width) return false;
  size_t at = 0;
  for (const char ch : text) {
    const unsigned char c = upper(static_cast<unsigned char>(ch));
    if (pattern && c == '*') {
      while (at < width) field[at++] = '?';
      // DOS ignores what follows a '*' in the same field.
      return true;
    }
    if (!(allowedInName(c) || (pattern && c == '?'))) return false;
    // Characters beyond the width are dropped but have already been checked, so a bad character
    // there still makes the name invalid.
    if (at < width) field[at++] = char(c);
  }
  return true;
}

// Splits at the first dot. ".TXT" fails for its empty base and "A.B.C" for its second dot; a name
// without a dot gets a blank extension.
std::optional<FcbName> parse(std::string_view text, bool pattern, bool cut) {
  FcbName name;
  name.fill(' ');
  const size_t dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (base.empty()) return std::nullopt;
  if (extension.find('.') != std::string_view::npos) return std::nullopt;
  // A host name "NAME." would show as "NAME": not a faithful 8.3 spelling.
  if (!cut && dot != std::string_view::npos && extension.empty()) return std::nullopt;
  if (!fillField(base, name.data(), kNameChars, pattern, cut)) return std::nullopt;
  if (!fillField(extension, name.data() + kNameChars, kExtensionChars, pattern, cut)) {
    return std::nullopt;
  }
  return name;
}

// The view points into scratch, which must live as long as the view is used. For an all-blank
// field npos + 1 is 0, so everything is erased.
std::string_view baseOf(const FcbName& name, std::string& scratch) {
  scratch.assign(name.data(), kNameChars);
  scratch.erase(scratch.find_last_not_of(' ') + 1);
  return scratch;
}
}  // namespace

std::optional<FcbName> parseComponent(std::string_view text, bool pattern) {
  return parse(text, pattern, /*cut=*/true);
}

std::optional<FcbName> dosNameOfHostEntry(std::string_view hostName) {
  if (hostName == "." || hostName == "..") return std::nullopt;
  // Without cutting, "LongFileName.txt" stays hidden instead of showing as LONGFILE.TXT. Names
  // differing only in case still give the same DOS name.
  auto name = parse(hostName, /*pattern=*/false, /*cut=*/false);
  if (!name || isDeviceName(*name)) return std::nullopt;
  return name;
}

std::string displayName(const FcbName& name) {
  std::string base(name.data(), kNameChars);
  base.erase(base.find_last_not_of(' ') + 1);
  std::string extension(name.data() + kNameChars, kExtensionChars);
  extension.erase(extension.find_last_not_of(' ') + 1);
  if (base == "." || base == "..") return base;
  return extension.empty() ? base : base + "." + extension;
}

// Built by hand because the parser accepts no dot inside a field.
FcbName dotEntry() {
  FcbName name;
  name.fill(' ');
  name[0] = '.';
  return name;
}

FcbName dotDotEntry() {
  FcbName name = dotEntry();
  name[1] = '.';
  return name;
}

bool matches(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

// Looking for '?' is enough, as the parser has already expanded any '*'.
bool hasWildcards(const FcbName& name) {
  return std::find(name.begin(), name.end(), '?') != name.end();
}

// The extension is left out of the comparison, so "NUL.TXT" is the device too.
bool isDeviceName(const FcbName& name) {
  std::string scratch;
  const std::string_view base = baseOf(name, scratch);
  static constexpr std::string_view kDevices[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  return std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices);
}

bool isConsoleName(const FcbName& name) {
  std::string scratch;
  return baseOf(name, scratch) == "CON";
}

}  // namespace machine::dos
