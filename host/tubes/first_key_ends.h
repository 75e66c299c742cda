#pragma once
// A front-end whose first key ends the run instead of reaching the machine: a screen saver
// in a terminal goes away at a key, and the saver inside never sees it.
#include <memory>

#include "host/frontend.h"

namespace host::tubes {

class FirstKeyEnds : public Frontend {
 public:
  explicit FirstKeyEnds(std::unique_ptr<Frontend> inner) : inner_(std::move(inner)) {}

  void present(machine::Machine& m) override { inner_->present(m); }
  void pollInput(machine::Machine& m) override {
    inner_->pollInput(m);
    endOnKey(m);
  }
  void sleepUntil(machine::Machine& m, uint64_t until) override {
    inner_->sleepUntil(m, until);
    endOnKey(m);
  }
  int stopSignal() const override { return inner_->stopSignal(); }
  bool finishOutputs() override { return inner_->finishOutputs(); }

 private:
  static void endOnKey(machine::Machine& m) {
    if (m.keyboard().hasPending()) throw machine::PowerOff{};
  }
  std::unique_ptr<Frontend> inner_;
};

}  // namespace host::tubes
