/*
 * Feeds argument lists to parseOptions and checks what comes back: the fields of Options for lines
 * it accepts, the message of the OptionError for lines it refuses. Refusals go through errorOf,
 * which turns the exception into text, so a table of bad command lines can be checked by one loop.
 * The help test closes the circle by taking the examples out of optionTable, finding them in
 * helpText and giving them back to the parser. No machine is started; the file system matters only
 * where drive directories and the script path are checked.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {
using host::Options;
using host::parseOptions;

// Gives the refusal's message, or "no error" when the arguments are accepted. No fragment in the
// refusal table occurs in "no error", so a bad command line that slips through fails its row.
// Another type of exception is not caught here and fails the whole test.
std::string errorOf(const std::vector<std::string>& args) {
  try {
    parseOptions(args);
  } catch (const host::OptionError& e) {
    return e.message;
  }
  return "no error";
}

TEST(Options, ParsesEveryOptionInBothSpellings) {
  // A real directory is needed, because the parser refuses a drive whose directory does not exist.
  test::TempDir dir;
  const std::string d = dir.path().string();
  // The values come both as a separate argument and after "=". The speed goes with the real clock,
  // as a speed with the virtual one is refused.
  const Options o = parseOptions(
      {"--frontend", "headless", "--clock=real", "--speed", "2.5", "--script", "s.vpc", "--drive",
       "c=" + d + ":ro", "--drive=D=" + d + ":nosector:ro", "--run", "A:\\DEMO 2", "--memory=512",
       "--record", "x.gif", "--aspect", "--fullscreen", "--pc-speed", "0"});
  EXPECT_EQ(o.frontend, host::FrontendKind::kHeadless);
  EXPECT_EQ(o.clock, machine::ClockKind::kReal);
  EXPECT_EQ(o.speed, 2.5);
  EXPECT_EQ(o.script, std::filesystem::path("s.vpc"));
  // Stops the test here if the count is wrong, since the lines below index the drives.
  ASSERT_EQ(o.drives.size(), 2u);
  // The letter was given as a small c: letters are stored as capitals.
  EXPECT_EQ(o.drives[0].letter, 'C');
  EXPECT_EQ(o.drives[0].directory, std::filesystem::canonical(dir.path()));
  EXPECT_TRUE(o.drives[0].readOnly);
  EXPECT_TRUE(o.drives[0].sectorReadable);
  EXPECT_EQ(o.drives[1].letter, 'D');
  EXPECT_TRUE(o.drives[1].readOnly);
  EXPECT_FALSE(o.drives[1].sectorReadable);
  EXPECT_EQ(o.run, "A:\\DEMO 2");
  EXPECT_EQ(o.memoryKb, 512);
  EXPECT_EQ(o.record, std::filesystem::path("x.gif"));
  EXPECT_TRUE(o.aspect && o.fullscreen);
  EXPECT_EQ(o.pcSpeed, 0.0);
  // The largest value accepted; 1573040 is refused in the next test.
  EXPECT_EQ(parseOptions({"--pin-ticks", "1573039"}).pinTicks, 1573039u);

  const Options flags = parseOptions({"--drive", "E=" + d + ":free=51:copy:ro", "--drive",
                                      "F=" + d + ":free=0", "--drive", "G=" + d + ":copy"});
  ASSERT_EQ(flags.drives.size(), 3u);
  EXPECT_EQ(flags.drives[0].freeClusters, 51u);
  EXPECT_TRUE(flags.drives[0].copy && flags.drives[0].readOnly);
  EXPECT_EQ(flags.drives[0].directory, std::filesystem::canonical(dir.path()));
  // free=0 is a value of its own, a drive with no free clusters, and must stay distinct from the
  // flag left out, which gives nullopt below.
  EXPECT_EQ(flags.drives[1].freeClusters, 0u);
  EXPECT_FALSE(flags.drives[1].copy);
  EXPECT_EQ(flags.drives[2].freeClusters, std::nullopt);
  EXPECT_TRUE(flags.drives[2].copy);

  const Options none = parseOptions({});
  EXPECT_EQ(none.frontend, host::FrontendKind::kAuto);
  // The clock stays unset rather than taking a default value, so a caller can tell that none was
  // chosen.
  EXPECT_FALSE(none.clock);
  EXPECT_EQ(none.memoryKb, 640);
  EXPECT_EQ(none.pcSpeed, 1.0);
  EXPECT_EQ(none.pinTicks, std::nullopt);
}

TEST(Options, RefusesWhatCannotRun) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus (vornapc --help"},
      {{"stray"}, "unexpected argument stray (vornapc --help"},
      {{"--frontend", "x11"}, "window, terminal or headless"},
      {{"--frontend"}, "needs a value"},
      {{"--clock", "fast"}, "virtual or real"},
      {{"--speed", "0"}, "above 0"},
      {{"--speed", "fast"}, "above 0"},
      {{"--speed", "+2"}, "above 0"},
      {{"--speed", " 2"}, "above 0"},
      {{"--speed", "2x"}, "above 0"},
      {{"--pc-speed", "0.5 "}, "from 0 to 1000"},
      {{"--speed", "2", "--clock", "virtual"}, "real clock"},
      {{"--pc-speed", "-1"}, "from 0 to 1000"},
      {{"--pc-speed", "1001"}, "from 0 to 1000"},
      {{"--pin-ticks", "1573040"}, "from 0 to 1573039"},
      {{"--pin-ticks", "-1"}, "from 0 to 1573039"},
      {{"--pin-ticks", "9:00"}, "from 0 to 1573039"},
      {{"--memory", "32"}, "64 to 640"},
      {{"--memory", "641"}, "64 to 640"},
      {{"--memory", "5x"}, "64 to 640"},
      {{"--record-limit", "-1"}, "0 to 1048576 (0: no limit)"},
      {{"--record-limit", "2000000"}, "0 to 1048576 (0: no limit)"},
      {{"--drive", "C"}, "LETTER=DIRECTORY"},
      {{"--drive", "1=/tmp"}, "LETTER=DIRECTORY"},
      {{"--drive", "C=/no/such/dir/here"}, "is not a directory"},
      {{"--drive", "C=:ro"}, "no directory"},
      {{"--drive", "D=/tmp:free=65536"}, "0 to 65535"},
      {{"--drive", "D=/tmp:free=-1"}, "0 to 65535"},
      {{"--drive", "D=/tmp:free="}, "0 to 65535"},
      {{"--drive", "D=/tmp:free=5x"}, "0 to 65535"},
      {{"--drive", "C=/tmp:rw"},
       "unknown flag :rw (the flags are :ro, :nosector, :free=N and :copy)"},
      {{"--drive", "C=/tmp", "--drive", "c=/tmp:ro"}, "drive C: is given twice"},
      {{"--script", "/tmp"}, "is a directory"},
      {{"--pixels", "smooth"}, "sharp, integer or square"},
      {{"--speed", "1001"}, "at most 1000"},
      {{"--run", ""}, "--run needs a command"},
      {{"--script="}, "needs a file name"},
      {{"--aspect=yes"}, "takes no value"},
  };
  // Only a fragment of each message is compared, so the wording around it may change freely.
  for (const auto& c : cases) {
    const std::string message = errorOf(c.args);
    EXPECT_NE(message.find(c.says), std::string::npos) << c.args[0] << " -> " << message;
  }
}

TEST(Options, ARecordingNotNamedGifIsAcceptedWithAWarning) {
  // The ending is compared without regard to case.
  EXPECT_TRUE(parseOptions({"--record", "a.GIF"}).warnings.empty());
  const Options o = parseOptions({"--record", "tubes.png"});
  EXPECT_EQ(o.record, std::filesystem::path("tubes.png"));
  ASSERT_EQ(o.warnings.size(), 1u);
  EXPECT_NE(o.warnings[0].find("does not end in .gif"), std::string::npos) << o.warnings[0];
}

TEST(Options, HelpShowsEveryOptionOfTheTableAndItsExampleParses) {
  const std::string help = host::helpText();
  for (const host::OptionEntry& entry : host::optionTable()) {
    const std::string option(entry.name);
    // The line break and two spaces tie the match to the start of an option's entry, not a mention
    // in running text.
    const size_t at = help.find("\n  " + option);
    ASSERT_NE(at, std::string::npos) << option;
    if (entry.example.empty()) continue;
    const size_t example = help.find("example: vornapc " + std::string(entry.example), at);
    const size_t nextOption = help.find("\n  --", at + 1);
    // The example must come before the next entry, or it belongs to another option. After the last
    // entry nextOption is npos, which any example found lies below; a missing example is npos
    // itself and still fails.
    EXPECT_LT(example, nextOption) << option << " has no example";
    // The example is a command line the parser takes (drive directories aside).
    if (option == "--drive") continue;
    std::vector<std::string> args;
    std::string word;
    bool quoted = false;
    // Splits the example as a shell would in simple cases: --run "A:\DEMO 2" gives the two
    // arguments --run and A:\DEMO 2, without the quotes. The space added at the end flushes the
    // last word.
    for (const char c : std::string(entry.example) + " ") {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ' ' && !quoted) {
        if (!word.empty()) args.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    EXPECT_NO_THROW(parseOptions(args)) << entry.example;
  }
  // The host keys are listed.
  for (const char* key : {"Alt+Enter", "Ctrl+F5", "Ctrl+F9", "Ctrl+F12", "Ctrl+]", "Ctrl+Break"}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
  EXPECT_EQ(help.find(".vpc "), std::string::npos) << "scripts are .vpcs, as in README";
  EXPECT_NE(help.find("--help"), std::string::npos);
  EXPECT_NE(help.find("--version"), std::string::npos);
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(host::versionText().rfind("vornapc ", 0), 0u);
}

}  // namespace
