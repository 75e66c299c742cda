// A reboot clears memory and vectors and boots again, running AUTOEXEC.BAT anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine/dos/dos.h"
#include "machine/pc/pc.h"
#include "machine/programs.h"
#include "platform/services.h"
#include "platform/vornapc/program_info.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

TEST(Reboot, ClearsMemoryAndVectorsAndBootsAgain) {
  const test::TempDir dir;
  const fs::path& c = dir.path();
  std::ofstream(c / "AUTOEXEC.BAT") << "REBOOTER\r\n";
  const std::vector<uint8_t> image = machine::programImageFile("REBOOTER");
  std::ofstream(c / "REBOOTER.EXE", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

  machine::Pc system(test::virtualClock());

  machine::Machine& m = system.machine;
  machine::DriveConfig drive;
  drive.letter = 'C';
  drive.hostDirectory = c;
  system.dos.addDrive(drive);
  // The count lives in the test and not in the machine's memory, so the reboot cannot reset it. It
  // tells the run that plants the marks from the run that looks for them.
  int runs = 0;
  machine::FarPtr markerAfterReboot{};
  // Starts as FFh, so the 0 expected at the end must come from a real read after the reboot.
  uint8_t byteAfterReboot = 0xFF;
  m.programs().add({"REBOOTER", 0x100, [&](machine::ProgramLaunch& launch) {
                      platform::Process p{platform::launchOf(launch)};
                      if (++runs == 1) {
                        // Leaves two marks, a vector in the interrupt table at 0000:0190 (64h
                        // times 4) and a byte in ordinary memory, so that clearing either one
                        // alone is not enough to pass.
                        platform::setVector(p, 0x64, {0x0016, 0x0016});
                        p.pc.write8({0x5000, 0}, 0xAB);
                        platform::reboot(p);
                      }
                      markerAfterReboot = platform::getVector(p, 0x64);
                      byteAfterReboot = p.pc.read8({0x5000, 0});
                    }});
  test::Typist noKeys;  // the second prompt ends the test
  m.setHost(&noKeys);
  // The shell would go on waiting at its prompt, so the test leaves run() through the exception
  // thrown when a key is wanted and none is left.
  EXPECT_THROW(system.run(), test::Typist::NoMoreKeys);
  fs::remove_all(c);

  EXPECT_EQ(runs, 2) << "AUTOEXEC.BAT ran again after the reboot";
  EXPECT_NE(markerAfterReboot, (machine::FarPtr{0x0016, 0x0016}));
  EXPECT_EQ(byteAfterReboot, 0);
  // A warm boot is marked by 1234h in this BIOS word, so a zero low byte rules that value out.
  EXPECT_EQ(m.memory().read8(machine::bda::kWarmBootFlag), 0) << "no warm-boot flag";
}

}  // namespace
