// PNG encoding of one 2000 x 2000 frame of workload S over its terrain: one
// thread, and its strips across the pool. Bytes per second of raw RGB.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/png/png_encoder.h"
#include "core/render/frame_picture.h"
#include "core/sequence/frame_sequence.h"
#include "core/work/thread_pool.h"
#include "workloads.h"

namespace {

const qm::FrameImage* TheFrame() {
  static std::unique_ptr<qm::FrameImage> image = []() -> std::unique_ptr<qm::FrameImage> {
    const std::optional<qm::bench::Workload> w = qm::bench::FindWorkload("S");
    if (!w) return nullptr;
    qm::FrameSequence s;
    s.LoadTerrain(w->dem);
    s.Open({w->frames.front()}, qm::AsciiCaseInsensitiveOrder());
    return std::make_unique<qm::FrameImage>(qm::ColourPicture(*s.Shown()));
  }();
  return image.get();
}

void Run(benchmark::State& state, qm::ThreadPool* pool) {
  const qm::FrameImage* frame = TheFrame();
  if (frame == nullptr) {
    state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string png = qm::EncodePng(*frame, pool);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame->PixelCount() * 3));
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

void PngOneThread(benchmark::State& state) {
  Run(state, nullptr);
}

void PngPool(benchmark::State& state) {
  static qm::ThreadPool pool;
  Run(state, &pool);
}

}  // namespace

BENCHMARK(PngOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PngPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
