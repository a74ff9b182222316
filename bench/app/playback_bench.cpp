// Playback at 50 frames/s on workload S (24 frames of 2000 x 2000 over their
// terrain), 1200 x 800 of each frame on view, on the real clock. A frame
// starts when its paint begins; its schedule is one period after the previous
// frame started. Counters, over every frame of every playback:
//   late_ms   the most a frame started away from its schedule, late or early
//   late_median_ms  the median of that
//   drift_ms  the most a frame started away from first start + index x period
//   wake_ms   the most the clock's sleep overslept its deadline (the system's part)
//   pick_ms   the most from a wait's end to the next frame's paint (the viewer's
//             part of a frame's lateness: taking the frame, mapping its copy)
//   show_ms   the most a frame's showing took from its paint's start (the view
//             coloured, the list and the docks), which must stay within a period
//   pick_median_ms, show_median_ms  their medians
//   cpu       process CPU time (user + system) per wall time while playing
// PlaybackFromTheDisk plays S from its copies in the cache folder with room
// for 4 frames, the copies' pages dropped from the system's cache before each
// playback (posix_fadvise DONTNEED): no frame may wait for the disk, so a frame
// not read in time is passed over (counted as passed).
// PlaybackClockAlone is the peer: the same clock and timer on the same event
// loop showing nothing, the machine's own lateness in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/playback_timer.h"
#include "bench_window.h"
#include "core/store/grid_cache.h"
#include "core/text/rate_text.h"

