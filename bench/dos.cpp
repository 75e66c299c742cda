// The DOS and the shell: booting to the prompt, and the file calls programs make.
#include "machine/dos/dos.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// Times DOS work on a scratch host directory that each benchmark fills, mounts as drive C and
// deletes at the end. The boot benchmark builds a machine per iteration and runs it until the host
// link powers it off at the first key wait. The file-call benchmarks power one machine on, then
// issue INT 21h calls on it directly. The process id in the directory name keeps simultaneous runs
// apart.
struct BenchDrive {
  BenchDrive() {
    path = fs::temp_directory_path() / ("vpc-bench-dos-" + std::to_string(::getpid()));
    fs::create_directories(path);
    std::ofstream(path / "AUTOEXEC.BAT") << "@ECHO OFF\r\nECHO Welcome\r\nECHO.\r\n";
    std::ofstream(path / "GO.BAT") << "VORNA 2      \r\n";
    for (int i = 0; i < 100; ++i) std::ofstream(path / ("FILE" + std::to_string(i) + ".TXT")) << i;
  }
  ~BenchDrive() { fs::remove_all(path); }
  fs::path path;
};

// Ends the run as soon as the shell waits for a key at its prompt.
struct StopAtPrompt : machine::HostLink {
  void onDeadline(machine::Machine&) override {}
  void onKeyWait(machine::Machine& m) override { m.powerOffNow(); }
  void sleepUntil(machine::Machine&, uint64_t) override {}
};

void BM_BootThroughAutoexecToThePrompt(benchmark::State& state) {
  BenchDrive c;
  StopAtPrompt host;
  for (auto _ : state) {
    machine::Pc system(test::virtualClock());
    machine::Machine& m = system.machine;
    system.dos.addDrive({'C', c.path, false, true, std::nullopt});
    m.setHost(&host);
    system.run();
  }
}
BENCHMARK(BM_BootThroughAutoexecToThePrompt)->Unit(benchmark::kMillisecond);

struct PoweredDos {
  explicit PoweredDos(const fs::path& c) : system(test::virtualClock()) {
    system.dos.addDrive({'C', c, false, true, std::nullopt});
    system.powerOn();
    // Puts the stack at 8000:FFFE, well away from the path and read buffer in segment 3000.
    m.cpu().ss = 0x8000;
    m.cpu().sp = 0xFFFE;
  }
  machine::Regs pathCall(uint8_t ah, uint8_t al, const char* path) {
    // The extra byte copies the terminating zero, which DOS needs to find the end of a path.
    m.memory().copyIn({0x3000, 0}, path, std::strlen(path) + 1);
    machine::Regs r;
    r.setAh(ah);
    r.setAl(al);
    r.ds = 0x3000;
    r.dx = 0;
    return m.interrupt(0x21, r);
  }
  machine::Pc system;
  machine::Machine& m = system.machine;
};

void BM_OpenReadCloseOfGoBat(benchmark::State& state) {
  BenchDrive c;
  PoweredDos pc(c.path);
  for (auto _ : state) {
    const uint16_t handle = pc.pathCall(0x3D, 0, "C:\\GO.BAT").ax;
    machine::Regs r;
    r.setAh(0x3F);
    r.bx = handle;
    // GO.BAT is exactly 15 bytes, 13 characters plus CR and LF, so one read takes it whole. It
    // lands at 3000:0100, clear of the path at 3000:0000.
    r.cx = 15;
    r.ds = 0x3000;
    r.dx = 0x100;
    pc.m.interrupt(0x21, r);
    r.setAh(0x3E);
    pc.m.interrupt(0x21, r);
  }
}
BENCHMARK(BM_OpenReadCloseOfGoBat);

void BM_FindFirstInADirectoryOf100Files(benchmark::State& state) {
  BenchDrive c;
  PoweredDos pc(c.path);
  for (auto _ : state) benchmark::DoNotOptimize(pc.pathCall(0x4E, 0, "GO.BAT").carry());
}
BENCHMARK(BM_FindFirstInADirectoryOf100Files);

}  // namespace
