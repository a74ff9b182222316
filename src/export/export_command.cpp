#include "export/export_command.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/sequence/frame_sequence.h"
#include "core/sequence/memory_budget.h"
#include "core/text/message_text.h"
#include "core/work/thread_pool.h"
#include "export/png_file.h"
#include "export/progress_meter.h"
#include "qtsupport/collator_order.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PngTarget {
  const FrameImage* image;
  std::string source;  // the grid file it shows
  fs::path path;
};

std::string FramePngName(std::size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04zu.png", index);
  return name;
}

void Load(FrameSequence& sequence, const ExportOptions& options) {
  // The terrain first, then the frames: the viewer's own start-up order.
  if (options.dem) {
    LoadProgress progress;
    ProgressMeter meter("Reading " + DisplayName(*options.dem), progress);
    sequence.LoadTerrain(*options.dem, &progress);
  }
  if (!options.frames.empty()) {
    LoadProgress progress;
    ProgressMeter meter("Reading " + std::to_string(options.frames.size()) + " frames", progress);
    sequence.Open(options.frames, CollatorOrder(), &progress);
  }
}

void PrintRanges(const FrameSequence& sequence, const ExportOptions& options, std::ostream& out) {
  if (!options.frames.empty()) out << sequence.HRangeText() << '\n';
  if (options.dem) out << sequence.ZRangeText() << '\n';
  out.flush();
  if (!out) throw ExportError("cannot write the range lines to standard output");
}

std::vector<PngTarget> PngTargets(const FrameSequence& sequence, const ExportOptions& options,
                                  const fs::path& dir) {
  std::vector<PngTarget> targets;
  if (sequence.TerrainOnly()) {
    targets.push_back({sequence.Shown(), options.dem.value_or(""), dir / "terrain.png"});
    return targets;
  }
  const std::vector<Frame>& frames = sequence.Frames();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    targets.push_back({&frames[i].image, sequence.FileNames()[i], dir / FramePngName(i)});
  }
  return targets;
}

// Everything that can be known before the first byte is written.
void CheckTargets(const std::vector<PngTarget>& targets) {
  for (const PngTarget& t : targets) {
    if (t.image == nullptr || t.image->PixelCount() == 0) {
      throw ExportError(DisplayName(t.source) + ": the grid has no cells, and a PNG needs one; " +
                        t.path.filename().string() + " is not written");
    }
    std::error_code ec;
    if (fs::exists(t.path, ec) && !fs::is_regular_file(t.path, ec)) {
      throw ExportError(t.path.string() + ": cannot write PNG: it exists and is not a file");
    }
  }
}

void MakeFolder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) throw ExportError(dir.string() + ": cannot create folder: " + ec.message());
}

// How many PNGs may be written at once: each writer holds an RGB copy of its
// image and the encoder's buffers, counted with a margin against the memory
// still available once the frames are loaded. Refuses when not even one fits.
std::size_t PngWriters(const std::vector<PngTarget>& targets, std::size_t threads) {
  uint64_t largest = 0;
  for (const PngTarget& t : targets) largest = std::max<uint64_t>(largest, t.image->PixelCount());
  const uint64_t perWriter = SaturatingAdd(PngWriteBytes(largest), PngWriteBytes(largest) / 4);
  const std::optional<uint64_t> available = AvailableMemory();
  if (!available) return threads;
  if (perWriter > *available)
    throw ExportError(MemoryShortfallMessage("write the PNG files", perWriter, *available));
  return static_cast<std::size_t>(
      std::clamp<uint64_t>(*available / perWriter, 1, std::max<std::size_t>(threads, 1)));
}

void WritePngs(const std::vector<PngTarget>& targets, ThreadPool& pool) {
  const std::size_t writers = std::min(PngWriters(targets, pool.Size()), targets.size());
  LoadProgress progress;
  progress.total = targets.size();
  ProgressMeter meter("Writing " + std::to_string(targets.size()) + " PNG files", progress);
  std::atomic<std::size_t> next{0};
  pool.ParallelFor(writers, [&](std::size_t) {
    for (std::size_t i = next++; i < targets.size(); i = next++) {
      WritePng(*targets[i].image, targets[i].path.string());
      ++progress.done;
    }
  });
}

}  // namespace

int RunExport(const ExportOptions& options, std::ostream& out, std::ostream& err) {
  try {
    ThreadPool pool;
    FrameSequence sequence(&pool);
    Load(sequence, options);
    std::vector<PngTarget> targets;
    if (options.outDir) {
      targets = PngTargets(sequence, options, fs::path(*options.outDir));
      CheckTargets(targets);
      MakeFolder(fs::path(*options.outDir));
    }
    PrintRanges(sequence, options, out);
    if (options.outDir) WritePngs(targets, pool);
    return 0;
  } catch (const std::exception& e) {
    err << WithFullStop(e.what()) << '\n';
  } catch (...) {
    err << "unexpected error\n";
  }
  return 1;
}

}  // namespace qm
