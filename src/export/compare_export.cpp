#include "export/compare_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/compare/depth_change.h"
#include "core/compare/diverging_ramp.h"
#include "core/compare/ensemble.h"
#include "core/compare/frame_pairs.h"
#include "core/compare/grid_alignment.h"
#include "core/compare/member_maps.h"
#include "core/compare/run_depths.h"
#include "core/flood/csv_text.h"
#include "core/flood/map_grid_file.h"
#include "core/raster/coordinate_system.h"
#include "core/render/sequential_ramp.h"
#include "core/sequence/frame_velocity.h"
#include "core/sources/file_sources.h"
#include "core/text/exact_number.h"
#include "core/text/message_text.h"
#include "core/work/thread_pool.h"
#include "export/hazard_export.h"
#include "export/out_folder.h"
#include "export/png_file.h"
#include "export/progress_meter.h"
#include "qtsupport/collator_order.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using Runs = std::vector<std::vector<std::string>>;

// A run is named by its folder; runs of folders of one name by more of it.
std::vector<std::string> RunNames(const Runs& runs) {
  std::vector<std::string> folders;
  for (const auto& files : runs) folders.push_back(fs::path(files.front()).parent_path().string());
  std::vector<std::string> names;
  for (const std::string& folder : folders) {
    const std::string own = fs::path(folder).filename().string();
    names.push_back(own.empty() ? "." : own);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (std::count(names.begin(), names.end(), names[i]) > 1)
      names[i] = DistinctName(names[i], folders[i] + "/", folders);
  }
  return names;
}

Workspace LoadRun(const std::vector<std::string>& files, const std::string& name,
                  const ExportOptions& options, StoreSettings settings, uint64_t share,
                  bool withTerrain, ThreadPool& pool) {
  settings.MemoryBytes = share;
  Workspace run(&pool, settings);
  run.SetVariable(options.variable.value_or(""));
  run.SetTimeSettings(options.time);
  if (withTerrain && options.dem) {
    LoadProgress progress;
    ProgressMeter meter("Reading " + DisplayName(*options.dem), progress);
    run.LoadTerrain(*options.dem, &progress);
  }
  LoadProgress progress;
  ProgressMeter meter("Reading run " + name + ": " + std::to_string(files.size()) + " files",
                      progress);
  try {
    run.Open(files, CollatorOrder(), &progress);
  } catch (const LoadError& e) {
    throw LoadError("run " + name + ": " + e.what());
  }
  return run;
}

// The memory each of `count` runs open at once may hold.
uint64_t RunShare(const StoreSettings& settings, ThreadPool& pool, std::size_t count) {
  const Workspace probe(&pool, settings);
  return std::max<uint64_t>(probe.MemoryBudget() / count, 1);
}

struct MapTarget {
  std::string stem;  // "max-difference": DIR/max-difference.png and .asc
  FrameImage image;
  const Grid* grid = nullptr;  // written as .asc with --grids
};

void WriteTargets(const std::vector<MapTarget>& targets, const fs::path& dir, bool grids,
                  const GridHeader& georef, const CoordinateSystem* crs, ThreadPool& pool) {
  for (const MapTarget& t : targets) {
    CheckTarget(dir / (t.stem + ".png"), "PNG");
    if (grids && t.grid) CheckTarget(dir / (t.stem + ".asc"), "the grid");
  }
  MakeFolder(dir);
  for (const MapTarget& t : targets) {
    WritePng(t.image, (dir / (t.stem + ".png")).string(), &pool);
    if (!grids || !t.grid) continue;
    const std::string grid = (dir / (t.stem + ".asc")).string();
    WriteMapGrid(grid, *t.grid, georef);
    if (crs) WriteMapPrj(grid, crs->EsriWkt());
  }
}

std::string FrameStem(int32_t k) {
  char name[32];
  std::snprintf(name, sizeof name, "difference-%04d", k + 1);
  return name;
}

// Two runs laid on the first one's grid, and which of B's frames goes with
// each of A's.
struct RunPair {
  Workspace a, b;
  GridAlignment alignment;
  FramePairs pairs;
};

