// PNG encoding of one 2000 x 2000 frame of workload S over its terrain: one
// thread, and its strips across the pool; from an image coloured beforehand,
// and from the frame itself, each row coloured as it is compressed (what the
// export does). Bytes per second of raw RGB.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/png/png_encoder.h"
#include "core/render/frame_picture.h"
#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"
#include "workloads.h"

namespace {

struct Frame {
  qm::Workspace sequence;
  qm::FramePicture picture;
  qm::FrameImage image;
};

const Frame* TheFrame() {
  static std::unique_ptr<Frame> frame = []() -> std::unique_ptr<Frame> {
    const std::optional<qm::bench::Workload> w = qm::bench::FindWorkload("S");
    if (!w) return nullptr;
    auto f = std::make_unique<Frame>();
    f->sequence.LoadTerrain(w->dem);
    f->picture = *f->sequence.Open({w->frames.front()}, qm::AsciiCaseInsensitiveOrder())->picture;
    f->image = qm::ColourPicture(f->picture);
    return f;
  }();
  return frame.get();
}

template <typename Encode>
void Run(benchmark::State& state, Encode encode) {
  const Frame* frame = TheFrame();
  if (frame == nullptr) {
    state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string png = encode(*frame);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame->image.PixelCount() * 3));
  state.counters["png_bytes"] = static_cast<double>(bytes);
}

qm::ThreadPool& Pool() {
  static qm::ThreadPool pool;
  return pool;
}

void PngOneThread(benchmark::State& state) {
  Run(state, [](const Frame& f) { return qm::EncodePng(f.image); });
}

void PngPool(benchmark::State& state) {
  Run(state, [](const Frame& f) { return qm::EncodePng(f.image, &Pool()); });
}

void PictureOneThread(benchmark::State& state) {
  Run(state, [](const Frame& f) { return qm::EncodePng(f.picture); });
}

void PicturePool(benchmark::State& state) {
  Run(state, [](const Frame& f) { return qm::EncodePng(f.picture, &Pool()); });
}

}  // namespace

BENCHMARK(PngOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PngPool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PictureOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PicturePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
