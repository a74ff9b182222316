// Meshes: building the bucket index of a mesh of a million triangles, the
// pixel-to-element map of a 1200 x 800 window over it, a frame switch, which
// only interpolates through that map, and opening an ANUGA .sww of that mesh
// and 100 steps through the grid seam.
#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/mesh/mesh.h"
#include "core/mesh/mesh_index.h"
#include "core/mesh/pixel_elements.h"
#include "core/sequence/name_order.h"
#include "core/sequence/workspace.h"
#include "core/sources/file_sources.h"
#include "core/work/thread_pool.h"
#include "workloads.h"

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

// A .sww of the million triangles and `steps` steps, written once with
// netCDF-C under bench/data/.
std::string MillionTriangleSww(std::size_t steps = 100) {
  const std::string path = qm::bench::DataFile("mesh-1M-" + std::to_string(steps) + ".sww");
  if (std::filesystem::exists(path)) return path;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const qm::Mesh& mesh = MillionTriangles();
  const auto nodes = static_cast<std::size_t>(mesh.NodeCount());
  const auto triangles = static_cast<std::size_t>(mesh.TriangleCount());
  const std::string part = path + ".part";
  int nc = 0, dPoints = 0, dVolumes = 0, dVertices = 0, dTime = 0;
  int vx = 0, vy = 0, vVolumes = 0, vElevation = 0, vTime = 0, vStage = 0;
  nc_create(part.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &nc);
  nc_def_dim(nc, "number_of_points", nodes, &dPoints);
  nc_def_dim(nc, "number_of_volumes", triangles, &dVolumes);
  nc_def_dim(nc, "number_of_vertices", 3, &dVertices);
  nc_def_dim(nc, "number_of_timesteps", NC_UNLIMITED, &dTime);
  nc_def_var(nc, "x", NC_DOUBLE, 1, &dPoints, &vx);
  nc_def_var(nc, "y", NC_DOUBLE, 1, &dPoints, &vy);
  const int volumeDims[] = {dVolumes, dVertices};
  nc_def_var(nc, "volumes", NC_INT, 2, volumeDims, &vVolumes);
  nc_def_var(nc, "elevation", NC_FLOAT, 1, &dPoints, &vElevation);
  nc_def_var(nc, "time", NC_DOUBLE, 1, &dTime, &vTime);
  const int stageDims[] = {dTime, dPoints};
  nc_def_var(nc, "stage", NC_FLOAT, 2, stageDims, &vStage);
  nc_enddef(nc);
  std::vector<double> x(nodes), y(nodes);
  std::vector<float> bed(nodes), stage(nodes);
  for (int32_t n = 0; n < mesh.NodeCount(); ++n) {
    x[static_cast<std::size_t>(n)] = mesh.X(n);
    y[static_cast<std::size_t>(n)] = mesh.Y(n);
    bed[static_cast<std::size_t>(n)] = static_cast<float>(mesh.X(n) * 0.001);
  }
  std::vector<int32_t> volumes;
  volumes.reserve(triangles * 3);
  for (int32_t t = 0; t < mesh.TriangleCount(); ++t)
    for (int32_t node : mesh.Triangle(t)) volumes.push_back(node);
  nc_put_var_double(nc, vx, x.data());
  nc_put_var_double(nc, vy, y.data());
  nc_put_var_int(nc, vVolumes, volumes.data());
  nc_put_var_float(nc, vElevation, bed.data());
  for (std::size_t s = 0; s < steps; ++s) {
    const double time = static_cast<double>(s) * 60;
    const std::size_t at[] = {s, 0}, count[] = {1, nodes};
    nc_put_var1_double(nc, vTime, at, &time);
    for (std::size_t n = 0; n < nodes; ++n)
      stage[n] = bed[n] + static_cast<float>((n + s * 7) % 101) * 0.01f;
    nc_put_vara_float(nc, vStage, at, count, stage.data());
  }
  nc_close(nc);
  std::filesystem::rename(part, path);
  return path;
}

// The process's peak resident memory so far, in bytes.
double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Resident memory of the process, in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0;
}