RunPair LoadPair(const ExportOptions& options, const StoreSettings& settings, ThreadPool& pool,
                 std::ostream& err) {
  const Runs& runs = options.compare.runs;
  const std::vector<std::string> names = RunNames(runs);
  const uint64_t share = RunShare(settings, pool, 2);
  Workspace a = LoadRun(runs[0], names[0], options, settings, share, true, pool);
  Workspace b = LoadRun(runs[1], names[1], options, settings, share, false, pool);
  RequireComparableCrs(a.OpenRun().Crs(), names[0], b.OpenRun().Crs(), names[1]);
  const GridGeometry other = GridGeometry::Of(b.FramesGeoref());
  GridAlignment alignment = AlignGrids(GridGeometry::Of(a.FramesGeoref()), other);
  if (alignment.OverlapCells() == 0)
    throw LoadError("run " + names[1] + " lies wholly beside run " + names[0] +
                    "'s grid: they share no cell");
  const std::string note = AlignmentNote(alignment, other, names[0], names[1]);
  if (!note.empty()) err << "quillmere-export: " << note << '\n';
  FramePairs pairs = PairFrames(a.Times(), a.FrameCount(), b.Times(), b.FrameCount());
  if (pairs.byTime) {
    for (std::size_t k = 0; k < pairs.b.size(); ++k) {
      if (pairs.b[k] >= 0) continue;
      err << "quillmere-export: run " << names[1] << " has no frame at or before run " << names[0]
          << "'s frame " << k + 1 << " (" << a.Times().Text(static_cast<int32_t>(k))
          << "); its difference has no data\n";
    }
  } else if (a.FrameCount() != b.FrameCount()) {
    err << "quillmere-export: run " << names[0] << " has " << a.FrameCount() << " frames and run "
        << names[1] << " " << b.FrameCount() << "; the first "
        << std::min(a.FrameCount(), b.FrameCount()) << " of each are compared\n";
    pairs.b.resize(static_cast<std::size_t>(std::min(a.FrameCount(), b.FrameCount())));
  }
  return RunPair{std::move(a), std::move(b), std::move(alignment), std::move(pairs)};
}

Grid FrameDifference(const RunPair& p, int32_t k, ThreadPool& pool) {
  const int32_t j = p.pairs.b[static_cast<std::size_t>(k)];
  Grid a = FrameDepths(p.a, k);
  if (j < 0) {  // nothing to compare with
    std::fill(a.Data(), a.Data() + a.CellCount(), std::numeric_limits<float>::quiet_NaN());
    return a;
  }
  return DepthDifference(a, AlignedCells(FrameDepths(p.b, j), p.alignment), &pool);
}

Grid MapDifference(const RunPair& p, FloodMap map, ThreadPool& pool) {
  return DepthDifference(p.a.Maps().Of(map), AlignedCells(p.b.Maps().Of(map), p.alignment), &pool);
}

// The hazard is of the frames' own depth.
bool HasVelocity(const Workspace& run) {
  return RunHasVelocity(run) && run.Quantities().Primary() == Quantity::Depth;
}

// The largest speed and hazard rating of each run, B - A, where both runs
// have velocity beside every frame.
void AddFlowDifferences(const RunPair& p, const ExportOptions& options, const RenderParams& terrain,
                        ThreadPool& pool, std::vector<MapTarget>& maps, std::vector<Grid>& grids) {
  if (!HasVelocity(p.a) || !HasVelocity(p.b)) return;
  HazardRequest request;
  request.maps = {HazardMap::MaxSpeed, HazardMap::MaxRating};
  request.debrisFactor = options.hazard.debrisFactor;
  const HazardMaps a = ComputeRequestedHazard(p.a, ReadRunVelocity(p.a), request, pool);
  const HazardMaps b = ComputeRequestedHazard(p.b, ReadRunVelocity(p.b), request, pool);
  grids.push_back(DepthDifference(a.maxSpeed, AlignedCells(b.maxSpeed, p.alignment), &pool));
  grids.push_back(DepthDifference(a.maxRating, AlignedCells(b.maxRating, p.alignment), &pool));
  const char* stems[] = {"max-speed-difference", "max-hazard-difference"};
  for (std::size_t i = 0; i < 2; ++i) {
    const Grid& d = grids[i];
    maps.push_back({stems[i], ColourDifference(d, {LargestChange(d), 0.0f}, terrain, &pool), &d});
  }
}

void PrintSummary(const ChangeSummary& s, float tolerance, float limit, std::ostream& out) {
  const auto line = [&](const char* what, DepthChange c) {
    out << what << ": " << s.Count(c) << " cells, " << ExactNumber(s.Area(c))
        << " square map units\n";
  };
  out << "Difference B - A of the frames: from -" << ExactNumber(limit) << " to +"
      << ExactNumber(limit) << "; white within " << ExactNumber(tolerance) << '\n';
  line("Newly flooded", DepthChange::NewlyWet);
  line("No longer flooded", DepthChange::NoLongerWet);
  line("Deeper by more than the tolerance", DepthChange::Deeper);
  line("Shallower by more than the tolerance", DepthChange::Shallower);
  out << "Cells compared: " << s.compared << '\n';
}

