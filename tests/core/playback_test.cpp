#include "core/sequence/playback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/render/float_fault.h"

namespace qm {
namespace {

constexpr int64_t kMs = 1'000'000;

// Time moves only when a frame is shown or the player sleeps.
class FakeClock : public PlaybackClock {
 public:
  int64_t showNs = 0;       // how long each show takes
  int64_t oversleepNs = 0;  // waking after the deadline
  int earlyWakes = 0;       // sleeps that return halfway to the deadline
  int64_t now = 5 * kMs;    // not zero, so absolute deadlines show
  std::vector<std::string> log;

  int64_t NowNs() override { return now; }
  void SleepUntilNs(int64_t deadline) override {
    log.push_back("sleep to " + Ms(deadline) + " at " + Ms(now));
    if (earlyWakes > 0) {
      --earlyWakes;
      now += (deadline - now) / 2;
    } else if (deadline > now) {
      now = deadline + oversleepNs;
    }
  }
  void Show(int32_t k) {
    log.push_back("show " + std::to_string(k) + " at " + Ms(now));
    now += showNs;
  }
  static std::string Ms(int64_t ns) { return std::to_string((ns - 5 * kMs) / kMs); }
};

TEST(RunPlayback, ShowsEveryFrameOnePeriodAfterThePreviousBegan) {
  struct Case {
    const char* name;
    int32_t frames;
    float period;
    int64_t showNs, oversleepNs;
    int earlyWakes;
    std::vector<std::string> log;
    int64_t endMs;
  };
  const Case cases[] = {
      {"instant shows",
       3,
       0.125f,
       0,
       0,
       0,
       {"show 0 at 0", "sleep to 125 at 0", "show 1 at 125", "sleep to 250 at 125", "show 2 at 250",
        "sleep to 375 at 250"},
       375},
      {"showing counts toward the period",
       2,
       0.125f,
       50 * kMs,
       0,
       0,
       {"show 0 at 0", "sleep to 125 at 50", "show 1 at 125", "sleep to 250 at 175"},
       250},
      {"a show of exactly one period never waits",
       2,
       0.125f,
       125 * kMs,
       0,
       0,
       {"show 0 at 0", "show 1 at 125"},
       250},
      {"slow shows overrun: back to back",
       3,
       0.125f,
       200 * kMs,
       0,
       0,
       {"show 0 at 0", "show 1 at 200", "show 2 at 400"},
       600},
      {"a late wake starts the next period",
       2,
       0.125f,
       0,
       10 * kMs,
       0,
       {"show 0 at 0", "sleep to 125 at 0", "show 1 at 135", "sleep to 260 at 135"},
       270},
      {"an early wake sleeps again",
       1,
       0.125f,
       0,
       0,
       2,
       {"show 0 at 0", "sleep to 125 at 0", "sleep to 125 at 62", "sleep to 125 at 93"},
       125},
      {"negative rate: no waits",
       3,
       -0.2f,
       1 * kMs,
       0,
       0,
       {"show 0 at 0", "show 1 at 1", "show 2 at 2"},
       3},
      {"single frame held a full period",
       1,
       0.5f,
       0,
       0,
       0,
       {"show 0 at 0", "sleep to 500 at 0"},
       500},
      {"no frames", 0, 0.5f, 0, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    clock.showNs = c.showNs;
    clock.oversleepNs = c.oversleepNs;
    clock.earlyWakes = c.earlyWakes;
    RunPlayback(c.frames, c.period, clock, [&](int32_t k) { clock.Show(k); });
    EXPECT_EQ(clock.log, c.log) << c.name;
    EXPECT_EQ(FakeClock::Ms(clock.now), std::to_string(c.endMs)) << c.name;
  }
}

TEST(RunPlayback, WaitsAtLeastTheFloatPeriod) {
  // 0.1f is a little more than 100 ms: 100 ms exactly is not yet enough.
  FakeClock clock;
  clock.showNs = 100 * kMs;
  RunPlayback(1, 0.1f, clock, [&](int32_t k) { clock.Show(k); });
  ASSERT_EQ(clock.log.size(), 2u);
  EXPECT_EQ(clock.now - 5 * kMs, 100 * kMs + 2);
}

TEST(PlaybackPeriod, ReciprocalOrFault) {
  EXPECT_EQ(PlaybackPeriod(10.0f), 0.1f);
  EXPECT_EQ(PlaybackPeriod(-5.0f), -0.2f);
  EXPECT_EQ(PlaybackPeriod(0.1f), 10.0f);
  struct Case {
    float rate;
    const char* message;
  };
  const Case cases[] = {{0.0f, "Floating point division by zero"},
                        {-0.0f, "Floating point division by zero"},
                        {1e-45f, "Floating point overflow"}};
  for (const Case& c : cases) {
    try {
      PlaybackPeriod(c.rate);
      ADD_FAILURE() << c.rate << " gave a period";
    } catch (const FloatFault& e) {
      EXPECT_STREQ(e.what(), c.message) << c.rate;
    }
  }
}

}  // namespace
}  // namespace qm
