// vornatubes' command line: the display-mode options become the six parameter characters,
// the drawing target follows -window-id, -root, XSCREENSAVER_WINDOW and the display, and
// what it cannot run with is refused with a message.
#include "host/tubes/tubes_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "host/tubes/tubes_cli.h"
#include "host/tubes/tubes_machine.h"

namespace {
using host::tubes::parseTubesOptions;
using host::tubes::Target;
using host::tubes::TubesOptionError;
using host::tubes::TubesOptions;

// Keeps the blanks, so an expected string has to spell out all six places.
std::string characters(const TubesOptions& o) {
  return std::string(o.parameters.begin(), o.parameters.end());
}

// The places, in order, are speed, size, diameter, count, background and clear. Speed is 6 when
// not given and the others are blank; "random" also leaves a blank, as does "middle" for the size.
// So speed 9, small, large, 2, black and on give 9, 0, 1, 2, 0, 1, whatever order the options come
// in.
TEST(TubesOptions, ChoicesBecomeTheSixParameterCharacters) {
  struct Case {
    std::vector<std::string> args;
    std::string parameters;
    // A random size leaves the same blank as middle does, so this flag is what tells the two
    // apart.
    bool sizeRandom;
  };
  const Case cases[] = {
      {{}, "6     ", false},
      {{"-speed", "9", "-size", "small", "-diameter", "large", "-count", "2", "-background",
        "black", "-clear", "on"},
       "901201",
       false},
      {{"--size", "large", "--clear", "off", "-count", "1", "-background", "color"},
       "61 110",
       false},
      {{"-diameter", "small", "-size", "middle", "-count", "random", "-clear", "random"},
       "6 0   ",
       false},
      {{"-speed", "0", "-size", "random"}, "0     ", true},
      // Raw characters: what is no digit is a blank, as the setup writes it; a later -size
      // random still applies, an earlier one gives way.
      {{"-params", "9a0x1z"}, "9 0 1 ", false},
      {{"-size", "random", "-params", "123456"}, "123456", false},
      {{"-params", "123456", "-size", "random"}, "1 3456", true},
  };
  // With -params 123456 first, a later -size random blanks only the second place, giving "1 3456"
  // with the flag set. The other way round, the raw characters replace the size and clear the
  // flag.
  for (const Case& c : cases) {
    const TubesOptions o = parseTubesOptions(c.args);
    EXPECT_EQ(characters(o), c.parameters) << testing::PrintToString(c.args);
    EXPECT_EQ(o.sizeRandom, c.sizeRandom) << testing::PrintToString(c.args);
  }
}

// The seed here is the largest that 32 bits hold; one more is refused in the next test. The -fps
// option takes no value, so the -display after it must still be read as an option of its own.
TEST(TubesOptions, TargetsSeedStillAndFlags) {
  const TubesOptions o = parseTubesOptions({"-window-id", "0x1c00007", "-seed", "4294967295",
                                            "-still", "2.5", "-fps", "-display", ":3"});
  EXPECT_EQ(o.target, Target::kWindowId);
  EXPECT_EQ(o.windowId, 0x1c00007u);
  EXPECT_EQ(o.seed, std::optional<uint32_t>(4294967295u));
  EXPECT_EQ(o.stillSeconds, std::optional<double>(2.5));
  EXPECT_TRUE(o.fps);
  EXPECT_EQ(o.display, std::optional<std::string>(":3"));
  EXPECT_EQ(parseTubesOptions({"-root"}).target, Target::kRoot);
  // These two may be given together: the window id wins in either order. Other pairs of targets,
  // such as -root with -window, are refused.
  for (const std::vector<std::string>& both :
       {std::vector<std::string>{"-root", "-window-id", "9"}, {"-window-id", "9", "-root"}}) {
    const TubesOptions b = parseTubesOptions(both);
    EXPECT_EQ(b.target, Target::kWindowId);
    EXPECT_EQ(b.windowId, 9u);
  }
  EXPECT_EQ(parseTubesOptions({"--terminal"}).target, Target::kTerminal);
  EXPECT_EQ(parseTubesOptions({"-window"}).target, Target::kWindow);
  EXPECT_TRUE(parseTubesOptions({"--help"}).help);
  EXPECT_TRUE(parseTubesOptions({"--version"}).version);
}

// Refusal is a thrown TubesOptionError whose message starts with the offending option and its
// value. Where two targets clash, the one named is the later of the two. Several values lie just
// past the accepted range: speed 10, five raw characters, a seed of 4294967296.
TEST(TubesOptions, RefusesWhatItCannotRunWith) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the start of it
  };
  const Case cases[] = {
      {{"-speed", "10"}, "-speed 10: give 0"},
      {{"-speed", "x"}, "-speed x: give 0"},
      {{"-size", "huge"}, "-size huge: use small, middle, large or random"},
      {{"-count", "3"}, "-count 3: use 1, 2 or random"},
      {{"-clear", "yes"}, "-clear yes: use on, off or random"},
      {{"-params", "12345"}, "-params 12345: give exactly six characters"},
      {{"-window-id", "0x"}, "-window-id 0x: give the window id"},
      {{"-window-id", "12g"}, "-window-id 12g: give the window id"},
      {{"-window-id"}, "-window-id needs a value"},
      {{"-root", "-window"}, "-window: give only one of"},
      {{"-window-id", "5", "--terminal"}, "--terminal: give only one of"},
      {{"-seed", "-1"}, "-seed -1: give a whole number"},
      {{"-seed", "4294967296"}, "-seed 4294967296: give a whole number"},
      {{"-still", "soon"}, "-still soon: give the machine time"},
      {{"-still", "-1"}, "-still -1: give the machine time"},
      {{"-bogus"}, "unknown option -bogus"},
      {{"tubes"}, "unexpected argument tubes"},
  };
  for (const Case& c : cases) {
    try {
      parseTubesOptions(c.args);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.args);
    } catch (const TubesOptionError& e) {
      // Searching backwards from position 0 can match only there, so a result of 0 means the
      // message begins with the expected text; its remaining wording is free to change.
      EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << e.message;
    }
  }
}

