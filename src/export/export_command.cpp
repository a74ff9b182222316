#include "export/export_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/render/frame_picture.h"
#include "core/sequence/memory_budget.h"
#include "core/sequence/quantity_picture.h"
#include "core/sequence/workspace.h"
#include "core/sources/file_sources.h"
#include "core/text/message_text.h"
#include "core/work/ordered_work.h"
#include "core/work/thread_pool.h"
#include "export/clip_export.h"
#include "export/compare_export.h"
#include "export/export_follow.h"
#include "export/flood_export.h"
#include "export/hazard_export.h"
#include "export/out_folder.h"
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
  int32_t picture;     // of the sequence
  std::string source;  // the grid file it shows
  fs::path path;
  const FrameImage* image = nullptr;  // a picture made already (a flood map), or none
};

std::string FramePngName(std::size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04zu.png", index + 1);  // numbered from 1
  return name;
}

void Load(Workspace& sequence, const ExportOptions& options) {
  sequence.SetVariable(options.variable.value_or(""));
  sequence.SetTimeSettings(options.time);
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

void PrintRanges(const Workspace& sequence, const ExportOptions& options, std::ostream& out) {
  if (options.flood.PrintsCsv()) return;  // standard output holds the CSV alone
  if (!options.frames.empty())
    out << QuantityRangeText(sequence, options.quantity.value_or(Quantity::Depth)) << '\n';
  if (options.dem) out << sequence.ZRangeText() << '\n';
  out.flush();
  if (!out) throw ExportError("cannot write the range lines to standard output");
}

// The maps asked for take the place of the frames.
std::vector<PngTarget> MapPngTargets(const std::vector<FrameImage>& images,
                                     const FloodRequest& request, const fs::path& dir) {
  std::vector<PngTarget> targets;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::string stem = MapFileStem(request.maps[i]);
    targets.push_back({0, stem, dir / (stem + ".png"), &images[i]});
  }
  return targets;
}

std::vector<PngTarget> PngTargets(const Workspace& sequence, const ExportOptions& options,
                                  const fs::path& dir) {
  std::vector<PngTarget> targets;
  if (sequence.TerrainOnly()) {
    targets.push_back({0, options.dem.value_or(""), dir / "terrain.png"});
    return targets;
  }
  for (int32_t i = 0; i < sequence.FrameCount(); ++i) {
    targets.push_back({i, sequence.FileNames()[static_cast<std::size_t>(i)],
                       dir / FramePngName(static_cast<std::size_t>(i))});
  }
  return targets;
}

// Everything that can be known before the first byte is written.
void CheckTargets(const Workspace& sequence, const std::vector<PngTarget>& targets) {
  const bool noCells = sequence.GridCols() <= 0 || sequence.GridRows() <= 0;
  for (const PngTarget& t : targets) {
    if (noCells) {
      throw ExportError(DisplayName(t.source) + ": the grid has no cells, and a PNG needs one; " +
                        t.path.filename().string() + " is not written");
    }
    CheckTarget(t.path, "PNG");
  }
}

// The names of the targets not written, as runs: "frame-0003.png to
// frame-0009.png, frame-0012.png".
std::string UnwrittenNames(const std::vector<PngTarget>& targets,
                           const std::vector<char>& written) {
  std::string names;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (written[i]) continue;
    std::size_t last = i;
    while (last + 1 < targets.size() && !written[last + 1]) ++last;
    if (!names.empty()) names += ", ";
    names += targets[i].path.filename().string();
    if (last > i) names += " to " + targets[last].path.filename().string();
    i = last;
  }
  return names;
}

// After a PNG could not be written: what is missing, and the files this run
// wrote removed again, so that no set with holes is taken for a whole one.
std::string UnwrittenMessage(const std::string& why, const std::vector<PngTarget>& targets,
                             const std::vector<char>& written) {
  std::size_t removed = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    std::error_code ec;
    if (written[i] && fs::remove(targets[i].path, ec)) ++removed;
  }
  const std::size_t count = static_cast<std::size_t>(std::count(written.begin(), written.end(), 1));
  std::string message = why + "; not written: " + UnwrittenNames(targets, written) + " (" +
                        std::to_string(targets.size() - count) + " of " +
                        std::to_string(targets.size()) + ")";
  if (count == 0) return message;
  message += "; the " + std::to_string(count) + " written are removed again";
  if (removed < count)
    message += ", but " + std::to_string(count - removed) + " of them could not be removed";
  return message + ", so that no partial set is left";
}

// Each frame is coloured and written as it comes, a few at once: the memory
// taken does not grow with the number of frames.
// `withArrows`, when given, draws frame k with its arrows.
void WritePngs(const Workspace& sequence, Quantity quantity, const std::vector<PngTarget>& targets,
               ThreadPool& pool, const std::function<FrameImage(int32_t)>& withArrows = {}) {
  LoadProgress progress;
  progress.total = targets.size();
  ProgressMeter meter("Writing " + std::to_string(targets.size()) + " PNG files", progress);
  // Every buffer one frame's writing holds, with a margin; refused before the
  // first file when not even one fits in the memory available.
  const uint64_t perFrame = PngWriteBytes(CellBytes(sequence.GridCols(), sequence.GridRows(), 1));
  const std::optional<uint64_t> available = AvailableMemory();
  if (available && perFrame > *available)
    throw ExportError(MemoryShortfallMessage("write the PNG files", perFrame, *available));
  const std::size_t atOnce = static_cast<std::size_t>(std::clamp<uint64_t>(
      sequence.MemoryBudget() / std::max<uint64_t>(1, perFrame), 1, pool.Size()));
  std::vector<char> written(targets.size(), 0);  // each set by its own task only
  try {
    ForEachInOrder(&pool, targets.size(), atOnce, [&](std::size_t i) {
      if (targets[i].image) {
        WritePng(*targets[i].image, targets[i].path.string(), &pool);
      } else if (withArrows) {
        WritePng(withArrows(targets[i].picture), targets[i].path.string(), &pool);
      } else {
        WritePng(QuantityPicture(sequence, quantity, targets[i].picture), targets[i].path.string(),
                 &pool);
      }
      written[i] = 1;
      ++progress.done;
    });
  } catch (const PngWriteError& e) {
    throw ExportError(UnwrittenMessage(e.what(), targets, written));
  }
}

