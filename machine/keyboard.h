#pragma once
// The keyboard controller: scan-code set 1 bytes waiting for IRQ1, read from port 60h. It knows
// nothing of characters; the BIOS keyboard interrupt translates the codes (keyboard_layout.h).
#include <cstdint>
#include <deque>

namespace machine {

namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kCtrl = 0x1D,
                  kLeftShift = 0x2A, kRightShift = 0x36, kKeypadStar = 0x37, kAlt = 0x38,
                  kSpace = 0x39, kCapsLock = 0x3A, kF1 = 0x3B, kF10 = 0x44, kNumLock = 0x45,
                  kScrollLock = 0x46, kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B,
                  kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kInsert = 0x52,
                  kDelete = 0x53, kF11 = 0x57, kF12 = 0x58, kY = 0x15;
// Bit 7 marks a break (release) code.
constexpr uint8_t kBreak = 0x80;
// Prefixes: E0h before the grey keys of an enhanced keyboard, E1h before Pause.
constexpr uint8_t kExtended = 0xE0, kPausePrefix = 0xE1;
}  // namespace scan

class Keyboard {
 public:
  void queueScanCode(uint8_t code) { queue_.push_back(code); }
  void pressAndRelease(uint8_t make) {
    queueScanCode(make);
    queueScanCode(uint8_t(make | scan::kBreak));
  }
  bool hasPending() const { return !queue_.empty(); }
  size_t pendingCount() const { return queue_.size(); }
  // The controller moves the next byte to its output port when it raises IRQ1.
  void latchNext() {
    if (queue_.empty()) return;
    data_ = queue_.front();
    queue_.pop_front();
  }
  uint8_t port60() const { return data_; }
  void reset() { *this = Keyboard{}; }

 private:
  std::deque<uint8_t> queue_;
  uint8_t data_ = 0;
};

}  // namespace machine