// Zero is a valid result, which is why a failure is an empty optional and not 0. The whole text
// must be digits: signs and leading spaces, which strtoul would take, are refused.
TEST(TubesOptions, WindowIdsAreDecimalOrHex) {
  EXPECT_EQ(host::tubes::parseWindowId("12345"), std::optional<unsigned long>(12345));
  EXPECT_EQ(host::tubes::parseWindowId("0x1a"), std::optional<unsigned long>(26));
  EXPECT_EQ(host::tubes::parseWindowId("0X1A"), std::optional<unsigned long>(26));
  EXPECT_EQ(host::tubes::parseWindowId("0"), std::optional<unsigned long>(0));
  EXPECT_EQ(host::tubes::parseWindowId("0x0"), std::optional<unsigned long>(0));
  for (const char* bad : {"", "0x", "-5", "+5", "12a", "0x1g", " 12"}) {
    EXPECT_EQ(host::tubes::parseWindowId(bad), std::nullopt) << bad;
  }
}

TEST(TubesOptions, TheTargetFollowsOptionsThenEnvironmentThenDisplay) {
  struct Case {
    std::vector<std::string> args;
    // Null stands for an unset variable. With -root, an empty one counts the same as unset.
    const char* screensaverWindow;
    bool display;
    Target target;
    unsigned long windowId;
  };
  const Case cases[] = {
      {{}, "0x20", true, Target::kWindowId, 0x20},
      {{}, "77", false, Target::kWindowId, 77},
      {{"-root"}, "77", true, Target::kWindowId, 77},  // the virtual root XScreenSaver made
      {{"-root"}, nullptr, true, Target::kRoot, 0},
      {{"-root"}, "", true, Target::kRoot, 0},
      {{"-window-id", "5"}, "77", true, Target::kWindowId, 5},
      {{"-window"}, "77", true, Target::kWindow, 0},
      {{"--terminal"}, "77", true, Target::kTerminal, 0},
      {{}, nullptr, true, Target::kWindow, 0},
      {{}, nullptr, false, Target::kTerminal, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0 because the rows whose target is no window id expect 0 back through this out
    // parameter.
    unsigned long id = 0;
    EXPECT_EQ(
        host::tubes::resolveTarget(parseTubesOptions(c.args), c.screensaverWindow, c.display, id),
        c.target)
        << testing::PrintToString(c.args);
    EXPECT_EQ(id, c.windowId) << testing::PrintToString(c.args);
  }
  // With no target option the variable decides, so a value that is no window id is an error and
  // not a reason to fall back to a window of its own.
  unsigned long id = 0;
  EXPECT_THROW(host::tubes::resolveTarget({}, "junk", true, id), TubesOptionError);
}

// Help and version go to the output stream with status 0; a usage error goes to the error stream
// with status 2 and leaves the output empty.
TEST(TubesCommand, HelpVersionAndUsageErrors) {
  std::ostringstream out, err;
  EXPECT_EQ(host::tubes::tubesMain({"--help"}, out, err), 0);
  EXPECT_EQ(out.str().rfind("vornatubes - ", 0), 0u);
  EXPECT_NE(out.str().find("-window-id ID"), std::string::npos);
  EXPECT_EQ(err.str(), "");
  // Emptied between the calls, as the streams are shared and each check looks at the start or the
  // whole of the text.
  out.str("");
  EXPECT_EQ(host::tubes::tubesMain({"--version"}, out, err), 0);
  EXPECT_EQ(out.str().rfind("vornatubes ", 0), 0u);
  out.str("");
  EXPECT_EQ(host::tubes::tubesMain({"-count", "7"}, out, err), 2);
  EXPECT_EQ(err.str(), "vornatubes: -count 7: use 1, 2 or random\n");
  EXPECT_EQ(out.str(), "");
}

// The command puts a 0 before the six characters and keeps their blanks, the last one included,
// since a character's place decides its meaning.
TEST(TubesCommand, TheSaverStartsWithoutADelayAndTheSixCharacters) {
  EXPECT_EQ(host::tubes::tubesCommand({'9', '0', ' ', '2', '1', ' '}), "A:\\VORNA 090 21 ");
  // -size random: the seed picks one of small, middle and large, and picks all three.
  EXPECT_EQ(host::tubes::randomSizeCharacter(0), '0');
  // The same characters that -size writes: 0 for small, a blank for middle, 1 for large.
  EXPECT_EQ(host::tubes::randomSizeCharacter(1), ' ');
  EXPECT_EQ(host::tubes::randomSizeCharacter(5), '1');
}

}  // namespace

