#pragma once
// The DOS build's measure of the timer frame (saver/timer_frame.h): probes on INT 08h and INT
// 1Ch for two ticks, as vornapc's probeTimerFrame does with placed code.
#include "saver/timer_frame.h"

namespace saver::dos {

// Hooks both vectors, waits for two ticks with interrupts on (ten at most), puts both back.
TimerFrameLayout probeTimerFrame();

}  // namespace saver::dos
