// Opening workload S in every format the viewer reads, beside GDAL's own
// read loop over the same files (open, read every cell as float32, close):
// the ASCII text and its gzip'd copy through our reader, single-band GeoTIFFs
// (uncompressed in strips as gdal_translate writes them, and DEFLATE in
// 256 x 256 tiles as models and COG writers make them), a multi-band GeoTIFF
// and a NetCDF with a time axis through GDAL. The copies
// are made once under bench/data/S-formats/. Our Open writes no cache copies,
// so that every round reads the files as a first Open does.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/sequence/name_order.h"
#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"
#include "workloads.h"

namespace {

namespace fs = std::filesystem;

const qm::AsciiCaseInsensitiveOrder kOrder;

qm::ThreadPool& Pool() {
  static qm::ThreadPool pool;
  return pool;
}

struct Formats {
  std::vector<std::string> ascii, gz, tif, deflate, stack, netCdf;
};

void Translate(const std::string& from, const std::string& to, std::vector<const char*> args) {
  args.push_back(nullptr);
  GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(args.data()), nullptr);
  GDALDatasetH in = GDALOpen(from.c_str(), GA_ReadOnly);
  GDALClose(GDALTranslate(to.c_str(), in, options, nullptr));
  GDALClose(in);
  GDALTranslateOptionsFree(options);
}

void Gzip(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  gzFile out = gzopen((to + ".part").c_str(), "wb6");
  gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
  gzclose(out);
  fs::rename(to + ".part", to);
}

// The frames as one CF NetCDF variable `depth(time, y, x)`, a time step an hour.
void WriteNetCdf(const std::vector<std::string>& tifs, const std::string& to) {
  GDALDatasetH first = GDALOpen(tifs.front().c_str(), GA_ReadOnly);
  const int cols = GDALGetRasterXSize(first), rows = GDALGetRasterYSize(first);
  double gt[6];
  GDALGetGeoTransform(first, gt);
  GDALClose(first);
  const std::string part = to + ".part";
  // The 64-bit offset format that models write most.
  const char* options[] = {"FORMAT=NC2", nullptr};
  GDALDatasetH out =
      GDALCreateMultiDimensional(GDALGetDriverByName("netCDF"), part.c_str(), nullptr, options);
  GDALGroupH root = GDALDatasetGetRootGroup(out);
  GDALExtendedDataTypeH f64 = GDALExtendedDataTypeCreate(GDT_Float64);
  GDALExtendedDataTypeH f32 = GDALExtendedDataTypeCreate(GDT_Float32);
  GDALExtendedDataTypeH text = GDALExtendedDataTypeCreateString(0);
  const auto axis = [&](const char* name, const char* type, std::size_t n,
                        const std::function<double(std::size_t)>& value,
                        std::vector<std::pair<const char*, const char*>> attributes) {
    GDALDimensionH dim = GDALGroupCreateDimension(root, name, type, nullptr, n, nullptr);
    GDALMDArrayH var = GDALGroupCreateMDArray(root, name, 1, &dim, f64, nullptr);
    for (const auto& [key, val] : attributes) {
      GDALAttributeH a = GDALMDArrayCreateAttribute(var, key, 0, nullptr, text, nullptr);
      GDALAttributeWriteString(a, val);
      GDALAttributeRelease(a);
    }
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = value(i);
    const GUInt64 start = 0;
    GDALMDArrayWrite(var, &start, &n, nullptr, nullptr, f64, values.data(), nullptr, 0);
    GDALMDArrayRelease(var);
    return dim;
  };
  const auto ucols = static_cast<std::size_t>(cols), urows = static_cast<std::size_t>(rows);
  GDALDimensionH dims[3] = {
      axis("time", GDAL_DIM_TYPE_TEMPORAL, tifs.size(), [](std::size_t i) { return double(i); },
           {{"units", "hours since 2024-05-01 00:00:00"}, {"standard_name", "time"}}),
      axis("y", GDAL_DIM_TYPE_HORIZONTAL_Y, urows,
           [&](std::size_t i) { return gt[3] + (double(i) + 0.5) * gt[5]; },
           {{"standard_name", "projection_y_coordinate"}}),
      axis("x", GDAL_DIM_TYPE_HORIZONTAL_X, ucols,
           [&](std::size_t i) { return gt[0] + (double(i) + 0.5) * gt[1]; },
           {{"standard_name", "projection_x_coordinate"}})};
  GDALMDArrayH depth = GDALGroupCreateMDArray(root, "depth", 3, dims, f32, nullptr);
  GDALMDArraySetNoDataValueAsDouble(depth, -9999);
  std::vector<float> cells(ucols * urows);
  for (std::size_t t = 0; t < tifs.size(); ++t) {
    GDALDatasetH in = GDALOpen(tifs[t].c_str(), GA_ReadOnly);
    const CPLErr read = GDALRasterIO(GDALGetRasterBand(in, 1), GF_Read, 0, 0, cols, rows,
                                     cells.data(), cols, rows, GDT_Float32, 0, 0);
    GDALClose(in);
    if (read != CE_None) return;  // no file: the rows say it cannot be read
    const GUInt64 start[3] = {t, 0, 0};
    const std::size_t count[3] = {1, urows, ucols};
    GDALMDArrayWrite(depth, start, count, nullptr, nullptr, f32, cells.data(), nullptr, 0);
  }
  GDALMDArrayRelease(depth);
  for (GDALDimensionH d : dims) GDALDimensionRelease(d);
  GDALExtendedDataTypeRelease(f64);
  GDALExtendedDataTypeRelease(f32);
  GDALExtendedDataTypeRelease(text);
  GDALGroupRelease(root);
  GDALClose(out);
  fs::rename(part, to);
}

