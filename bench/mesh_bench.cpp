// Meshes: building the bucket index of a mesh of a million triangles, the
// pixel-to-element map of a 1200 x 800 window over it, and a frame switch,
// which only interpolates through that map.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/mesh/mesh.h"
#include "core/mesh/mesh_index.h"
#include "core/mesh/pixel_elements.h"
#include "core/work/thread_pool.h"

namespace {

// A square of side 708 cells, each cell two triangles, nodes nudged so that
// the triangles are not all alike: 1,002,528 triangles.
constexpr int32_t kSide = 708;

const qm::Mesh& MillionTriangles() {
  static const qm::Mesh mesh = [] {
    const int32_t n = kSide + 1;
    std::vector<double> x, y;
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c) {
        x.push_back(c * 10.0 + 2.0 * std::sin(r * 0.7 + c));
        y.push_back(r * 10.0 + 2.0 * std::cos(c * 0.3 + r));
      }
    std::vector<int32_t> nodes;
    for (int32_t r = 0; r < kSide; ++r)
      for (int32_t c = 0; c < kSide; ++c) {
        const int32_t a = r * n + c, b = a + 1, d = a + n, e = d + 1;
        nodes.insert(nodes.end(), {a, b, e, a, e, d});
      }
    const std::vector<uint8_t> sizes(nodes.size() / 3, 3);
    return qm::Mesh(std::move(x), std::move(y), nodes, sizes);
  }();
  return mesh;
}

qm::ThreadPool& Pool() {
  static qm::ThreadPool pool;
  return pool;
}

// The whole mesh in a 1200 x 800 window.
qm::MeshWindow Window() {
  const qm::MeshBounds b = MillionTriangles().Bounds();
  const double cell = std::max((b.xMax - b.xMin) / 1200, (b.yMax - b.yMin) / 800);
  return {b.xMin, b.yMax, cell, cell, 1200, 800};
}

void BM_MeshIndex(benchmark::State& state) {
  const qm::Mesh& mesh = MillionTriangles();
  for (auto _ : state) {
    qm::MeshIndex index(mesh);
    benchmark::DoNotOptimize(&index);
  }
  state.counters["triangles"] = mesh.TriangleCount();
}
BENCHMARK(BM_MeshIndex)->Unit(benchmark::kMillisecond);

void BM_PixelMap1200x800(benchmark::State& state) {
  const qm::MeshIndex index(MillionTriangles());
  for (auto _ : state) {
    qm::PixelElements pixels(index, Window(), &Pool());
    benchmark::DoNotOptimize(&pixels);
  }
}
BENCHMARK(BM_PixelMap1200x800)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameSwitch1200x800(benchmark::State& state) {
  const qm::Mesh& mesh = MillionTriangles();
  const qm::MeshIndex index(mesh);
  const qm::PixelElements pixels(index, Window(), &Pool());
  std::vector<std::vector<float>> frames(
      2, std::vector<float>(static_cast<std::size_t>(mesh.NodeCount())));
  for (std::size_t i = 0; i < frames[0].size(); ++i) {
    frames[0][i] = static_cast<float>(i % 97) * 0.01f;
    frames[1][i] = static_cast<float>(i % 89) * 0.02f;
  }
  std::vector<float> out(1200 * 800);
  std::size_t k = 0;
  for (auto _ : state) {
    pixels.Interpolate(mesh, qm::MeshValuesAt::Nodes, frames[k++ % 2], -9999, out.data(), {},
                       state.range(0) ? &Pool() : nullptr);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FrameSwitch1200x800)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
