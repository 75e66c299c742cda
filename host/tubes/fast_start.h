#pragma once
// Ends the machine's fast start at the first frame of the picture: the PC boots and the saver
// starts as fast as the host can, so the tubes show at once; from the first mode-13h frame
// with something drawn on it (the logo) on, machine time follows the host's clock and the
// tubes run at the reference PC's pace.
#include <algorithm>
#include <memory>

#include "host/frontend.h"
#include "host/render/text_page.h"
#include "machine/memory.h"

namespace host::tubes {

class HostClockFromFirstPicture : public Frontend {
 public:
  explicit HostClockFromFirstPicture(std::unique_ptr<Frontend> inner) : inner_(std::move(inner)) {}

  void present(machine::Machine& m) override {
    inner_->present(m);
    if (!following_ && somethingDrawn(m.memory())) {
      m.followHostClock();
      following_ = true;
    }
  }
  void pollInput(machine::Machine& m) override { inner_->pollInput(m); }
  void sleepUntil(machine::Machine& m, uint64_t until) override { inner_->sleepUntil(m, until); }
  int stopSignal() const override { return inner_->stopSignal(); }
  bool finishOutputs() override { return inner_->finishOutputs(); }

 private:
  // Mode 13h, and not all of the screen one colour as the mode set left it.
  static bool somethingDrawn(const machine::Memory& memory) {
    if (!render::isGraphicsMode(memory.read8(machine::bda::kVideoMode))) return false;
    const uint8_t* screen = memory.at(machine::addr::kScreen);
    return std::any_of(screen, screen + 320 * 200, [&](uint8_t p) { return p != screen[0]; });
  }

  std::unique_ptr<Frontend> inner_;
  bool following_ = false;
};

}  // namespace host::tubes
