#pragma once
// A vornapc machine booted only to show the tubes: the package's resident saver started
// without a delay, which runs its animation in the foreground until a key, from a private
// read-only drive A: that holds nothing but VORNA.EXE. No drive C:, nothing of the user's.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "machine/pc/pc.h"

namespace host::tubes {

struct TubesSetup {
  std::array<char, 6> parameters{'6', ' ', ' ', ' ', ' ', ' '};  // digits and blanks only
  machine::ClockKind clock = machine::ClockKind::kReal;
  std::optional<uint32_t> seed;  // the boot tick count
};

// "A:\VORNA 0" and the six characters: delay "0" is no valid delay, so the saver shows its
// animation at once instead of going resident.
std::string tubesCommand(const std::array<char, 6>& parameters);

// The size range character -size random stands for: one of small, middle and large, from the
// seed when there is one (so a seeded run repeats), else from the host's entropy.
char randomSizeCharacter(std::optional<uint32_t> seed);

class TubesMachine {
 public:
  // Throws std::runtime_error when the private drive cannot be made.
  explicit TubesMachine(const TubesSetup& setup);
  ~TubesMachine();
  TubesMachine(const TubesMachine&) = delete;
  TubesMachine& operator=(const TubesMachine&) = delete;

  machine::Machine& machine() { return pc_->machine; }
  machine::Pc& pc() { return *pc_; }
  const std::filesystem::path& diskDirectory() const { return disk_; }

 private:
  std::filesystem::path disk_;
  std::unique_ptr<machine::Pc> pc_;
};

}  // namespace host::tubes
