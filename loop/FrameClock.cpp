/*
 * Provides a clock on std::chrono's steady clock, which sleeps to wait, and one on a plain number,
 * which adds instead; in both, waiting zero, negative or NaN seconds does nothing.
 */
#include "loop/FrameClock.h"

#include <chrono>
#include <thread>

namespace earth {

double SteadyClock::Now() {
    std::chrono::duration<double> since = std::chrono::steady_clock::now().time_since_epoch();
    return since.count();
}

void SteadyClock::Wait(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

ManualClock::ManualClock(double start) : now(start) {}

double ManualClock::Now() { return now; }

void ManualClock::Wait(double seconds) {
    if (seconds > 0) now += seconds;
}

void ManualClock::Set(double seconds) { now = seconds; }

void ManualClock::Advance(double seconds) { now += seconds; }

}  // namespace earth