const Formats* Made() {
  static const Formats* made = []() -> const Formats* {
    const std::optional<qm::bench::Workload> s = qm::bench::FindWorkload("S");
    if (!s) return nullptr;
    GDALAllRegister();
    const fs::path dir = qm::bench::DataFile("S-formats");
    fs::create_directories(dir);
    auto* f = new Formats;
    f->ascii = s->frames;
    std::vector<const char*> sources;
    for (const std::string& frame : s->frames) {
      const std::string stem = fs::path(frame).stem().string();
      const std::string gz = (dir / (stem + ".asc.gz")).string();
      const std::string tif = (dir / (stem + ".tif")).string();
      const std::string deflate = (dir / (stem + "-deflate.tif")).string();
      if (!fs::exists(gz)) Gzip(frame, gz);
      if (!fs::exists(tif)) Translate(frame, tif, {"-q"});
      if (!fs::exists(deflate))
        Translate(frame, deflate, {"-q", "-co", "COMPRESS=DEFLATE", "-co", "TILED=YES"});
      f->gz.push_back(gz);
      f->tif.push_back(tif);
      f->deflate.push_back(deflate);
      sources.push_back(f->tif.back().c_str());
    }
    const std::string stack = (dir / "stack.tif").string();
    if (!fs::exists(stack)) {
      const std::string vrt = (dir / "stack.vrt").string();
      const char* args[] = {"-separate", nullptr};
      GDALBuildVRTOptions* options = GDALBuildVRTOptionsNew(const_cast<char**>(args), nullptr);
      GDALClose(GDALBuildVRT(vrt.c_str(), static_cast<int>(sources.size()), nullptr, sources.data(),
                             options, nullptr));
      GDALBuildVRTOptionsFree(options);
      Translate(vrt, stack, {"-q"});
    }
    f->stack = {stack};
    const std::string netCdf = (dir / "S.nc").string();
    if (!fs::exists(netCdf)) WriteNetCdf(f->tif, netCdf);
    f->netCdf = {netCdf};
    return f;
  }();
  return made;
}

void OpenOurs(benchmark::State& state, std::vector<std::string> Formats::*which) {
  const Formats* f = Made();
  if (!f) {
    state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
    return;
  }
  qm::StoreSettings noCopies;  // no cache folder: every round parses
  for (auto _ : state) {
    qm::Workspace seq(&Pool(), noCopies);
    seq.Open(f->*which, kOrder);
    benchmark::DoNotOptimize(seq.FrameCount());
  }
}

