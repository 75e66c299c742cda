#include "host/gif/recording_frontend.h"

#include <exception>
#include <iostream>

namespace host::gif {

RecordingFrontend::RecordingFrontend(std::unique_ptr<Frontend> inner,
                                     const std::filesystem::path& file)
    : inner_(std::move(inner)), recorder_(file) {}

RecordingFrontend::~RecordingFrontend() {
  // Frames come at the retrace, so the last one seen is shown one frame period more.
  const uint64_t end = lastFrameAt_ + machine::kPitHz / machine::kRetraceHz;
  try {
    recorder_.finish(end);
  } catch (const std::exception& e) {
    std::cerr << "vornapc: " << e.what() << "\n";
  }
}

void RecordingFrontend::present(machine::Machine& m) {
  lastFrameAt_ = m.now();
  recorder_.capture(m, lastFrameAt_);
  inner_->present(m);
}

}  // namespace host::gif
