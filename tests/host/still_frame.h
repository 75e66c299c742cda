#pragma once
// The frame a run shows at the first 70 Hz present at or after a machine time (as vornatubes
// -still takes its picture); the run is switched off there.
#include "host/frontend.h"
#include "host/render/display_changes.h"
#include "host/session.h"
#include "host/tubes/tubes_machine.h"

namespace test_tubes {

class StillFrame : public host::Frontend {
 public:
  explicit StillFrame(uint64_t at) : at_(at) {}
  void present(machine::Machine& m) override {
    if (m.now() < at_) return;
    tracker.update(m);
    throw machine::PowerOff{};
  }
  void pollInput(machine::Machine&) override {}
  void sleepUntil(machine::Machine&, uint64_t) override {}
  host::render::DisplayTracker tracker;

 private:
  uint64_t at_;
};

// The tubes machine of `setup` run on the virtual clock until `still` has its frame.
inline void runTubesTo(host::tubes::TubesSetup setup, StillFrame& still) {
  setup.clock = machine::ClockKind::kVirtual;
  host::tubes::TubesMachine tubes(setup);
  std::ostringstream diagnostics;
  host::Session session(still, true, std::nullopt, diagnostics);
  session.run(tubes.pc());
}

inline uint64_t countsAt(double seconds) {
  return uint64_t(seconds * double(machine::kPitHz));
}

}  // namespace test_tubes