namespace {
// Every argument the settings dialog can pass (the sliders at both ends) is one vornatubes
// takes.
TEST(TubesSettingsFile, EveryArgumentItPassesIsAccepted) {
  std::ifstream in(std::string(VPC_SOURCE_DIR) + "/hacks/config/vornatubes.xml");
  const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that could not be opened also reads as empty, so the test stops here.
  ASSERT_FALSE(xml.empty());
  // The values of the attributes arg, arg-set, low and high, in the order they come.
  std::vector<std::string> lines;
  std::string low, high;
  for (size_t at = xml.find('='); at != std::string::npos; at = xml.find('=', at + 1)) {
    // The name runs from the last whitespace up to the equals sign. Without any whitespace before
    // it, npos + 1 wraps to 0, the start of the text.
    const size_t nameStart = xml.find_last_of(" \t\n", at) + 1;
    const std::string name = xml.substr(nameStart, at - nameStart);
    // An equals sign with no quote right after it, such as one inside a value, starts no
    // attribute.
    if (xml.compare(at + 1, 1, "\"") != 0) continue;
    const std::string value = xml.substr(at + 2, xml.find('"', at + 2) - (at + 2));
    if (name == "low") low = value;
    if (name == "high") high = value;
    if (name == "arg" || name == "arg-set") lines.push_back(value);
  }
  // Guards against a scan that finds next to nothing, which would let the loop below pass without
  // checking much.
  ASSERT_GE(lines.size(), 10u);
  for (std::string line : lines) {
    std::vector<std::string> variants;
    // The percent sign marks where the slider's number goes: "-speed %" with a low of 0 becomes
    // "-speed 0". Anything after the sign is dropped.
    if (const size_t at = line.find('%'); at != std::string::npos) {
      for (const std::string& v : {low, high}) variants.push_back(line.substr(0, at) + v);
    } else {
      variants.push_back(line);
    }
    for (const std::string& v : variants) {
      std::istringstream words(v);
      // Splits at whitespace, so an option and its value become two arguments, as on a command
      // line.
      std::vector<std::string> args{std::istream_iterator<std::string>(words), {}};
      EXPECT_NO_THROW(parseTubesOptions(args)) << v;
    }
  }
}
}  // namespace
