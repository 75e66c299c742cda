#pragma once
// Scripts for scripted runs: one command a line, '#' starts a comment.
//   wait N(t|ms|s)      let N ticks, milliseconds or seconds of machine time pass
//   idle                until the guest waits for a key with nothing left to type
//   key NAME [COUNT]    press and release a key (see keyNamed), COUNT times
//   type "TEXT"         press and release each character of TEXT
//   reboot              press Ctrl+Alt+Del
//   snap FILE           the display as a PNG
//   text FILE           the text page as 25 lines of UTF-8
//   dump FILE           the raw video state (see capture.h)
//   expect-mode HEX     fail unless the video mode is HEX
//   quit                switch the machine off
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"

namespace host {

enum class CommandKind { kWait, kIdle, kKey, kType, kSnap, kText, kDump, kExpectMode, kQuit };

struct Command {
  CommandKind kind = CommandKind::kQuit;
  int line = 0;                 // 1-based line in the script file
  uint64_t counts = 0;          // wait: machine time in PIT counts
  std::vector<KeyStroke> keys;  // key: one stroke COUNT times; type: one stroke a character
  std::filesystem::path file;   // snap, text, dump: relative to the current directory
  uint8_t mode = 0;             // expect-mode
};

struct Script {
  std::filesystem::path file;  // as given, for messages
  std::vector<Command> commands;
};

// A script that cannot run: the message names the file and line ("boot.vpc:3: ...").
struct ScriptError {
  std::string message;
};

Script parseScript(std::string_view source, const std::filesystem::path& file);
// Reads and parses a script file; a missing or unreadable file is a ScriptError too.
Script loadScript(const std::filesystem::path& file);

}  // namespace host
