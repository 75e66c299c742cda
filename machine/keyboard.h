#pragma once
// The keyboard controller: scan-code set 1 bytes waiting for IRQ1, read from port 60h.
#include <cstdint>
#include <deque>

namespace machine {

namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kLeftShift = 0x2A,
                  kRightShift = 0x36, kCtrl = 0x1D, kAlt = 0x38, kSpace = 0x39, kF1 = 0x3B,
                  kF10 = 0x44, kUp = 0x48, kLeft = 0x4B, kRight = 0x4D, kDown = 0x50, kBreak = 0x80;
}  // namespace scan

class Keyboard {
 public:
  // A make code carries the cp866 character the key gives with the current shift state; the
  // BIOS keyboard handler stores both in the buffer. Break codes have bit 7 set.
  void queueScanCode(uint8_t code, uint8_t character = 0) { queue_.push_back({code, character}); }
  void pressAndRelease(uint8_t make, uint8_t character) {
    queueScanCode(make, character);
    queueScanCode(uint8_t(make | scan::kBreak));
  }
  bool hasPending() const { return !queue_.empty(); }
  size_t pendingCount() const { return queue_.size(); }
  // The controller moves the next byte to its output port when it raises IRQ1.
  void latchNext() {
    if (queue_.empty()) return;
    data_ = queue_.front().code;
    dataChar_ = queue_.front().character;
    queue_.pop_front();
  }
  uint8_t port60() const { return data_; }
  uint8_t latchedCharacter() const { return dataChar_; }
  void reset() { *this = Keyboard{}; }

 private:
  struct Byte {
    uint8_t code;
    uint8_t character;
  };
  std::deque<Byte> queue_;
  uint8_t data_ = 0;
  uint8_t dataChar_ = 0;
};

}  // namespace machine
