#pragma once
// The banner's pictures: the scene at the pole's foot, the knob on top of the pole and the six
// frames of the flag. Generated at build time from data/art/banner.txt.
#include <array>
#include <cstddef>
#include <cstdint>

namespace data {

constexpr uint16_t kSceneRows = 55;
constexpr uint16_t kSceneCols = 46;
extern const std::array<uint8_t, 4 + kSceneRows * kSceneCols> sceneImage;

constexpr uint16_t kKnobRows = 5;
constexpr uint16_t kKnobCols = 5;
extern const std::array<uint8_t, 4 + kKnobRows * kKnobCols> knobImage;

constexpr uint16_t kFlagFrameRows = 34;
constexpr uint16_t kFlagFrameCols = 45;
constexpr size_t kFlagFrameCount = 6;
extern const std::array<std::array<uint8_t, 4 + kFlagFrameRows * kFlagFrameCols>, kFlagFrameCount>
    flagFrameImages;

}  // namespace data
