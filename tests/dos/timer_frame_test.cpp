// The saver's timer frame finder (saver/timer_frame.cpp, built for DOS into FRAMETST) on
// DOSBox's BIOS: the layout measured over two ticks, then twenty ticks where the frame it
// finds is compared with where the timer interrupt's frame really arrived (dos/rig/frametst.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/dos_files.h"
#include "tests/support/dosbox.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(TimerFrameInDosbox, MeasuredUnderTheBiosAndAChainedHookAndDeclinedUnderALateTickHook) {
  test::TempDir dir;
  const fs::path c = dir / "c", scratch = dir / "scratch";
  fs::create_directories(c);
  fs::create_directories(scratch);
  for (const char* name : {"FRAMETST.EXE", "CHAIN08.EXE"}) {
    fs::copy_file(test::dosExecutable(name), c / name);
  }
  const test::DosboxResult result =
      test::runDosbox({c,
                       {},
                       {"FRAMETST", "COPY FRAMETST.TXT PLAIN.TXT", "FRAMETST LATE",
                        "COPY FRAMETST.TXT LATE.TXT", "CHAIN08", "FRAMETST"}},
                      scratch);
  ASSERT_FALSE(result.timedOut) << result.log;
  // DOSBox's INT 08h keeps three words when it issues INT 1Ch, which returns to F000:FEAEh
  // every tick: the frame lies 12 bytes up and every one found is the timer's.
  EXPECT_EQ(test::readFile(c / "PLAIN.TXT"),
            "distance 12 return F000:FEAE fixed 1 checked 20 accepted 20 right 20\r\n");
  // A tick hook in front of the finder that calls it (PUSHF, CALL FAR): none is taken.
  EXPECT_EQ(test::readFile(c / "LATE.TXT"),
            "distance 12 return F000:FEAE fixed 1 checked 20 accepted 0 right 0\r\n");
  // Under CHAIN08's INT 08h hook (PUSHF, CALL FAR to the BIOS) the frame lies 18 bytes up.
  EXPECT_EQ(test::readFile(c / "FRAMETST.TXT"),
            "distance 18 return F000:FEAE fixed 1 checked 20 accepted 20 right 20\r\n");
}

}  // namespace
