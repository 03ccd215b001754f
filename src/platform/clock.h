// The wall clock, behind an interface so that tests can fix the time and compare outputs
// (log lines, PDF creation dates) byte for byte.
#ifndef MORVENTO_PLATFORM_CLOCK_H_
#define MORVENTO_PLATFORM_CLOCK_H_

namespace morvento::platform {

// A local calendar date and time of day.
struct CivilTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilTime Now() const = 0;
  // Waits; the fixed clock of tests only counts the time it was asked to wait.
  virtual void SleepFor(int milliseconds) const = 0;
};

// The machine's local time.
class SystemClock final : public Clock {
 public:
  CivilTime Now() const override;
  void SleepFor(int milliseconds) const override;
};

// Always answers the time it was given.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(CivilTime t) : time_(t) {}
  CivilTime Now() const override { return time_; }
  void SleepFor(int milliseconds) const override { slept_ms_ += milliseconds; }
  void Set(CivilTime t) { time_ = t; }
  // The total of the waits asked for so far.
  long slept_ms() const { return slept_ms_; }

 private:
  CivilTime time_;
  mutable long slept_ms_ = 0;
};

}  // namespace morvento::platform

#endif  // MORVENTO_PLATFORM_CLOCK_H_
