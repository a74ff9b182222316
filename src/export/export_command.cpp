#include "export/export_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/sequence/frame_sequence.h"
#include "core/text/message_text.h"
#include "core/work/thread_pool.h"
#include "export/clip_export.h"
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

void WritePngs(const std::vector<PngTarget>& targets, ThreadPool& pool) {
  LoadProgress progress;
  progress.total = targets.size();
  ProgressMeter meter("Writing " + std::to_string(targets.size()) + " PNG files", progress);
  pool.ParallelFor(targets.size(), [&](std::size_t i) {
    WritePng(*targets[i].image, targets[i].path.string(), &pool);
    ++progress.done;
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
    std::optional<ClipExport> clip;
    if (options.video) clip.emplace(sequence, options, err);
    PrintRanges(sequence, options, out);
    if (options.outDir) WritePngs(targets, pool);
    if (clip) clip->Write();
    return 0;
  } catch (const std::exception& e) {
    err << WithFullStop(e.what()) << '\n';
  } catch (...) {
    err << "unexpected error\n";
  }
  return 1;
}

}  // namespace qm
