// A batch file that keeps working keeps the tubes away; once it stops at the prompt they come.
// Each service point costs a quarter of a millisecond here, so that the busy batch file moves
// machine time on quickly enough to cover minutes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "platform/vornapc/program_info.h"
#include "saver/vorna.h"
#include "tests/support/temp_dir.h"

namespace {

using machine::Machine;

constexpr uint64_t kRunFor = machine::countsFromSeconds(3 * 60);
constexpr uint64_t kLookEvery = machine::countsFromSeconds(1);

// Looks at the video mode every second and switches the machine off after three minutes.
class Watcher : public machine::HostLink {
 public:
  void onDeadline(Machine& m) override {
    if (m.memory().read8(machine::bda::kVideoMode) == 0x13) sawTubes = true;
    if (m.now() >= kRunFor) m.powerOffNow();
    m.setHostDeadline(m.now() + kLookEvery);
  }
  void onKeyWait(Machine& m) override { m.waitUntil(m.nextTickAt()); }
  void sleepUntil(Machine&, uint64_t) override {}
  bool sawTubes = false;
};

struct BatchCase {
  const char* name;
  const char* autoexec;
  bool tubes;
};

class BatchWork : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchWork, FileWorkInABatchLoopKeepsTheTubesAway) {
  test::TempDir dir;
  const std::vector<uint8_t> image = machine::programImageFile("VORNA");
  std::ofstream(dir / "VORNA.EXE", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  std::ofstream(dir / "LOOP.BAT", std::ios::binary) << "TYPE LOOP.BAT\r\nLOOP\r\n";
  std::ofstream(dir / "AUTOEXEC.BAT", std::ios::binary) << GetParam().autoexec;

  machine::MachineConfig config;
  config.clock = machine::ClockKind::kVirtual;
  config.servicePointCost = 300;
  machine::Pc system(config);
  machine::Machine& m = system.machine;
  m.programs().add(platform::programInfo(saver::vornaProgram()));
  machine::DriveConfig c;
  c.letter = 'C';
  c.hostDirectory = dir.path();
  system.dos.addDrive(c);
  Watcher watcher;
  m.setHost(&watcher);
  m.setHostDeadline(kLookEvery);
  system.run();
  EXPECT_GE(m.now(), kRunFor);
  EXPECT_EQ(watcher.sawTubes, GetParam().tubes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchWork,
    testing::Values(BatchCase{"LoopingBatch", "@ECHO OFF\r\nVORNA 1\r\nLOOP\r\n", false},
                    BatchCase{"BatchThatEnds", "@ECHO OFF\r\nVORNA 1\r\nTYPE LOOP.BAT\r\n", true}),
    [](const testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

}  // namespace
