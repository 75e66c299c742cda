/*
 * Pins down the script language by parsing short sources held in memory and checking either the
 * commands that come out or the text of the error. Sources expected to parse mostly go through a
 * helper that wants exactly one command, bad ones through a helper that hands back the error
 * message. The file names given to the parser there are only labels for messages; the last test
 * alone reads from disk.
 */
#include <gtest/gtest.h>

#include "host/script.h"
#include "machine/clock.h"
#include "tests/support/temp_dir.h"

namespace {
using host::CommandKind;

host::Command only(const std::string& line) {
  const host::Script s = host::parseScript(line, "t.vpc");
  EXPECT_EQ(s.commands.size(), 1u) << line;
  return s.commands.empty() ? host::Command{} : s.commands[0];
}

// A source that parses gives "no error", so the caller's text check fails and shows it. Exceptions
// of other types pass through and fail the test.
std::string errorOf(const std::string& source) {
  try {
    host::parseScript(source, "boot.vpc");
  } catch (const host::ScriptError& e) {
    return e.message;
  }
  return "no error";
}

TEST(ScriptParse, WaitTakesTicksMillisecondsAndSeconds) {
  // A tick is 65536 counts of the PIT clock, so 3t gives 196608.
  EXPECT_EQ(only("wait 3t").counts, 3 * 65536u);
  EXPECT_EQ(only("wait 250ms").counts, machine::countsFromMillis(250));
  EXPECT_EQ(only("wait 2s").counts, 2 * machine::kPitHz);
  EXPECT_EQ(only("wait 0s").counts, 0u);
}

TEST(ScriptParse, CommandsWithTheirArguments) {
  const host::Command key = only("key Down 3");
  EXPECT_EQ(key.kind, CommandKind::kKey);
  // Fatal, because keys[2] is read next. The repeat count is expanded into separate key entries.
  ASSERT_EQ(key.keys.size(), 3u);
  EXPECT_EQ(key.keys[2].make, 0x50);
  EXPECT_EQ(only("key y").keys.size(), 1u);

  const host::Command type = only("type \"A:\\DEMO 2\"");
  EXPECT_EQ(type.kind, CommandKind::kType);
  ASSERT_EQ(type.keys.size(), 9u);
  EXPECT_EQ(type.keys[0].make, 0x1E);  // A
  EXPECT_TRUE(type.keys[0].shift);
  EXPECT_EQ(type.keys[2].make, 0x2B);  // backslash
  EXPECT_FALSE(type.keys[2].shift);

  EXPECT_EQ(only("snap out dir/shot 1.png").file, "out dir/shot 1.png");
  EXPECT_EQ(only("text screen.txt").kind, CommandKind::kText);
  EXPECT_EQ(only("dump a.bin").kind, CommandKind::kDump);
  // The mode is read as hex with or without a prefix or suffix, so a plain 13 means 0x13.
  for (const char* m : {"expect-mode 13", "expect-mode 0x13", "expect-mode 13h"}) {
    EXPECT_EQ(only(m).mode, 0x13) << m;
  }
  EXPECT_EQ(only("expect-mode 3").mode, 0x03);
  EXPECT_EQ(only("idle").kind, CommandKind::kIdle);
  EXPECT_EQ(only("quit").kind, CommandKind::kQuit);
}

TEST(ScriptParse, TheHashKeyAndReboot) {
  // A bare # starts a comment; the key has a name and can be quoted.
  for (const char* line : {"key Hash", "key \"#\"", "key hash 2 # twice"}) {
    const host::Command c = only(line);
    ASSERT_FALSE(c.keys.empty()) << line;
    EXPECT_EQ(c.keys[0].make, 0x04) << line;  // Shift+3
    EXPECT_TRUE(c.keys[0].shift) << line;
  }
  EXPECT_NE(errorOf("key #\n").find("key Hash"), std::string::npos);
  const host::Command reboot = only("reboot");
  ASSERT_EQ(reboot.keys.size(), 1u);
  // 0x53 is the scan code of Del: reboot is sent as Ctrl+Alt+Del.
  EXPECT_EQ(reboot.keys[0].make, 0x53);
  EXPECT_TRUE(reboot.keys[0].ctrl && reboot.keys[0].alt);
}

TEST(ScriptParse, CommentsBlankLinesAndLineNumbers) {
  const host::Script s = host::parseScript(
      "# boot and look\r\n\n  idle   # until the prompt\ntype \"ECHO # not a comment\"\n"
      "snap a#b.png\n#quit\n",
      "t.vpc");
  ASSERT_EQ(s.commands.size(), 3u);
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[1].keys.size(), 20u);
  EXPECT_EQ(s.commands[2].file, "a#b.png");
  EXPECT_EQ(s.commands[2].line, 5);
}

TEST(ScriptParse, BadLinesNameFileAndLine) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"jump 3", "unknown command"},
      {"wait 3", "unit"},
      {"wait s", "unit"},
      {"wait -1s", "unit"},
      {"wait 1.5s", "unit"},
      {"wait 99999999999s", "unit"},
      {"wait", "wait N"},
      {"idle now", "idle takes"},
      {"key", "key NAME"},
      {"key Escape", "no such key"},
      {"key Down 0", "COUNT"},
      {"key Down x", "COUNT"},
      {"key a b c", "key NAME"},
      {"type hello", "double quotes"},
      {"type \"abc", "double quotes"},
      {"type \"tab\there\"", "printable ASCII"},
      {"snap", "file name"},
      {"expect-mode 1g", "hex"},
      {"expect-mode 123", "hex"},
      {"quit now", "quit takes"},
      {"reboot now", "reboot takes"},
  };
  for (const auto& c : cases) {
    const std::string message = errorOf(std::string("idle\n\n") + c.line + "\n");
    EXPECT_EQ(message.rfind("boot.vpc:3: ", 0), 0u) << c.line << " -> " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.line << " -> " << message;
  }
}

TEST(ScriptParse, LoadsFilesAndNamesAMissingOne) {
  test::TempDir dir;
  dir.write("s.vpc", "wait 1t\nquit\n");
  EXPECT_EQ(host::loadScript(dir / "s.vpc").commands.size(), 2u);
  try {
    host::loadScript(dir / "missing.vpc");
    ADD_FAILURE() << "no error";
  } catch (const host::ScriptError& e) {
    EXPECT_NE(e.message.find("missing.vpc"), std::string::npos);
  }
  // A directory exists but cannot be loaded as a script.
  EXPECT_THROW(host::loadScript(dir.path()), host::ScriptError);
}

}  // namespace
