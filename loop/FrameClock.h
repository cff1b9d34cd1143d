#pragma once

// The time a frame loop measures and waits on, in seconds:
//
//   earth::SteadyClock steady;          // the machine's monotonic time, real pauses
//   double start = steady.Now();
//   steady.Wait(0.016);                 // steady.Now() - start >= 0.016
//
//   earth::ManualClock clock;           // a test's time: 0 until it is moved
//   clock.Advance(0.5);                 // clock.Now() == 0.5
//   clock.Wait(0.016);                  // no pause: clock.Now() == 0.516
//   clock.Set(10.0);                    // clock.Now() == 10.0

namespace earth {

// A source of time for a frame loop. Its origin is the clock's own, so only
// differences between two readings mean anything.
class FrameClock {
public:
    // Any clock may be destroyed through a FrameClock pointer.
    virtual ~FrameClock() = default;
    // The time now, in seconds.
    virtual double Now() = 0;
    // Lets seconds pass on this clock before it returns (none when seconds
    // is not positive).
    virtual void Wait(double seconds) = 0;
};

// The machine's monotonic time (std::chrono::steady_clock): it never goes
// back, whatever is done to the wall clock. Wait sleeps the calling thread
// for at least that long.
class SteadyClock : public FrameClock {
public:
    // The steady clock's time; a real sleep of the thread.
    double Now() override;
    void Wait(double seconds) override;
};

// Time that moves only when told to, so that a test or a replay gives every
// frame the time it chooses. Wait moves it on by the time asked, at once.
class ManualClock : public FrameClock {
public:
    // A clock that reads start seconds.
    explicit ManualClock(double start = 0.0);
    // The time it reads; Wait moves it on by seconds (when positive) at once.
    double Now() override;
    void Wait(double seconds) override;
    // Makes the clock read seconds from now on, earlier than before or later.
    void Set(double seconds);
    // Moves the clock on by seconds (back when negative).
    void Advance(double seconds);

private:
    double now;
};

}  // namespace earth
