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
// PlaybackWithTraces plays S as LISFLOOD-FP output (each frame a .wd with a
// .Vx and .Vy beside it, one velocity for all) with View > Traces on: what
// traces and reading each frame's velocity cost playback.
// PlaybackClockAlone is the peer: the same clock and timer on the same event
// loop showing nothing, the machine's own lateness in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The start of each frame's first paint: traces repaint a frame between
// frames, and those paints start no frame.
class FramePaints : public QObject {
 public:
  FramePaints(QWidget* view, const qm::FrameCursor& cursor) : QObject(view), cursor_(cursor) {
    view->installEventFilter(this);
  }
  std::vector<std::chrono::steady_clock::time_point> starts;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && cursor_.Frame() != last_) {
      starts.push_back(std::chrono::steady_clock::now());
      last_ = cursor_.Frame();
    }
    return false;
  }

 private:
  const qm::FrameCursor& cursor_;
  int32_t last_ = -1;
};

template <typename Watch>
std::vector<int64_t> StartsNs(const Watch& watch) {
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
          std::optional<uint64_t> cacheMemory, bool fromTheDisk = false, bool traces = false) {
  auto clock = std::make_unique<WatchedClock>();
  WatchedClock* watchedClock = clock.get();
  const std::optional<std::string> dem =
      s->dem.empty() ? std::nullopt : std::optional<std::string>(s->dem);
  auto window = qm::bench::OpenWindow(dem, qm::bench::Paths(s->frames, s->frames.size()), kView,
                                      std::move(clock), cacheMemory);
  window->FPSBox->setCurrentIndex(window->FPSBox->findText(QStringLiteral("50")));
  window->FPSBoxChange();
  if (window->FrameRate() != 50.0f) return state.SkipWithError("the rate did not become 50");
  if (traces) {
    window->Traces1->trigger();
    if (!window->MainImage->TracesShown()) return state.SkipWithError("traces are not shown");
  }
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
    qm::bench::PaintWatch every(window->MainImage);
    FramePaints frames(window->MainImage, window->Cursor());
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
    // Without traces, each frame is painted once; with them, at least once.
    const std::size_t paints = traces ? frames.starts.size() : every.starts.size();
    if (paints != s->frames.size()) {
      return state.SkipWithError(("not one paint per frame: " + std::to_string(paints) +
                                  " paints, " + std::to_string(s->frames.size()) + " frames")
                                     .c_str());
    }
    lateness.Add(traces ? StartsNs(frames) : StartsNs(every), *watchedClock);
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

// A folder of its own under the system's temporary folder, removed with it.
class FlowingCopy {
 public:
  // S's frames as res-NNNN.wd, each with the one velocity pair beside it.
  explicit FlowingCopy(const qm::bench::Workload& s) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-flowing-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    dir_ = pattern;
    const qm::GridHeader h = qm::ReadGridHeader(s.frames.front());
    const std::filesystem::path vx = dir_ / "velocity.Vx", vy = dir_ / "velocity.Vy";
    WriteUniform(vx, h, "1.2");
    WriteUniform(vy, h, "-0.6");
    workload_.dem = s.dem;
    for (std::size_t k = 0; k < s.frames.size(); ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "res-%04zu", k + 1);
      const std::filesystem::path base = dir_ / name;
      std::filesystem::create_symlink(std::filesystem::absolute(s.frames[k]),
                                      base.string() + ".wd");
      std::filesystem::create_symlink(vx, base.string() + ".Vx");
      std::filesystem::create_symlink(vy, base.string() + ".Vy");
      workload_.frames.push_back(base.string() + ".wd");
    }
  }
  ~FlowingCopy() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const qm::bench::Workload* Workload() const { return dir_.empty() ? nullptr : &workload_; }

 private:
  static void WriteUniform(const std::filesystem::path& path, const qm::GridHeader& h,
                           const std::string& value) {
    std::ofstream out(path);
    out << "ncols " << h.Cols << "\nnrows " << h.Rows << "\nxllcorner " << h.XllCorner
        << "\nyllcorner " << h.YllCorner << "\ncellsize " << h.CellSize << "\nNODATA_value -9999\n";
    std::string row;
    for (int32_t c = 0; c < h.Cols; ++c) row += value + (c + 1 < h.Cols ? " " : "\n");
    for (int32_t r = 0; r < h.Rows; ++r) out << row;
  }

  std::filesystem::path dir_;
  qm::bench::Workload workload_;
};

void PlaybackWithTraces(benchmark::State& state) {
  const auto s = qm::bench::FindWorkload("S");
  if (!s) return state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
  const FlowingCopy flowing(*s);
  if (!flowing.Workload()) return state.SkipWithError("no temporary folder for the velocity");
  Play(state, flowing.Workload(), std::nullopt, false, true);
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
BENCHMARK(PlaybackWithTraces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(PlaybackBeyondMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(PlaybackFromTheDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PlaybackClockAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) {
  return qm::bench::RunWindowBenchmarks(argc, argv);
}