namespace {

constexpr QSize kView{1200, 800};
constexpr double kPeriodMs = 20.0;

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int64_t Ns(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The real clock, noting how late each sleep ends, when each wait ended and
// when each showing handed back to the timer.
class WatchedClock : public qm::SteadyClock {
 public:
  double oversleptMs = 0.0;
  std::vector<int64_t> waitEnds;  // each sleep's return
  std::vector<int64_t> asked;     // each question of how long to idle

  void SleepUntilNs(int64_t deadline) override {
    qm::SteadyClock::SleepUntilNs(deadline);
    const int64_t now = NowNs();
    waitEnds.push_back(now);
    oversleptMs = std::max(oversleptMs, static_cast<double>(now - deadline) / 1e6);
  }
  int64_t IdleBeforeNs(int64_t deadline) override {
    asked.push_back(NowNs());
    return qm::SteadyClock::IdleBeforeNs(deadline);
  }
};

// The first of the sorted `times` at or after `t`, if any.
std::optional<int64_t> FirstFrom(const std::vector<int64_t>& times, int64_t t) {
  auto it = std::lower_bound(times.begin(), times.end(), t);
  if (it == times.end()) return std::nullopt;
  return *it;
}

// The lateness of the frames of several playbacks, and the viewer's part of it.
class Lateness {
 public:
  // One playback: each frame's start, as the clock counts.
  void Add(const std::vector<int64_t>& starts, const WatchedClock& clock) {
    for (std::size_t k = 0; k < starts.size(); ++k) {
      if (std::optional<int64_t> handed = FirstFrom(clock.asked, starts[k]))
        show_.push_back(static_cast<double>(*handed - starts[k]) / 1e6);
      if (k == 0) continue;
      const double gap = static_cast<double>(starts[k] - starts[k - 1]) / 1e6;
      late_.push_back(std::fabs(gap - kPeriodMs));
      drift_ = std::max(drift_, std::fabs(static_cast<double>(starts[k] - starts[0]) / 1e6 -
                                          kPeriodMs * static_cast<double>(k)));
      // The wait that ended this frame's predecessor's period.
      auto end = std::upper_bound(clock.waitEnds.begin(), clock.waitEnds.end(), starts[k]);
      if (end != clock.waitEnds.begin() && *std::prev(end) > starts[k - 1])
        pick_.push_back(static_cast<double>(starts[k] - *std::prev(end)) / 1e6);
    }
  }
  void Report(benchmark::State& state, const WatchedClock& clock) {
    const auto most = [&](std::vector<double>& v, const std::string& name) {
      if (v.empty()) return;
      std::sort(v.begin(), v.end());
      state.counters[name + "_ms"] = v.back();
      state.counters[name + "_median_ms"] = v[v.size() / 2];
    };
    most(late_, "late");
    most(pick_, "pick");
    most(show_, "show");
    state.counters["drift_ms"] = drift_;
    state.counters["wake_ms"] = clock.oversleptMs;
  }

 private:
  std::vector<double> late_;
  std::vector<double> pick_;
  std::vector<double> show_;
  double drift_ = 0.0;
};

std::vector<int64_t> StartsNs(const qm::bench::PaintWatch& watch) {
  std::vector<int64_t> out;
  for (const auto& t : watch.starts) out.push_back(Ns(t));
  return out;
}

// Drops every copy in the cache folder from the system's cache (those mapped
// by the window stay).
void EvictCopies() {
  const std::optional<std::string> folder = qm::GridCache::DefaultFolder();
  if (!folder || !std::filesystem::exists(*folder)) return;
  for (const auto& e : std::filesystem::directory_iterator(*folder)) {
    const int fd = ::open(e.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

void Play(benchmark::State& state, const qm::bench::Workload* s,
          std::optional<uint64_t> cacheMemory, bool fromTheDisk = false) {
  auto clock = std::make_unique<WatchedClock>();
  WatchedClock* watchedClock = clock.get();
  const std::optional<std::string> dem =
      s->dem.empty() ? std::nullopt : std::optional<std::string>(s->dem);
  auto window = qm::bench::OpenWindow(dem, qm::bench::Paths(s->frames, s->frames.size()), kView,
                                      std::move(clock), cacheMemory);
  window->FPSBox->setCurrentIndex(window->FPSBox->findText(QStringLiteral("50")));
  window->FPSBoxChange();
  if (window->FrameRate() != 50.0f) return state.SkipWithError("the rate did not become 50");
  Lateness lateness;
  double cpu = 0.0;
  double wall = 0.0;
  double passed = 0;
  for (auto _ : state) {
    if (fromTheDisk) {
      state.PauseTiming();
      window->FileListBox->setCurrentIndex(0);
      window->FileListBoxChange();
      EvictCopies();
      state.ResumeTiming();
    }
    qm::bench::PaintWatch watch(window->MainImage);
    watchedClock->waitEnds.clear();
    watchedClock->asked.clear();
    const double cpuBefore = qm::bench::CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    window->PlayBtnClick();
    QString note;
    while (window->Playing()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      const QString now = window->NoticeStatus->text();
      if (now != note && now.startsWith(QLatin1String(qm::kPlaybackNote))) ++passed;
      note = now;
    }
    wall += Ms(std::chrono::steady_clock::now() - wallBefore) / 1000.0;
    cpu += qm::bench::CpuSeconds() - cpuBefore;
    if (watch.starts.size() != s->frames.size()) {
      return state.SkipWithError(
          ("not one paint per frame: " + std::to_string(watch.starts.size()) + " paints, " +
           std::to_string(s->frames.size()) + " frames")
              .c_str());
    }
    lateness.Add(StartsNs(watch), *watchedClock);
  }
  lateness.Report(state, *watchedClock);
  state.counters["cpu"] = cpu / wall;
  state.counters["passed"] = passed / static_cast<double>(state.iterations());
}

void Playback(benchmark::State& state) {
  const auto s = qm::bench::FindWorkload("S");
  if (!s) return state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
  Play(state, &*s, std::nullopt);
}

// The frames of $QM_BENCH_FRAMES (h-*.asc, over $QM_BENCH_DEM if set) with
// $QM_BENCH_BUDGET bytes for frames held at once: a sequence beyond its
// memory, its frames mapped from the cache folder ahead of the play.
void PlaybackBeyondMemory(benchmark::State& state) {
  const char* folder = std::getenv("QM_BENCH_FRAMES");
  const char* budget = std::getenv("QM_BENCH_BUDGET");
  if (!folder || !budget) return state.SkipWithError("QM_BENCH_FRAMES and QM_BENCH_BUDGET unset");
  qm::bench::Workload w;
  if (const char* dem = std::getenv("QM_BENCH_DEM")) w.dem = dem;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("h-", 0) == 0) w.frames.push_back(e.path().string());
  std::sort(w.frames.begin(), w.frames.end());
  Play(state, &w, std::stoull(budget));
  state.counters["frames"] = static_cast<double>(w.frames.size());
}

void PlaybackFromTheDisk(benchmark::State& state) {
  const auto s = qm::bench::FindWorkload("S");
  if (!s) return state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
  Play(state, &*s, uint64_t{64} << 20, true);
}

// The clock and the timer alone: 384 frames that show nothing.
void PlaybackClockAlone(benchmark::State& state) {
  WatchedClock clock;
  qm::PlaybackTimer timer(clock);
  Lateness lateness;
  double cpu = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    std::vector<int64_t> starts;
    clock.waitEnds.clear();
    clock.asked.clear();
    const double cpuBefore = qm::bench::CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    timer.Start(384, 1.0f / 50.0f, [&](int32_t) { starts.push_back(clock.NowNs()); });
    while (timer.Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wall += Ms(std::chrono::steady_clock::now() - wallBefore) / 1000.0;
    cpu += qm::bench::CpuSeconds() - cpuBefore;
    lateness.Add(starts, clock);
  }
  lateness.Report(state, clock);
  state.counters["cpu"] = cpu / wall;
}

}  // namespace

BENCHMARK(Playback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(PlaybackBeyondMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(PlaybackFromTheDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PlaybackClockAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) {
  return qm::bench::RunWindowBenchmarks(argc, argv);
}