void ExportDifference(const ExportOptions& options, const StoreSettings& settings, ThreadPool& pool,
                      std::ostream& out, std::ostream& err) {
  const RunPair p = LoadPair(options, settings, pool, err);
  const fs::path dir(*options.outDir);
  const int32_t frames = static_cast<int32_t>(p.pairs.b.size());
  const RenderParams terrain = p.a.ColourParams();
  const float tolerance = options.compare.tolerance;
  // One bar for every frame, so that a colour means one depth all through.
  float limit = 0.0f;
  for (int32_t k = 0; k < frames; ++k)
    limit = std::max(limit, LargestChange(FrameDifference(p, k, pool)));
  const DifferenceRange range{limit, tolerance};
  const CoordinateSystem* crs = p.a.Crs();
  for (int32_t k = 0; k < frames; ++k) {
    const Grid d = FrameDifference(p, k, pool);
    std::vector<MapTarget> frame;
    frame.push_back({FrameStem(k), ColourDifference(d, range, terrain, &pool), &d});
    WriteTargets(frame, dir, options.flood.grids, p.a.FramesGeoref(), crs, pool);
  }
  const Grid max = MapDifference(p, FloodMap::MaxDepth, pool);
  const Grid arrival = MapDifference(p, FloodMap::Arrival, pool);
  const Grid duration = MapDifference(p, FloodMap::Duration, pool);
  const Grid changes = DepthChanges(
      p.a.Maps().maxDepth, AlignedCells(p.b.Maps().maxDepth, p.alignment), tolerance, &pool);
  std::vector<MapTarget> maps;
  maps.push_back({"max-difference",
                  ColourDifference(max, {LargestChange(max), tolerance}, terrain, &pool), &max});
  // Frame counts: any change counts.
  maps.push_back({"arrival-change",
                  ColourDifference(arrival, {LargestChange(arrival), 0.0f}, terrain, &pool),
                  &arrival});
  maps.push_back({"duration-change",
                  ColourDifference(duration, {LargestChange(duration), 0.0f}, terrain, &pool),
                  &duration});
  std::vector<Grid> flow;
  flow.reserve(2);  // the targets point into it
  AddFlowDifferences(p, options, terrain, pool, maps, flow);
  WriteTargets(maps, dir, options.flood.grids, p.a.FramesGeoref(), crs, pool);
  if (options.flood.grids) {
    const std::string path = (dir / "change-classes.asc").string();
    CheckTarget(path, "the grid");
    WriteMapGrid(path, changes, p.a.FramesGeoref());
    if (crs) WriteMapPrj(path, crs->EsriWkt());
  }
  const GridHeader& g = p.a.FramesGeoref();
  PrintSummary(SummariseChanges(changes, g.CellSize * CellHeightOf(g)), tolerance, limit, out);
}

ValueRange RangeOf(const Grid& g) {
  ValueRange r{0.0f, 0.0f};
  bool any = false;
  for (std::size_t i = 0; i < g.CellCount(); ++i) {
    const float v = g.Data()[i];
    if (std::isnan(v)) continue;
    r = any ? ValueRange{std::min(r.Min, v), std::max(r.Max, v)} : ValueRange{v, v};
    any = true;
  }
  return r;
}

FrameImage ColourProbability(const Grid& p, ThreadPool& pool) {
  FrameImage image(p.Cols(), p.Rows());
  RenderFrame(image, nullptr, RenderParams{}, &pool);
  for (int32_t row = 0; row < p.Rows(); ++row) {
    uint32_t* out = image.Row(row);
    for (int32_t col = 0; col < p.Cols(); ++col) {
      const float v = p.At(row, col);
      if (!std::isnan(v))
        out[col] = SequentialColour(static_cast<uint32_t>(ColourIndex(v, 0.0f, 1.0f)));
    }
  }
  return image;
}

FrameImage ColourDepths(const Grid& depths, ValueRange range, ThreadPool& pool) {
  FrameImage image(depths.Cols(), depths.Rows());
  RenderParams params;
  params.HMin = range.Min;
  params.HMax = range.Max;
  RenderFrame(image, &depths, params, &pool);
  return image;
}