// GDAL's own loop: every band of every file as float32, one after another.
void GdalLoop(benchmark::State& state, const std::vector<std::string>& paths, const char* prefix) {
  std::vector<float> cells;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      GDALDatasetH ds = GDALOpen((prefix + path).c_str(), GA_ReadOnly);
      const int cols = GDALGetRasterXSize(ds), rows = GDALGetRasterYSize(ds);
      cells.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
      for (int b = 1; b <= GDALGetRasterCount(ds); ++b)
        if (GDALRasterIO(GDALGetRasterBand(ds, b), GF_Read, 0, 0, cols, rows, cells.data(), cols,
                         rows, GDT_Float32, 0, 0) != CE_None)
          state.SkipWithError("GDAL cannot read the file");
      GDALClose(ds);
    }
  }
}

// The same reads spread over as many threads as the pool has, a dataset of
// each file per thread: what GDAL itself allows side by side. NetCDF's
// driver holds one lock for every call into netCDF-C.
void GdalThreads(benchmark::State& state, const std::vector<std::string>& paths) {
  struct Read {
    std::string path;
    int band;
  };
  std::vector<Read> reads;
  for (const std::string& path : paths) {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    for (int b = 1; b <= GDALGetRasterCount(ds); ++b) reads.push_back({path, b});
    GDALClose(ds);
  }
  const std::size_t threads = Pool().Size();
  for (auto _ : state) {
    Pool().ParallelFor(threads, [&](std::size_t t) {
      std::vector<float> cells;
      std::map<std::string, GDALDatasetH> open;
      for (std::size_t i = t; i < reads.size(); i += threads) {
        GDALDatasetH& ds = open[reads[i].path];
        if (!ds) ds = GDALOpen(reads[i].path.c_str(), GA_ReadOnly);
        const int cols = GDALGetRasterXSize(ds), rows = GDALGetRasterYSize(ds);
        cells.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
        if (GDALRasterIO(GDALGetRasterBand(ds, reads[i].band), GF_Read, 0, 0, cols, rows,
                         cells.data(), cols, rows, GDT_Float32, 0, 0) != CE_None)
          state.SkipWithError("GDAL cannot read the file");
      }
      for (const auto& [path, ds] : open) GDALClose(ds);
    });
  }
}

void BM_OpenAscii(benchmark::State& s) {
  OpenOurs(s, &Formats::ascii);
}
void BM_OpenAsciiGz(benchmark::State& s) {
  OpenOurs(s, &Formats::gz);
}
void BM_OpenGeoTiff(benchmark::State& s) {
  OpenOurs(s, &Formats::tif);
}
void BM_OpenDeflate(benchmark::State& s) {
  OpenOurs(s, &Formats::deflate);
}
void BM_OpenMultiBand(benchmark::State& s) {
  OpenOurs(s, &Formats::stack);
}
void BM_OpenNetCdf(benchmark::State& s) {
  OpenOurs(s, &Formats::netCdf);
}
void BM_GdalAscii(benchmark::State& s) {
  if (Made()) GdalLoop(s, Made()->ascii, "");
}
void BM_GdalAsciiGz(benchmark::State& s) {
  if (Made()) GdalLoop(s, Made()->gz, "/vsigzip/");
}
void BM_GdalGeoTiff(benchmark::State& s) {
  if (Made()) GdalLoop(s, Made()->tif, "");
}
void BM_GdalDeflate(benchmark::State& s) {
  if (Made()) GdalLoop(s, Made()->deflate, "");
}
void BM_GdalMultiBand(benchmark::State& s) {
  if (Made()) GdalLoop(s, Made()->stack, "");
}
void BM_GdalNetCdf(benchmark::State& s) {
  if (Made()) GdalLoop(s, Made()->netCdf, "");
}
void BM_GdalThreadsNetCdf(benchmark::State& s) {
  if (Made()) GdalThreads(s, Made()->netCdf);
}
void BM_GdalThreadsMultiBand(benchmark::State& s) {
  if (Made()) GdalThreads(s, Made()->stack);
}

}  // namespace

BENCHMARK(BM_OpenAscii)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalAscii)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenAsciiGz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalAsciiGz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenGeoTiff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalGeoTiff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenDeflate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalDeflate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenMultiBand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalMultiBand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenNetCdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalNetCdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalThreadsNetCdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GdalThreadsMultiBand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