// The quantity asked for, or the run's default. Throws OutsideGridError when
// the frames do not hold it.
Quantity ShownQuantity(const Workspace& sequence, std::optional<Quantity> asked) {
  const RunQuantities& quantities = sequence.Quantities();
  if (!asked || !sequence.HasFrames()) return asked.value_or(quantities.Default());
  if (quantities.Has(*asked) || (*asked == Quantity::Depth && quantities.Available().empty()))
    return *asked;
  throw OutsideGridError("the frames hold no " + std::string(QuantityName(*asked)) +
                         " (they hold " + QuantityNamesText(sequence) + ")");
}

}  // namespace

int RunExport(const ExportOptions& given, std::ostream& out, std::ostream& err) {
  try {
    ThreadPool pool;
    StoreSettings settings = StoreSettings::FromEnvironment();
    settings.MemoryBytes = given.cacheMemory;
    Workspace sequence(&pool, settings);
    if (!sequence.CacheNote().empty()) err << WithFullStop(sequence.CacheNote()) << '\n';
    if (!given.compare.runs.empty()) {
      ExportComparison(given, settings, pool, out, err);
      out.flush();
      if (!out) throw ExportError("cannot write to standard output");
      return 0;
    }
    ExportOptions options = given;
    if (given.follow.on) {  // a model still writing
      FollowedFrames followed = WaitForFrames(given, err);
      options.frames = std::move(followed.paths);
      sequence.LimitSteps(std::move(followed.steps));
    }
    Load(sequence, options);
    for (const std::string& note : FileSources().TakeNotes())
      err << "quillmere-export: " << note << '\n';
    for (const std::string& note : sequence.Quantities().Notes())
      err << "quillmere-export: " << note << '\n';
    options.quantity = ShownQuantity(sequence, options.quantity);
    CheckFloodRequest(sequence, options.flood);
    const std::vector<FrameImage> mapImages = ColourRequestedMaps(sequence, options.flood, pool);
    const HazardRequest& hazard = options.hazard;
    std::optional<FramesVelocity> velocity;
    if (hazard.NeedsVelocity()) velocity = ReadRunVelocity(sequence);
    std::optional<HazardMaps> hazardMaps;
    std::vector<FrameImage> hazardImages;
    if (!hazard.maps.empty()) {
      hazardMaps = ComputeRequestedHazard(sequence, *velocity, hazard, pool);
      hazardImages = ColourRequestedHazard(sequence, *hazardMaps, hazard, pool);
    }
    std::vector<PngTarget> targets;
    if (options.outDir) {
      const fs::path dir(*options.outDir);
      const bool maps = !options.flood.maps.empty() || !hazard.maps.empty();
      targets =
          maps ? MapPngTargets(mapImages, options.flood, dir) : PngTargets(sequence, options, dir);
      const std::vector<fs::path> hazardPngs = HazardMapPaths(hazard, dir, ".png");
      for (std::size_t i = 0; i < hazardPngs.size(); ++i)
        targets.push_back({0, hazardPngs[i].stem().string(), hazardPngs[i], &hazardImages[i]});
      CheckTargets(sequence, targets);
      for (const fs::path& grid : MapGridPaths(options.flood, dir)) CheckTarget(grid, "the grid");
      if (options.flood.grids)
        for (const fs::path& grid : HazardMapPaths(hazard, dir, ".asc"))
          CheckTarget(grid, "the grid");
      MakeFolder(dir);
    }
    std::optional<ClipExport> clip;
    if (options.video) clip.emplace(sequence, options, err);
    PrintRanges(sequence, options, out);
    if (options.outDir) {
      std::function<FrameImage(int32_t)> withArrows;
      if (hazard.arrows) {
        withArrows = [&](int32_t k) {
          return FrameWithArrows(sequence, *velocity, k, *options.quantity, hazard, nullptr);
        };
      }
      WritePngs(sequence, *options.quantity, targets, pool, withArrows);
      WriteMapGrids(sequence, options.flood, fs::path(*options.outDir));
      if (hazardMaps && options.flood.grids)
        WriteHazardGrids(sequence, *hazardMaps, hazard, fs::path(*options.outDir));
    }
    if (clip) clip->Write();
    PrintFloodCsv(sequence, options.flood, options.hazard.debrisFactor, out);
    out.flush();
    if (!out) throw ExportError("cannot write the CSV to standard output");
    sequence.ClearForExit();  // the program ends now
    return 0;
  } catch (const OutsideGridError& e) {
    err << WithFullStop(e.what()) << '\n';
    return 2;
  } catch (const std::exception& e) {
    err << WithFullStop(e.what()) << '\n';
  } catch (...) {
    err << "unexpected error\n";
  }
  return 1;
}

}  // namespace qm
