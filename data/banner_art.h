#pragma once
// The banner's pictures: the scene at the pole's foot, the knob on top of the pole and the six
// frames of the flag. Generated at build time from data/art/banner.txt.
#include <array>
#include <cstddef>
#include <cstdint>

namespace data {

constexpr uint16_t sceneRows = 55;
constexpr uint16_t sceneCols = 46;
extern const std::array<uint8_t, 4 + sceneRows * sceneCols> sceneImage;

constexpr uint16_t knobRows = 5;
constexpr uint16_t knobCols = 5;
extern const std::array<uint8_t, 4 + knobRows * knobCols> knobImage;

constexpr uint16_t flagFrameRows = 34;
constexpr uint16_t flagFrameCols = 45;
constexpr size_t flagFrameCount = 6;
extern const std::array<std::array<uint8_t, 4 + flagFrameRows * flagFrameCols>, flagFrameCount>
    flagFrameImages;

}  // namespace data
