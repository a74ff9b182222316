// Playback at 50 frames/s on workload S (24 frames of 2000 x 2000 over their
// terrain), 1200 x 800 of each frame on view, on the real clock. A frame
// starts when its paint begins; its schedule is one period after the previous
// frame started. Counters, over every frame of every playback:
//   late_ms   the most a frame started away from its schedule, late or early
//   late_median_ms  the median of that
//   drift_ms  the most a frame started away from first start + index x period
//   wake_ms   the most the clock's sleep overslept its deadline (the system's part)
//   cpu       process CPU time (user + system) per wall time while playing
#include <QComboBox>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "bench_window.h"

namespace {

constexpr QSize kView{1200, 800};
constexpr double kPeriodMs = 20.0;

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The real clock, noting how late each sleep ends.
class WatchedClock : public qm::SteadyClock {
 public:
  double oversleptMs = 0.0;

  void SleepUntilNs(int64_t deadline) override {
    qm::SteadyClock::SleepUntilNs(deadline);
    oversleptMs = std::max(oversleptMs, static_cast<double>(NowNs() - deadline) / 1e6);
  }
};

void Play(benchmark::State& state, const qm::bench::Workload* s,
          std::optional<uint64_t> cacheMemory) {
  auto clock = std::make_unique<WatchedClock>();
  WatchedClock* watchedClock = clock.get();
  const std::optional<std::string> dem =
      s->dem.empty() ? std::nullopt : std::optional<std::string>(s->dem);
  auto window = qm::bench::OpenWindow(dem, qm::bench::Paths(s->frames, s->frames.size()), kView,
                                      std::move(clock), cacheMemory);
  window->FPSBox->setCurrentIndex(window->FPSBox->findText(QStringLiteral("50")));
  window->FPSBoxChange();
  if (window->FrameRate() != 50.0f) return state.SkipWithError("the rate did not become 50");
  std::vector<double> late;
  double drift = 0.0;
  double cpu = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    qm::bench::PaintWatch watch(window->MainImage);
    const double cpuBefore = qm::bench::CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    window->PlayBtnClick();
    while (window->Playing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wall += Ms(std::chrono::steady_clock::now() - wallBefore) / 1000.0;
    cpu += qm::bench::CpuSeconds() - cpuBefore;
    const auto& starts = watch.starts;
    if (starts.size() != s->frames.size()) return state.SkipWithError("not one paint per frame");
    for (std::size_t k = 1; k < starts.size(); ++k) {
      late.push_back(std::fabs(Ms(starts[k] - starts[k - 1]) - kPeriodMs));
      drift = std::max(drift,
                       std::fabs(Ms(starts[k] - starts[0]) - kPeriodMs * static_cast<double>(k)));
    }
  }
  std::sort(late.begin(), late.end());
  state.counters["late_ms"] = late.back();
  state.counters["late_median_ms"] = late[late.size() / 2];
  state.counters["drift_ms"] = drift;
  state.counters["wake_ms"] = watchedClock->oversleptMs;
  state.counters["cpu"] = cpu / wall;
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

}  // namespace

BENCHMARK(Playback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(PlaybackBeyondMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) {
  return qm::bench::RunWindowBenchmarks(argc, argv);
}
