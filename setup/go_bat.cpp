#include "setup/go_bat.h"

#include <span>

#include "platform/services.h"

namespace setup {
namespace {
constexpr uint8_t kDefaultSpeed = '6';
constexpr uint8_t kSaverName[] = {'V', 'O', 'R', 'N', 'A', ' '};
static_assert(sizeof kSaverName + kParameterCount + 2 == kGoBatBytes);
}  // namespace

void readGoBat(SetupProgram& p) {
  std::array<uint8_t, kGoBatBufferBytes>& buffer = p.goBatBuffer;
  if (platform::findFirst(p, "GO.BAT") == 0) {
    const uint16_t handle = platform::openFile(p, "go.bat");
    platform::readFile(p, handle, std::span<uint8_t>(buffer));
    platform::closeFile(p, handle);
  }
  // The first six bytes are not examined: a path in front of the name shifts nothing.
  for (size_t i = 0; i < kParameterCount; ++i) {
    uint8_t& c = buffer[kGoBatParametersAt + i];
    if (!isDigit(c)) c = ' ';
    p.parameters[i] = c;
  }
  if (!isDigit(p.parameters[kSpeed])) p.parameters[kSpeed] = kDefaultSpeed;
}

void writeGoBat(SetupProgram& p) {
  std::array<uint8_t, kGoBatBufferBytes>& buffer = p.goBatBuffer;
  for (size_t i = 0; i < kParameterCount; ++i) {
    const uint8_t c = p.parameters[i];
    buffer[kGoBatParametersAt + i] = i == kSpeed && c == kDefaultSpeed ? uint8_t(' ') : c;
  }
  buffer[kGoBatParametersAt + kParameterCount] = 0x0D;
  buffer[kGoBatParametersAt + kParameterCount + 1] = 0x0A;
  const uint16_t handle = platform::createFile(p, "go.bat");
  // A write cut short by a full disk brings up the file error screen as a refused one does.
  platform::writeFile(p, handle, std::span<const uint8_t>(kSaverName));
  platform::writeFile(
      p, handle, std::span<const uint8_t>(buffer).subspan(kGoBatParametersAt, kParameterCount + 2));
  platform::closeFile(p, handle);
}

}  // namespace setup
