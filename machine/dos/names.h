#pragma once
// DOS file names: 8.3 names in the 11-character directory form, wildcards and device names.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace machine::dos {

// Eight name and three extension characters, upper case, blank padded. In a search pattern a '?'
// stands for any character.
using FcbName = std::array<char, 11>;

// One path component as a DOS program gives it: letters are upper-cased and, as DOS does, a
// name longer than 8 or an extension longer than 3 characters is cut. Nothing when the
// component is empty or holds a character DOS does not allow in names (control characters,
// blanks, " * + , / : ; < = > ? [ \ ] | and, here, every byte from 80h up, which would have no
// host spelling). With `pattern`, '?' and '*' are allowed and '*' fills its field with '?'.
std::optional<FcbName> parseComponent(std::string_view text, bool pattern = false);

// The DOS name a host directory entry shows, or nothing when the host name is not already a
// valid 8.3 name (any case, nothing cut) or names a device: such entries are invisible.
std::optional<FcbName> dosNameOfHostEntry(std::string_view hostName);

// "NAME.EXT", or "NAME" without an extension; also "." and "..".
std::string displayName(const FcbName& name);
// The name as a new host file is called: its display name, upper case.
inline std::string hostSpelling(const FcbName& name) {
  return displayName(name);
}

FcbName dotEntry();
FcbName dotDotEntry();

bool matches(const FcbName& pattern, const FcbName& name);
bool hasWildcards(const FcbName& name);
// CON, NUL, AUX, PRN, COM1-COM4, LPT1-LPT3, with any extension.
bool isDeviceName(const FcbName& name);
bool isConsoleName(const FcbName& name);

}  // namespace machine::dos
