// Colouring speed: cells per second on a 4000 x 4000 frame over a terrain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "core/render/colouring.h"
#include "core/work/thread_pool.h"

namespace {

constexpr int32_t kSide = 4000;

// A plausible flood frame: a smooth valley of terrain with 2-decimal
// elevations, a NODATA margin, and water (3 decimals) along its floor.
struct Scene {
  qm::Grid dem{kSide, kSide};
  qm::Grid h{kSide, kSide};
  qm::RenderParams params;

  Scene() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int32_t r = 0; r < kSide; ++r) {
      for (int32_t c = 0; c < kSide; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * kSide + static_cast<std::size_t>(c);
        const float x = static_cast<float>(c - kSide / 2) / kSide;
        const float z = 100.0f + 80.0f * x * x + 5.0f * std::sin(static_cast<float>(r) / 97.0f);
        dem.Data()[i] = c < 20 ? -9999.0f : std::round((z + noise(rng)) * 100.0f) / 100.0f;
        const float depth = 104.0f - z + noise(rng);
        h.Data()[i] = depth > 0.0f ? std::round(depth * 1000.0f) / 1000.0f : 0.0f;
      }
    }
    params = {0.0f, 4.5f, 0.001f, &dem, 95.0f, 185.0f};
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

void Run(benchmark::State& state, qm::ThreadPool* pool) {
  const Scene& scene = TheScene();
  qm::FrameImage image(kSide, kSide);
  for (auto _ : state) {
    qm::RenderFrame(image, &scene.h, scene.params, pool);
    benchmark::DoNotOptimize(image.Words());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(int64_t{kSide} * kSide),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RenderFrameOneThread(benchmark::State& state) {
  Run(state, nullptr);
}

void BM_RenderFramePool(benchmark::State& state) {
  static qm::ThreadPool pool;
  Run(state, &pool);
}

// Worst case for the estimate: integer elevations over a range of 255, so
// every grey sits exactly on an integer and takes the extended formula.
void BM_RenderFrameIntegerTerrain(benchmark::State& state) {
  static const qm::Grid dem = [] {
    qm::Grid g(kSide, kSide);
    for (std::size_t i = 0; i < g.CellCount(); ++i) g.Data()[i] = static_cast<float>(i % 256);
    return g;
  }();
  const qm::RenderParams params{0.0f, 1.0f, 0.001f, &dem, 0.0f, 255.0f};
  qm::FrameImage image(kSide, kSide);
  for (auto _ : state) {
    qm::RenderFrame(image, nullptr, params, nullptr);
    benchmark::DoNotOptimize(image.Words());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

}  // namespace

BENCHMARK(BM_RenderFrameOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFramePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrameIntegerTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
