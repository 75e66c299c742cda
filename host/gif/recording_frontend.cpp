#include "host/gif/recording_frontend.h"

#include <exception>
#include <iostream>
#include <utility>

namespace host::gif {

RecordingFrontend::RecordingFrontend(std::unique_ptr<Frontend> inner,
                                     const std::filesystem::path& file, uint64_t limitBytes)
    : inner_(std::move(inner)), recorder_(file, limitBytes), file_(file), limitBytes_(limitBytes) {}

RecordingFrontend::~RecordingFrontend() {
  finishOutputs();
}

void RecordingFrontend::present(machine::Machine& m) {
  lastFrameAt_ = m.now();
  if (!failed_) {
    try {
      recorder_.capture(m, lastFrameAt_);
      if (recorder_.limitReached() && !saidLimit_) {
        saidLimit_ = true;
        const uint64_t seconds = recorder_.recordedCentiseconds() / 100;
        std::cerr << "vornapc: --record: " << file_.string() << " stops at its limit of "
                  << limitBytes_ / (1024 * 1024) << " MB, after " << seconds / 60 << " min "
                  << seconds % 60 << " s recorded; the run goes on (see --record-limit)\n";
      }
    } catch (const HostOutputError& e) {
      // The machine goes on without its recording; the run's status tells it at the end.
      std::cerr << "vornapc: " << e.what() << "; the recording stops here\n";
      failed_ = true;
    }
  }
  inner_->present(m);
}

bool RecordingFrontend::finishOutputs() {
  if (!failed_ && !finished_) {
    // Frames come at the retrace, so the last one seen is shown one frame period more.
    const uint64_t end = lastFrameAt_ + machine::kPitHz / machine::kRetraceHz;
    try {
      recorder_.finish(end);
    } catch (const std::exception& e) {
      std::cerr << "vornapc: " << e.what() << "\n";
      failed_ = true;
    }
  }
  finished_ = true;
  return !failed_ && inner_->finishOutputs();
}

}  // namespace host::gif
