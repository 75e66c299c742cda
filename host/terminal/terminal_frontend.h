#pragma once
// vornapc in the terminal it was started from: mode 13h as block symbols (or pictures), text
// modes as text, keys read raw. Only what changed is sent. For the first seconds the last row
// names the power-off keys; in text mode a terminal of fewer than 25 rows says so there.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "host/frontend.h"
#include "host/terminal/picture_cells.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_mode.h"
#include "host/terminal/terminal_screen.h"

namespace host::terminal {

struct TerminalOptions {
  bool aspect43 = false;
  std::optional<PictureMode> pictures;  // unset: what the terminal is known to show
  bool verbose = false;                 // at the end, say how much was sent
  bool keyHint = true;                  // the first seconds' last row names the power-off keys
  // Next, where the terminal is too small for the graphics screen's texts, it says so; and
  // Ctrl+F11 zooms.
  bool sizeHint = true;
  bool zoomKey = true;
};

class TerminalFrontend : public Frontend {
 public:
  // Throws std::runtime_error when standard input and output are not a terminal.
  explicit TerminalFrontend(TerminalOptions options);
  ~TerminalFrontend() override;

  void present(machine::Machine& m) override;
  void pollInput(machine::Machine& m) override;
  uint64_t nextFrameWanted(const machine::Machine& m) const override;
  void sleepUntil(machine::Machine& m, uint64_t until) override;
  int stopSignal() const override { return stopSignal_; }

  // Bytes and frames sent so far.
  uint64_t bytesSent() const { return bytesSent_; }
  uint64_t framesSent() const { return framesSent_; }

 private:
  void handleEvents();
  // What the last row says now, if anything.
  std::string hint(int64_t now) const;
  void send();
  // Takes the frame now if one was left out for pacing and its time has come.
  void catchUp(machine::Machine& m);
  void readInput();
  // Hands the next key to the keyboard once the guest has taken the last one; true if it did.
  bool feedKey(machine::Machine& m);

  TerminalOptions options_;
  TerminalMode mode_;
  KeyDecoder decoder_;
  TerminalScreen screen_;
  int64_t hintUntil_ = 0;
  std::string sizeHint_;
  int64_t sizeHintUntil_ = 0;
  std::string out_;
  bool framePending_ = false;  // a frame came before the screen was due and was left out
  int stopSignal_ = 0;
  uint64_t bytesSent_ = 0;
  uint64_t framesSent_ = 0;
};

}  // namespace host::terminal