// Opening: the mesh, its index and its cells' map, the steps, the first
// frame. The file's time is moved on each round, so the source reads it anew.
// "held_MB": what the first open left resident (the mesh, index and map the
// source keeps, and the first frame).
void BM_OpenSww1MTriangles100Steps(benchmark::State& state) {
  const std::string path = MillionTriangleSww();
  auto stamp = std::filesystem::last_write_time(path);
  // Measured once per process: later rounds reuse what earlier ones freed.
  static const double before = ResidentBytes();
  static double held = -1;
  for (auto _ : state) {
    stamp += std::chrono::seconds(1);
    std::filesystem::last_write_time(path, stamp);
    const qm::GridSource& source = qm::FileSources().For(path);
    const std::vector<qm::FrameRef> frames = source.FramesIn(path, "");
    qm::ReadOptions options;
    options.pool = &Pool();
    const qm::GridFile first = source.ReadFrame(path, frames.front().key, options);
    benchmark::DoNotOptimize(first.grid.Data());
    state.counters["steps"] = static_cast<double>(frames.size());
    state.counters["cells"] = static_cast<double>(first.grid.CellCount());
    if (held < 0) held = (ResidentBytes() - before) / 1e6;
    state.counters["held_MB"] = held;
  }
}
BENCHMARK(BM_OpenSww1MTriangles100Steps)->Unit(benchmark::kMillisecond)->UseRealTime();

// A step read from the file onto its cells: what a frame not yet in the
// store costs.
void BM_ReadSwwStep(benchmark::State& state) {
  const std::string path = MillionTriangleSww();
  const qm::GridSource& source = qm::FileSources().For(path);
  const std::vector<qm::FrameRef> frames = source.FramesIn(path, "");
  qm::ReadOptions options;
  options.pool = &Pool();
  std::size_t k = 0;
  for (auto _ : state) {
    const qm::GridFile f = source.ReadFrame(path, frames[k++ % frames.size()].key, options);
    benchmark::DoNotOptimize(f.grid.Data());
  }
}
BENCHMARK(BM_ReadSwwStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The viewer's Open of that run: every step read and ranged, the first one
// shown. The file's time is moved on each round, so that nothing of the last
// round's mesh is taken again.
void BM_OpenRun1MTriangles100Steps(benchmark::State& state) {
  const std::string path = MillionTriangleSww();
  auto stamp = std::filesystem::last_write_time(path);
  qm::StoreSettings settings = qm::StoreSettings::FromEnvironment();
  settings.CacheFolder.reset();
  for (auto _ : state) {
    stamp += std::chrono::seconds(1);
    std::filesystem::last_write_time(path, stamp);
    qm::Workspace run(&Pool(), settings);
    run.Open({path}, qm::AsciiCaseInsensitiveOrder());
    state.counters["frames"] = static_cast<double>(run.FrameCount());
  }
}
BENCHMARK(BM_OpenRun1MTriangles100Steps)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run of the million triangles and 1,000 steps (a 2 GB .sww) opened under
// a memory budget: the frames are 12 MB each, 12 GB in all, so the store
// must keep to its budget while the mesh, its index and its cells' map come
// on top. Meant for a process of its own (--benchmark_filter=Resident):
// "peak_mb" is the process's peak resident memory, against "bound_mb", the
// budget + 100 MB.
void BM_Resident1000Steps(benchmark::State& state) {
  const std::string path = MillionTriangleSww(1000);
  const char* set = std::getenv("QM_BENCH_BUDGET");
  const uint64_t budget = set ? std::stoull(set) : uint64_t{512} << 20;
  qm::StoreSettings settings = qm::StoreSettings::FromEnvironment();
  settings.CacheFolder.reset();
  settings.MemoryBytes = budget;
  for (auto _ : state) {
    qm::Workspace run(&Pool(), settings);
    run.Open({path}, qm::AsciiCaseInsensitiveOrder());
    state.counters["frames"] = static_cast<double>(run.FrameCount());
  }
  const double peak = PeakResidentBytes() / 1e6, bound = static_cast<double>(budget) / 1e6 + 100;
  state.counters["peak_mb"] = peak;
  state.counters["bound_mb"] = bound;
  state.counters["within"] = peak <= bound ? 1 : 0;
}
BENCHMARK(BM_Resident1000Steps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
