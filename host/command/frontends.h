#pragma once
// Choosing and creating the front-end from the command line.
#include <memory>
#include <ostream>

#include "host/frontend.h"
#include "host/options.h"

namespace host {

struct FrontendChoice {
  std::unique_ptr<Frontend> frontend;
  FrontendKind kind = FrontendKind::kHeadless;  // what was chosen, never kAuto
  bool presentsFrames = false;                  // whether the session should present at 70 Hz
};

// The front-end the options ask for; with kAuto the best one this host offers. What the user
// should know about the choice goes to `notes`. Throws OptionError when it cannot start.
FrontendChoice makeFrontend(const Options& options, std::ostream& notes);

}  // namespace host
