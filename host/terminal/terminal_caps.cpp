#include "host/terminal/terminal_caps.h"

#include <chafa.h>

#include <array>
#include <cstdint>
#include <cstdlib>

extern char** environ;

namespace host::terminal {
namespace {
// The first matching entry wins. An unset variable and one set to nothing both give an empty
// string, so callers cannot tell them apart.
std::string valueOf(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& e : env) {
    if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=') {
      return e.substr(name.size() + 1);
    }
  }
  return {};
}

bool contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

// Terminals of 16 colours or fewer: the Linux and BSD consoles, the DEC terminals and what
// says so in its name (xterm-16color, xterm-color: 8).
bool knownToLack256(const std::string& term) {
  return term.empty() || term == "linux" || term == "dumb" || term == "ansi" ||
         term.rfind("vt", 0) == 0 || term.rfind("cons", 0) == 0 || term.ends_with("-16color") ||
         term.ends_with("-color") || term.ends_with("-mono") || term.ends_with("-m");
}

// xterm's 16 plain colours.
constexpr std::array<uint32_t, 16> kAnsi = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Indices 16 to 231 are the cube, read as base-6 digits: 110 gives 94, digits 2, 3, 4, so
// 0x87AFD7. From 232 on, greys run from 8 to 238 in steps of 10.
uint32_t paletteColour(int i) {
  if (i < 16) return kAnsi[size_t(i)];
  if (i < 232) {
    constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int c = i - 16;
    return uint32_t(kLevels[c / 36] << 16 | kLevels[c / 6 % 6] << 8 | kLevels[c % 6]);
  }
  const int grey = 8 + (i - 232) * 10;
  return uint32_t(grey * 0x010101);
}

int distance(uint32_t a, uint32_t b) {
  const int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
  const int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
  const int db = int(a & 0xFF) - int(b & 0xFF);
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;  // green counts most, blue least
}

int nearestOf(uint32_t rgb, int first, int end) {
  int best = first, bestDistance = INT32_MAX;
  for (int i = first; i < end; ++i) {
    const int d = distance(rgb, paletteColour(i));
    // Strictly less, so the lowest index wins a tie: some colours appear twice in the palette.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}
}  // namespace

int nearest256(uint32_t rgb) {
  // The plain 16 differ between terminals; the cube and the greys do not.
  return nearestOf(rgb, 16, 256);
}

int nearest16(uint32_t rgb) {
  return nearestOf(rgb, 0, 16);
}

uint32_t xtermColour(int index) {
  return paletteColour(index);
}

TerminalCaps detectTerminalCaps(const std::vector<std::string>& environment) {
  TerminalCaps caps;
  const std::string term = valueOf(environment, "TERM");
  const std::string colorterm = valueOf(environment, "COLORTERM");
  std::vector<gchar*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<gchar*>(e.c_str()));
  envp.push_back(nullptr);
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp.data());
  const bool direct = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT);
  if (colorterm == "truecolor" || colorterm == "24bit" || contains(term, "-direct")) {
    caps.colours = ColourMode::kTrueColour;
  } else if (contains(term, "256color")) {
    caps.colours = ColourMode::k256;
  } else if (direct && !term.empty() && term != "xterm" && term != "screen" && term != "linux" &&
             term != "vt100" && term != "tmux") {
    caps.colours = ColourMode::kTrueColour;  // a terminal chafa knows (kitty, foot, VTE...)
  } else if (knownToLack256(term)) {
    caps.colours = ColourMode::k16;
  } else {
    // xterm has had 256 colours since 1999, and so have its kin (tmux, screen, rxvt, PuTTY)
    // whatever TERM they are given; 16 would turn every ramp of the palette into one colour.
    caps.colours = ColourMode::k256;
  }
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    caps.pictures = PictureMode::kKitty;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
    caps.pictures = PictureMode::kSixel;
  }
  // Inside tmux or screen pictures do not get through to the terminal outside.
  if (contains(term, "screen") || contains(term, "tmux") || !valueOf(environment, "TMUX").empty()) {
    caps.pictures = PictureMode::kSymbols;
  }
  caps.sextants = term != "linux" && term.rfind("vt", 0) != 0;
  chafa_term_info_unref(info);
  return caps;
}

TerminalCaps detectTerminalCaps() {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  return detectTerminalCaps(environment);
}

}  // namespace host::terminal