std::string PercentileStem(double p) {
  return "percentile-" + ExactNumber(p);
}

void ExportEnsemble(const ExportOptions& options, const StoreSettings& settings, ThreadPool& pool,
                    std::ostream& err) {
  const Runs& runs = options.compare.runs;
  const std::vector<std::string> names = RunNames(runs);
  std::vector<EnsembleMember> members;
  for (std::size_t i = 0; i < runs.size(); ++i)
    members.push_back({names[i], SortedMemberFiles(runs[i], CollatorOrder())});
  EnsembleRequest request;
  request.variable = options.variable.value_or("");
  if (options.flood.frame) request.wetFrame = *options.flood.frame - 1;
  request.percentile = options.compare.percentile;
  request.memoryBytes = RunShare(settings, pool, 1);
  LoadProgress progress;
  EnsembleMaps maps;
  {
    ProgressMeter meter("Reading " + std::to_string(members.size()) + " members", progress,
                        "members");
    maps = ComputeEnsemble(members, FileSources(), request, &pool, &progress);
  }
  for (const std::string& note : maps.notes) err << "quillmere-export: " << note << '\n';
  const ValueRange depths = RangeOf(maps.maxDepth);
  std::vector<MapTarget> targets;
  targets.push_back({"probability", ColourProbability(maps.probability, pool), &maps.probability});
  targets.push_back({"members-max", ColourDepths(maps.maxDepth, depths, pool), &maps.maxDepth});
  targets.push_back({"members-mean", ColourDepths(maps.meanDepth, depths, pool), &maps.meanDepth});
  if (request.percentile) {
    targets.push_back({PercentileStem(*request.percentile),
                       ColourDepths(maps.percentile, depths, pool), &maps.percentile});
  }
  WriteTargets(targets, fs::path(*options.outDir), options.flood.grids, maps.georef,
               maps.crs.crs.get(), pool);
}

// frame,<run>,<run>...: each run's H at the first run's cell, empty where a
// run has no such frame, no cell there or no data.
void PrintSeries(const ExportOptions& options, const StoreSettings& settings, ThreadPool& pool,
                 std::ostream& out) {
  const Runs& runs = options.compare.runs;
  const std::vector<std::string> names = RunNames(runs);
  const uint64_t share = RunShare(settings, pool, 1);
  const CellIndex cell = *options.flood.series;
  std::vector<std::vector<float>> columns;
  GridGeometry base;
  int32_t rows = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Workspace run = LoadRun(runs[i], names[i], options, settings, share, false, pool);
    const GridGeometry at = GridGeometry::Of(run.FramesGeoref());
    if (i == 0) {
      base = at;
      if (cell.col >= base.cols || cell.row >= base.rows)
        throw std::runtime_error("the cell " + std::to_string(cell.col) + "," +
                                 std::to_string(cell.row) + " is outside run " + names[0] +
                                 "'s grid: columns 0 to " + std::to_string(base.cols - 1) +
                                 ", rows 0 to " + std::to_string(base.rows - 1));
    }
    const GridAlignment a = AlignGrids(base, at);
    const CellIndex own{a.colOf[static_cast<std::size_t>(cell.col)],
                        a.rowOf[static_cast<std::size_t>(cell.row)]};
    std::vector<float> column;
    if (own.col >= 0 && own.row >= 0) column = HydrographAt(run.Cells(), at.cols, own);
    columns.push_back(std::move(column));
    rows = std::max(rows, run.FrameCount());
  }
  out << "frame";
  for (const std::string& name : names) out << ',' << CsvField(name);
  out << '\n';
  for (int32_t k = 0; k < rows; ++k) {
    out << k + 1;
    for (const auto& column : columns) {
      out << ',';
      const std::size_t at = static_cast<std::size_t>(k);
      if (at < column.size() && !std::isnan(column[at])) out << CsvNumber(column[at]);
    }
    out << '\n';
  }
}

}  // namespace

void ExportComparison(const ExportOptions& options, const StoreSettings& settings, ThreadPool& pool,
                      std::ostream& out, std::ostream& err) {
  if (options.compare.difference) {
    ExportDifference(options, settings, pool, out, err);
  } else if (options.compare.Ensemble()) {
    ExportEnsemble(options, settings, pool, err);
  } else if (options.flood.series) {
    PrintSeries(options, settings, pool, out);
  }
}

}  // namespace qm
