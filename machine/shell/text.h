/*
 * Trims blanks and upper-cases ASCII letters so that typed words can be compared with fixed names.
 */
#pragma once
// Small text helpers of the shell.
#include <string>
#include <string_view>

namespace machine::shell {

inline bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The result points into the caller's characters, so they must outlive it.
inline std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

inline std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  }
  return out;
}

}  // namespace machine::shell
