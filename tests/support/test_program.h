#pragma once
// A powered-on machine with one program loaded, for tests that need a running program's state
// without booting the shell. Header-only so every room's tests can use it.
#include <functional>
#include <memory>

#include "machine/pc/pc.h"
#include "platform/vornapc/program_info.h"
#include "tests/support/test_machine.h"
#include "tests/support/typist.h"

namespace test {

// A program of `imageParagraphs` loaded at kTestPsp on a powered-on machine.
// State is platform::Process, kit::Program or any type constructible from a platform::Launch.
template <typename State>
struct TestProgram {
  // `beforePowerOn` configures DOS first (drives, say).
  explicit TestProgram(uint16_t imageParagraphs = 0x1000,
                       machine::MachineConfig config = virtualClock(),
                       const std::function<void(machine::Dos&)>& beforePowerOn = {})
      : pc(config),
        m(pc.machine),
        launch{platform::Target{m}, kTestPsp, uint16_t(kTestPsp + 0x10 + imageParagraphs),
               "C:\\TEST.EXE", uint16_t(kTestPsp + 0x10)} {
    if (beforePowerOn) beforePowerOn(pc.dos);
    m.setHost(&keys);
    pc.powerOn();
    m.cpu().codeSegment = uint16_t(kTestPsp + 0x10);
    m.cpu().ss = uint16_t(launch.endSegment - 0x20);
    m.cpu().sp = 0x0200;
    state = std::make_unique<State>(launch);
  }
  State& p() { return *state; }

  machine::Pc pc;
  machine::Machine& m;
  Typist keys;
  platform::Launch launch;
  std::unique_ptr<State> state;
};

}  // namespace test
