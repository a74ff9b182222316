// Switching frames in the window: the next frame, repainted at once, with the
// image area showing 1200 x 800 pixels of it, at zoom 1, 2 and 1/4 on
// 2000 x 2000 (workload S, 24 frames) and 8000 x 6000 (workload L, 4 frames)
// frames. The steps go through every frame and back, so the frame shown is
// seldom still in a cache, as when the user steps through a sequence.
// Counters: median_ms, the median switch; painted, the area of the last
// paint, to show it covered the view.
#include <algorithm>
#include <vector>

#include "bench_window.h"

namespace {

constexpr QSize kView{1200, 800};

// `fromCache`: memory for one frame only, so that every switch maps the next
// frame's copy from the cache folder (its pages in the system's cache).
qm::TMainWinTestAccess* WindowOn(const std::string& which, bool fromCache) {
  auto& kept = qm::bench::KeptWindows()[which + (fromCache ? "/cache" : "")];
  if (!kept) {
    const auto workload = qm::bench::FindWorkload(which);
    if (!workload) return nullptr;
    std::optional<uint64_t> memory;
    if (fromCache) memory = static_cast<uint64_t>(4.0 * qm::bench::CellsOf(workload->frames[0]));
    kept = qm::bench::OpenWindow(std::nullopt,
                                 qm::bench::Paths(workload->frames, workload->frames.size()), kView,
                                 nullptr, memory);
  }
  return kept.get();
}

void Switch(benchmark::State& state, const std::string& which, int32_t zoomSixteenths,
            bool fromCache = false) {
  qm::TMainWinTestAccess* window = WindowOn(which, fromCache);
  if (!window) return state.SkipWithError(qm::bench::MissingWorkload(which).c_str());
  qm::bench::SetZoom(*window, zoomSixteenths);
  qm::bench::ResizeView(*window, kView);
  qm::bench::PaintWatch watch(window->MainImage);
  bool forward = true;
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t current = window->Cursor().Frame();
    if (current == 0 || current + 1 == window->Sequence().FrameCount()) forward = current == 0;
    if (forward)
      window->FwdBtnClick();
    else
      window->BackBtnClick();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  if (watch.starts.size() < static_cast<std::size_t>(state.iterations()))
    return state.SkipWithError("a frame switch did not repaint the view");
  std::nth_element(times.begin(), times.begin() + std::ssize(times) / 2, times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["painted"] = static_cast<double>(watch.lastArea);
}

}  // namespace

BENCHMARK_CAPTURE(Switch, S_zoom16, std::string("S"), 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, S_zoom32, std::string("S"), 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, S_zoom4, std::string("S"), 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, L_zoom16, std::string("L"), 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, L_zoom32, std::string("L"), 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, L_zoom4, std::string("L"), 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, S_cache_zoom16, std::string("S"), 16, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, S_cache_zoom32, std::string("S"), 32, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, S_cache_zoom4, std::string("S"), 4, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, L_cache_zoom16, std::string("L"), 16, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, L_cache_zoom32, std::string("L"), 32, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Switch, L_cache_zoom4, std::string("L"), 4, true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return qm::bench::RunWindowBenchmarks(argc, argv);
}
