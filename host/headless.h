#pragma once
// The front-end that shows nothing: scripted runs and tests.
#include "host/frontend.h"

namespace host {

class HeadlessFrontend : public Frontend {
 public:
  void present(machine::Machine&) override {}
  void pollInput(machine::Machine&) override {}
  // No input can arrive, so it sleeps the whole time.
  void sleepUntil(machine::Machine& m, uint64_t until) override;
};

}  // namespace host
