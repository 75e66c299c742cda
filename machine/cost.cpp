#include "machine/cost.h"

namespace machine::cost {

uint64_t serviceNanos(uint8_t n, uint8_t ah) {
  switch (n) {
    case 0x10:  // video BIOS: a mode set clears and reloads the DAC; a scroll moves the page
      if (ah == 0x00) return 20'000'000;
      if (ah == 0x06 || ah == 0x07) return 1'500'000;
      return 40'000;
    case 0x13:  // a sector of the hard disk, as a caching controller gives it on average
      return 5'000'000;
    case 0x16:  // keyboard status or read
      return 6'000;
    case 0x1A:
    case 0x15:
      return 10'000;
    case 0x21:  // DOS: its dispatch, the function and its checks; files add the disk
      return 60'000;
    default:
      return 10'000;
  }
}

}  // namespace machine::cost
