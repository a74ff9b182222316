#include "core/sequence/workspace.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <span>
#include <stdexcept>

#include "core/flood/flood_map_readout.h"
#include "core/platform/remote_path.h"
#include "core/raster/cell_rule.h"
#include "core/raster/no_data.h"
#include "core/raster/read_notes.h"
#include "core/sequence/cached_maps.h"
#include "core/sequence/frame_check.h"
#include "core/sequence/frame_times.h"
#include "core/sequence/memory_budget.h"
#include "core/sequence/sequence_reading.h"
#include "core/sources/remote_runs.h"
#include "core/work/big_blocks.h"

namespace qm {

namespace {

// Addresses as GDAL reads them, remote patterns as their files.
std::vector<std::string> Located(const std::vector<std::string>& given) {
  try {
    return ResolveLocations(given);
  } catch (const GridError& e) {
    throw LoadError(e.what());
  }
}

}  // namespace

namespace {

// The three flood maps of a sequence, a float per cell each.
constexpr uint64_t kMapBytes = 3 * sizeof(float);

template <typename NameOf>
std::string FilesPhrase(const std::string& verb, const std::vector<std::string>& paths,
                        NameOf&& nameOf) {
  if (paths.size() == 1) return verb + " " + nameOf(paths.front());
  return verb + " these " + std::to_string(paths.size()) + " files";
}

// Runs one command's work, which must not touch the state. A stop the user
// asked for wins over whatever it interrupted; running out of memory on the
// way becomes a message instead of a crash.
template <typename Work>
auto AllOrNothing(const std::string& what, const LoadProgress* progress, Work&& work)
    -> decltype(work()) {
  try {
    return work();
  } catch (...) {
    ThrowIfCancelled(progress);
    try {
      throw;
    } catch (const std::bad_alloc&) {
      throw LoadError("Not enough memory to " + what);
    }
  }
}

// A run's system, named in messages by its file and the run.
NamedCrs OfRun(const NamedCrs& crs, const std::string& run) {
  return NamedCrs{crs.crs, crs.file + " of the run " + run};
}

// Without a figure for the memory available, what the frames may hold.
constexpr uint64_t kFallbackBudget = uint64_t{2} << 30;

}  // namespace

StoreSettings StoreSettings::FromEnvironment() {
  StoreSettings settings;
  settings.CacheFolder = GridCache::DefaultFolder();
  return settings;
}

Workspace::Workspace(ThreadPool* pool, const GridSources& sources, const StoreSettings& settings)
    : pool_(pool),
      sources_(&sources),
      settings_(settings),
      cache_(std::make_shared<GridCache>(settings.CacheFolder, settings.CacheCapBytes)),
      runs_(1) {
  MapBigBlocks();  // so that the frames a command replaces leave memory with it
  cacheNote_ = cache_->Refusal();
  if (!cache_->Enabled()) cache_.reset();
}

Workspace::~Workspace() = default;
Workspace::Workspace(Workspace&&) noexcept = default;
Workspace& Workspace::operator=(Workspace&&) noexcept = default;
Workspace::Workspace(ThreadPool* pool, const StoreSettings& settings)
    : Workspace(pool, FileSources(), settings) {}

std::string Workspace::NameOf(const std::string& path) const {
  return sources_->For(path).Name(path);
}

const Workspace::RunSlot& Workspace::Slot(int32_t run) const {
  if (run < 0 || run >= RunCount())
    throw std::out_of_range("no run " + std::to_string(run) + " is open");
  return runs_[static_cast<std::size_t>(run)];
}

int32_t Workspace::RunCount() const {
  return Lead().run.Empty() ? 0 : static_cast<int32_t>(runs_.size());
}

void Workspace::SetRunName(int32_t run, std::string name) {
  Slot(run);
  runs_[static_cast<std::size_t>(run)].name = std::move(name);
}

std::string Workspace::DefaultName(std::size_t run, const std::vector<std::string>& paths) const {
  const std::filesystem::path folder =
      std::filesystem::absolute(paths.front()).lexically_normal().parent_path();
  const auto taken = [&](const std::string& name) {
    for (std::size_t i = 0; i < runs_.size(); ++i)
      if (i != run && !runs_[i].run.Empty() && runs_[i].name == name) return true;
    return false;
  };
  std::string name = folder.filename().string();
  if (name.empty()) name = folder.string();
  // Runs of folders of one name (a/out, b/out) are told apart by the folder above.
  if (taken(name) && folder.has_parent_path() && !folder.parent_path().filename().empty())
    name = (folder.parent_path().filename() / folder.filename()).string();
  const std::string base = name;
  for (int n = 2; taken(name); ++n) name = base + " " + std::to_string(n);
  return name;
}

RenderParams Workspace::ColourParams(const RunSlot& slot) const {
  RenderParams params;
  params.HMin = slot.run.H().Min;
  params.HMax = slot.run.H().Max;
  params.WetThreshold = kWetThreshold;
  params.Dem = slot.under.grid.get();
  params.ZMin = slot.under.z.Min;
  params.ZMax = slot.under.z.Max;
  params.DemNoData = terrain_.NoData().value_or(std::numeric_limits<float>::quiet_NaN());
  return params;
}

uint64_t Workspace::HeldBytes() const {
  uint64_t bytes = 0;
  for (const RunSlot& slot : runs_)
    if (slot.run.Store()) bytes = SaturatingAdd(bytes, slot.run.Store()->ResidentBytes());
  if (terrainView_) bytes = SaturatingAdd(bytes, CellsBytes(*terrainView_));
  return bytes;
}

std::optional<uint64_t> Workspace::MemoryAvailable() const {
  return settings_.AvailableMemory ? settings_.AvailableMemory() : AvailableMemory();
}

uint64_t Workspace::MemoryBudget() const {
  if (settings_.MemoryBytes) return *settings_.MemoryBytes;
  // Half of what is free, counting what the frames hold now as free.
  const std::optional<uint64_t> available = MemoryAvailable();
  if (!available) return kFallbackBudget;
  return SaturatingAdd(*available, HeldBytes()) / 2;
}

void Workspace::RequireMemory(uint64_t needed, const std::string& what) const {
  const std::optional<uint64_t> available = MemoryAvailable();
  if (available && needed > *available)
    throw LoadError(MemoryShortfallMessage(what, needed, *available));
}

void Workspace::RequireFileMemory(const std::vector<std::string>& paths,
                                  const std::vector<GridHeader>& headers, uint64_t perCell) const {
  const std::optional<uint64_t> available = MemoryAvailable();
  if (!available || paths.size() < 2) return;  // one file: the command's message names it
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const uint64_t needed = CellBytes(headers[i].Cols, headers[i].Rows, perCell);
    if (needed > *available)
      throw LoadError(FileShortfallMessage(DistinctName(NameOf(paths[i]), paths[i], paths),
                                           headers[i].Cols, headers[i].Rows, needed, *available));
  }
}

Workspace::NewFrames Workspace::LoadFrames(std::size_t run, const std::vector<FrameRef>& paths,
                                           bool keepSize, int32_t shown, const std::string& what,
                                           LoadProgress* progress) const {
  const Run* before = run < runs_.size() ? &runs_[run].run : nullptr;
  std::optional<FrameSize> size;
  if (keepSize && before)
    size = FrameSize{before->Georef().Cols, before->Georef().Rows, "the sequence"};
  const HeaderCheck check =
      CheckHeaders(paths, size, *sources_, pool_, progress ? &progress->cancel : nullptr);
  // Only the frame on display must be in memory, and the flood maps; the
  // store holds more frames as the budget allows.
  const uint64_t maps =
      check.headers.empty() ? 0 : CellBytes(check.size.Cols, check.size.Rows, kMapBytes);
  const uint64_t needed = SaturatingAdd(LargestFrameBytes(check), maps);
  const std::vector<std::string> names = PathsOf(paths);
  RequireFileMemory(names, check.headers, sizeof(float) + kMapBytes);
  RequireMemory(needed, what);
  SetProgressTotal(progress, WorkUnits(check));

  // The reads and the cells they keep stay within the budget beside every
  // run's frames; the new run's store then holds its share.
  const uint64_t budget = MemoryBudget();
  const uint64_t held = HeldBytes();
  FrameSources sources;
  sources.files = sources_;
  sources.cache = cache_;
  const ReadPlan plan = PlanReads(check, budget, held);
  sources.budget = budget;
  sources.storeBudget = budget / std::max(run + 1, static_cast<std::size_t>(RunCount()));
  sources.keepBytes = plan.keepBytes;
  sources.previous = before ? before->Store() : nullptr;
  sources.wetThreshold = kWetThreshold;
  sources.prepared = check.prepared;
  sources.inputBytes = check.heldBytes;
  FrameFiles files = ReadFrameFiles(std::span(paths).first(check.headers.size()), check.size,
                                    plan.atOnce, sources, pool_, progress);
  if (check.firstError) std::rethrow_exception(check.firstError);

  TerrainCells under = UnderFrames(files.last, what);
  RenderParams params = ColourParams(Lead());
  params.HMin = files.range.Min;
  params.HMax = files.range.Max;
  params.Dem = under.grid.get();
  params.ZMin = under.z.Min;
  params.ZMax = under.z.Max;
  const auto nameOf = [&](std::size_t k) { return FrameName(paths[k], *sources_, names); };
  CheckColourings(ChecksOfStore(*files.store, nameOf, pool_), params, under.ground, pool_,
                  progress);
  NewFrames out{std::move(files.store), files.range, files.last, {}, std::move(under)};
  if (out.store->Count() > 0) {
    const auto last = static_cast<int32_t>(out.store->Count()) - 1;
    out.shown.frame = std::clamp(shown, 0, last);
    try {
      const auto k = static_cast<std::size_t>(out.shown.frame);
      out.shown.picture = std::make_shared<const FramePicture>(
          FramePicture{out.store->Pin(k, pool_), out.under.grid,
                       ForFrameFile(params, out.store->Info(k).Header)});
    } catch (...) {
      RethrowAsLoadError(FrameName(paths.front(), *sources_));
    }
  }
  return out;
}

ShownFrame Workspace::CommitFrames(std::size_t run, NewFrames&& loaded,
                                   std::vector<FrameRef>&& frames, NamedCrs&& crs) noexcept {
  // The old frames go only now.
  if (run == runs_.size()) runs_.emplace_back();
  RunSlot& slot = runs_[run];
  slot.run = Run(std::move(frames), std::move(loaded.store), loaded.h, loaded.last, std::move(crs));
  terrainView_.reset();
  ForgetMaps(slot);
  terrainOnly_ = false;
  slot.under = std::move(loaded.under);
  hRangeSet_ = true;
  if (runs_.size() > 1) ShareBudget();
  return std::move(loaded.shown);
}

void Workspace::FindQuantities(RunSlot& slot) {
  Run& run = slot.run;
  run.SetQuantities(RunQuantities());
  if (!run.Store() || terrainOnly_ || run.Empty()) return;
  FrameInputs inputs;
  inputs.count = run.FrameCount();
  FrameStore* store = run.Store();
  ThreadPool* pool = pool_;
  inputs.frame = [store, pool](int32_t k) { return store->Pin(static_cast<std::size_t>(k), pool); };
  std::vector<float> noData;
  for (int32_t k = 0; k < run.FrameCount(); ++k)
    noData.push_back(ColouringNoData(FrameHeader(slot, k)));
  inputs.frameNoData = [noData](int32_t k) { return noData[static_cast<std::size_t>(k)]; };
  inputs.terrain = slot.under.grid;
  inputs.terrainNoData = NoDataOrNaN(terrain_.NoData());
  inputs.ownRange = run.H();
  for (const FrameRef& f : run.Frames()) inputs.names.push_back(FrameName(f, *sources_));
  const std::vector<FrameRef>& frames = run.Frames();
  try {
    if (!frames.front().key.variable.empty()) {
      run.SetQuantities(
          RunQuantities::ReadVariables(frames, run.Georef(), std::move(inputs), *sources_));
      return;
    }
    // Siblings only of frames that are files of their own.
    std::vector<std::string> files = run.Paths();
    files.erase(std::unique(files.begin(), files.end()), files.end());
    RunQuantityFiles found;
    if (files.size() == frames.size()) found = FilesOfRun(files, FilesBeside(files));
    run.SetQuantities(RunQuantities::Read(found, run.Georef(), std::move(inputs), *sources_));
  } catch (const std::exception&) {
    // The frames stay as they are, drawn as depth.
  }
}

void Workspace::ShareBudget() noexcept {
  const uint64_t share = MemoryBudget() / runs_.size();
  for (RunSlot& slot : runs_)
    if (slot.run.Store()) slot.run.Store()->SetBudget(share);
}

const TimeAxis& Workspace::Times(int32_t run) const {
  const RunSlot& slot = run == 0 ? Lead() : Slot(run);
  if (slot.timesGeneration != generation_) {
    slot.times = TimesOf(slot.run.Frames(), timeSettings_);
    slot.timesGeneration = generation_;
  }
  return slot.times;
}

void Workspace::SetTimeSettings(const TimeSettings& settings) {
  timeSettings_ = settings;
  for (RunSlot& slot : runs_) slot.timesGeneration.reset();
}

void Workspace::ForgetMaps(RunSlot& slot) noexcept {
  slot.maps = FloodMaps();
  slot.mapsMade = false;
  ++generation_;
}

const FloodMaps& Workspace::Maps(int32_t run) const {
  const RunSlot& slot = run == 0 ? Lead() : Slot(run);
  if (slot.mapsMade) return slot.maps;
  try {
    slot.maps =
        slot.run.Store()
            ? MapsThroughCache(*slot.run.Store(), cache_, slot.run.Georef(), kWetThreshold, pool_)
            : ComputeFloodMaps(StoreFrames(nullptr), slot.run.Georef(), kWetThreshold, pool_);
  } catch (const std::bad_alloc&) {
    throw LoadError("Not enough memory to make the flood maps");
  }
  slot.mapsMade = true;
  return slot.maps;
}

std::optional<ShownFrame> Workspace::Open(const std::vector<std::string>& given,
                                          const NameOrder& order, LoadProgress* progress) {
  if (given.empty()) return std::nullopt;  // a cancelled dialog
  return WithOwnTerrain(LoadRun(0, Located(given), order, {}, progress), progress);
}

int32_t Workspace::AddRun(const std::vector<std::string>& given, const NameOrder& order,
                          std::string name, LoadProgress* progress) {
  if (given.empty()) throw LoadError("A run needs at least one file");
  const std::size_t run = HasFrames() ? runs_.size() : 0;
  const ShownFrame shown = LoadRun(run, Located(given), order, std::move(name), progress);
  // A mesh run opened first brings its own bed, as Open would.
  if (run == 0) WithOwnTerrain(shown, progress);
  return static_cast<int32_t>(run);
}

ShownFrame Workspace::LoadRun(std::size_t run, const std::vector<std::string>& paths,
                              const NameOrder& order, std::string name, LoadProgress* progress) {
  const auto nameOf = [this](const std::string& path) { return NameOf(path); };
  const std::string what = FilesPhrase("open", paths, nameOf);
  if (name.empty()) name = DefaultName(run, paths);
  std::vector<FrameRef> frames;
  NamedCrs crs;
  const FilesKeptOpen open(*sources_);
  NewFrames loaded = AllOrNothing(what, progress, [&] {
    std::vector<std::string> sorted = paths;
    const StepOrder steps(paths, order);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const std::string& a, const std::string& b) { return steps.Less(a, b); });
    sorted = FrameFilesOf(sorted);  // the others are the frames' quantities
    // A file of many frames keeps its own order among them.
    frames = FramesOfFiles(sorted, variable_, *sources_);
    std::map<std::string, std::size_t> taken;
    std::erase_if(frames, [&](const FrameRef& f) {
      const auto limit = stepLimits_.find(f.path);
      return limit != stepLimits_.end() && ++taken[f.path] > limit->second;
    });
    crs = SharedCrs(sorted, *sources_);
    RequireSameCrs(crs, terrain_.Crs());
    // Every run is compared with the others on one map.
    for (std::size_t i = 0; i < runs_.size(); ++i)
      if (i != run && !runs_[i].run.Empty())
        RequireSameRunCrs(OfRun(crs, name), OfRun(runs_[i].run.Crs(), runs_[i].name));
    return LoadFrames(run, frames, false, 0, what, progress);
  });
  ShownFrame shown = CommitFrames(run, std::move(loaded), std::move(frames), std::move(crs));
  runs_[run].name = std::move(name);
  FindQuantities(runs_[run]);
  return shown;
}

ShownFrame Workspace::WithOwnTerrain(ShownFrame shown, LoadProgress* progress) {
  if ((terrain_.Loaded() && !terrainOfRun_) || !HasFrames()) return shown;
  const std::string& path = Lead().run.Frames().front().path;
  try {
    if (!sources_->For(path).TerrainIn(path)) return shown;
  } catch (const GridError&) {
    return shown;
  }
  try {
    shown = LoadTerrain(path, progress, shown);
    terrainOfRun_ = true;
  } catch (const LoadError& e) {
    // The frames are open all the same; the bed is only missing beneath.
    NoteOnce(std::string(e.what()) + "; its frames are shown without its bed beneath");
  } catch (const ReadCancelled&) {
  }
  return shown;
}

ShownFrame Workspace::Refresh(LoadProgress* progress, const ShownFrame& shown) {
  if (!HasFrames()) return shown;
  return RefreshRun(0, progress, shown);
}

ShownFrame Workspace::RefreshRun(int32_t run, LoadProgress* progress, const ShownFrame& shown) {
  const Run& open = Slot(run).run;
  std::vector<std::string> files = open.Paths();
  files.erase(std::unique(files.begin(), files.end()), files.end());
  const std::string what =
      FilesPhrase("refresh", files, [this](const std::string& path) { return NameOf(path); });
  const FilesKeptOpen kept(*sources_);
  std::vector<FrameRef> frames;
  const auto at = static_cast<std::size_t>(run);
  NewFrames loaded = AllOrNothing(what, progress, [&] {
    frames = FramesNow(open.Frames(), *sources_);
    // A refresh reads the same files again: the user stays on the frame shown.
    return LoadFrames(at, frames, true, shown.frame, what, progress);
  });
  NamedCrs crs = open.Crs();
  ShownFrame now = CommitFrames(at, std::move(loaded), std::move(frames), std::move(crs));
  FindQuantities(runs_[at]);
  return now;
}

void Workspace::RemoveRun(int32_t run) {
  Slot(run);
  if (RunCount() < 2) throw LoadError("The only run open cannot be closed; Open replaces it");
  runs_.erase(runs_.begin() + run);
  ++generation_;
  ShareBudget();
}

TerrainCells Workspace::UnderFrames(const GridHeader& frames, const std::string& what) const {
  if (!terrain_.Loaded()) return {nullptr, Lead().under.z, Lead().under.ground, std::nullopt};
  // Frames that lie as a run's (a refresh, or runs on one grid) share the
  // terrain under them.
  for (const RunSlot& slot : runs_)
    if (slot.under.grid && !slot.run.Empty() && !terrainOnly_ &&
        GridGeometry::Of(frames) == GridGeometry::Of(slot.run.Georef()))
      return slot.under;
  if (!terrain_.LiesAs(frames))
    RequireMemory(CellBytes(frames.Cols, frames.Rows, sizeof(float)), what);
  return terrain_.Under(frames, pool_);
}

struct Workspace::NewTerrain {
  Terrain terrain;
  std::vector<TerrainCells> under;   // under each run's frames
  std::shared_ptr<const Grid> view;  // the terrain-only frame, without a sequence
  ShownFrame shown;
};

namespace {

// The first of `headers` before `i` that lies as headers[i], or i.
std::size_t FirstLyingAs(const std::vector<GridHeader>& headers, std::size_t i) {
  for (std::size_t j = 0; j < i; ++j)
    if (GridGeometry::Of(headers[j]) == GridGeometry::Of(headers[i])) return j;
  return i;
}

}  // namespace

Workspace::NewTerrain Workspace::LoadTerrainFile(const std::string& path, const ShownFrame& shown,
                                                 const std::string& what,
                                                 LoadProgress* progress) const {
  const GridSource& source = sources_->For(path);
  const std::string name = source.Name(path);
  GridHeader header;
  uint64_t fileBytes = 0;
  NewTerrain out;
  std::optional<FrameKey> ground;  // a mesh's own bed, of a file of many steps
  try {
    ground = source.TerrainIn(path);
    header = ground ? source.ReadFrameHeader(path, *ground) : source.ReadHeader(path);
    fileBytes = source.InputBytes(path);
    if (!ground) RequireOneGrid(source, path);
  } catch (...) {
    RethrowAsLoadError(name);
  }
  NamedCrs crs = SharedCrs({path}, *sources_);
  if (HasFrames()) RequireSameCrs(Lead().run.Crs(), crs);
  // The terrain, and the terrain-only frame's grid without a sequence; under
  // each grid of the runs that lies otherwise, a grid of its size besides.
  std::vector<GridHeader> grids;
  for (int32_t i = 0; i < RunCount(); ++i) grids.push_back(RunGeoref(i));
  const uint64_t demCells = CellBytes(header.Cols, header.Rows, 1);
  uint64_t checkCells = HasFrames() ? 0 : demCells;
  uint64_t viewCells = HasFrames() ? 0 : demCells;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    checkCells = SaturatingAdd(
        checkCells, CellBytes(grids[i].Cols, grids[i].Rows, runs_[i].run.Store()->Count()));
    if (FirstLyingAs(grids, i) == i && !(GridGeometry::Of(header) == GridGeometry::Of(grids[i])))
      viewCells = SaturatingAdd(viewCells, CellBytes(grids[i].Cols, grids[i].Rows, 1));
  }
  RequireMemory(SaturatingMul(SaturatingAdd(demCells, viewCells), sizeof(float)), what);
  SetProgressTotal(progress, SaturatingAdd(fileBytes, checkCells));

  try {
    ThrowIfCancelled(progress);
    out.terrain = Terrain::Read(source, path, std::move(crs), cache_.get(),
                                ReadOptions{pool_, progress ? &progress->done : nullptr,
                                            progress ? &progress->cancel : nullptr},
                                pool_, ground);
    for (std::size_t i = 0; i < grids.size(); ++i) {
      const std::size_t same = FirstLyingAs(grids, i);
      out.under.push_back(same < i ? out.under[same] : out.terrain.Under(grids[i], pool_));
    }
    if (grids.empty()) out.under.push_back(out.terrain.Cells());
  } catch (...) {
    RethrowAsLoadError(name);
  }
  const auto paramsOf = [&](std::size_t i) {
    RenderParams params = ColourParams(runs_[i]);
    params.Dem = out.under[i].grid.get();
    params.ZMin = out.under[i].z.Min;
    params.ZMax = out.under[i].z.Max;
    params.DemNoData = ColouringNoData(out.terrain.Header());
    return params;
  };
  if (HasFrames()) {
    const auto nameOf = [&](std::size_t) { return name; };
    for (std::size_t i = 0; i < grids.size(); ++i)
      CheckColourings(ChecksOfStore(*runs_[i].run.Store(), nameOf, pool_), paramsOf(i),
                      out.under[i].ground, pool_, progress);
    const Run& lead = Lead().run;
    out.shown.frame = std::clamp(shown.frame, 0, FrameCount() - 1);
    std::shared_ptr<const Grid> cells = shown.picture ? shown.picture->h : nullptr;
    try {
      if (!cells) cells = lead.Store()->Pin(static_cast<std::size_t>(out.shown.frame), pool_);
    } catch (...) {
      RethrowAsLoadError(
          FrameName(lead.Frames()[static_cast<std::size_t>(out.shown.frame)], *sources_));
    }
    out.shown.picture = std::make_shared<const FramePicture>(
        FramePicture{std::move(cells), out.under[0].grid,
                     ForFrameFile(paramsOf(0), FrameHeader(out.shown.frame))});
    return out;
  }
  const RenderParams params = paramsOf(0);
  try {
    const Grid& dem = *out.terrain.Cells().grid;
    out.view = std::make_shared<const Grid>(Grid::Zeros(dem.Cols(), dem.Rows(), pool_));
    const WetExtent dry{0.0f, 0.0f, false, out.view->CellCount() > 0};
    if (MayFault(dry, params, out.terrain.Cells().ground))
      CheckColouring(out.view.get(), params, pool_);
    AddProgress(progress, out.view->CellCount());
  } catch (...) {
    RethrowAsLoadError(name);
  }
  out.shown.picture = std::make_shared<const FramePicture>(
      FramePicture{out.view, out.terrain.Cells().grid, params});
  return out;
}

ShownFrame Workspace::CommitTerrain(NewTerrain&& loaded) noexcept {
  terrain_ = std::move(loaded.terrain);
  // Under frames, positions stay the frames' own.
  if (HasFrames()) {
    for (std::size_t i = 0; i < runs_.size(); ++i) runs_[i].under = std::move(loaded.under[i]);
    return std::move(loaded.shown);
  }
  terrainView_ = std::move(loaded.view);
  runs_.resize(1);
  Lead().run = Run();
  Lead().under = std::move(loaded.under[0]);
  ForgetMaps(Lead());
  terrainOnly_ = true;
  return std::move(loaded.shown);
}

ShownFrame Workspace::LoadTerrain(const std::string& given, LoadProgress* progress,
                                  const ShownFrame& shown) {
  terrainOfRun_ = false;
  const std::string path = GdalPathOf(given);
  const std::string what = "load the terrain " + NameOf(path);
  const FilesKeptOpen open(*sources_);
  ShownFrame now = CommitTerrain(
      AllOrNothing(what, progress, [&] { return LoadTerrainFile(path, shown, what, progress); }));
  for (RunSlot& slot : runs_) FindQuantities(slot);  // depth from level needs the terrain
  return now;
}

namespace {

struct LetGo {
  std::unique_ptr<FrameStore> store;
  Terrain terrain;
  std::shared_ptr<const Grid> dem;
  std::shared_ptr<const Grid> terrainView;
  FloodMaps maps;
};

std::vector<LetGo>& LetGoAtExit() {
  static auto* const kept = new std::vector<LetGo>;  // never freed, on purpose
  return *kept;
}

}  // namespace

void Workspace::ClearForExit() noexcept {
  try {
    for (RunSlot& slot : runs_)
      LetGoAtExit().push_back(LetGo{slot.run.TakeStore(), std::move(terrain_),
                                    std::move(slot.under.grid), std::move(terrainView_),
                                    std::move(slot.maps)});
  } catch (...) {
    // No room to keep them: Clear frees them as usual.
  }
  try {
    Clear();
  } catch (...) {
  }
}

void Workspace::Clear() {
  runs_.clear();
  runs_.emplace_back();
  ++generation_;
  terrainView_.reset();
  terrain_ = Terrain();
  terrainOfRun_ = false;
  terrainOnly_ = false;
  hRangeSet_ = false;
}

StoreFrames Workspace::Cells() const {
  return StoreFrames(terrainOnly_ ? nullptr : Lead().run.Store());
}

const GridHeader& Workspace::FrameHeader(const RunSlot& slot, int32_t k) {
  return slot.run.Store()->Info(static_cast<std::size_t>(k)).Header;
}

int32_t Workspace::PictureCount() const {
  return terrainView_ ? 1 : FrameCount();
}

FramePicture Workspace::PictureOf(int32_t k) const {
  if (terrainView_) return FramePicture{terrainView_, Lead().under.grid, ColourParams()};
  return PictureOf(0, k);
}

FramePicture Workspace::PictureOf(int32_t run, int32_t k) const {
  const RunSlot& slot = Slot(run);
  try {
    return FramePicture{slot.run.Store()->Pin(static_cast<std::size_t>(k), pool_), slot.under.grid,
                        ForFrameFile(ColourParams(slot), FrameHeader(slot, k))};
  } catch (...) {
    RethrowAsLoadError(FrameName(slot.run.Frames()[static_cast<std::size_t>(k)], *sources_));
  }
}

void Workspace::VisitFrames(
    const std::function<void(int32_t, std::span<const float>)>& visit) const {
  if (!Lead().run.Store()) return;
  Lead().run.Store()->ForEach(
      [&](std::size_t k, std::span<const float> cells) { visit(static_cast<int32_t>(k), cells); },
      pool_);
}

void Workspace::Prefetch(int32_t from, int step) const {
  if (HasFrames()) Prefetch(0, from, step);
}

void Workspace::Prefetch(int32_t run, int32_t from, int step) const {
  Slot(run).run.Store()->Prefetch(static_cast<std::size_t>(from), step);
}

bool Workspace::InMemoryNow(int32_t k) const {
  return !Lead().run.Store() || terrainOnly_ || InMemoryNow(0, k);
}

bool Workspace::InMemoryNow(int32_t run, int32_t k) const {
  return Slot(run).run.Store()->InMemoryNow(static_cast<std::size_t>(k));
}

Readout Workspace::ReadoutAt(const FramePicture* shown, int32_t zoomSixteenths, int32_t x,
                             int32_t y) const {
  return PointerReadout(ReadoutIn(0, shown, zoomSixteenths), x, y);
}

Readout Workspace::ReadoutAt(int32_t run, const FramePicture* shown, int32_t zoomSixteenths,
                             int32_t x, int32_t y) const {
  Slot(run);
  return PointerReadout(ReadoutIn(run, shown, zoomSixteenths), x, y);
}

std::optional<Workspace::RunCell> Workspace::CellAt(int32_t run, const FramePicture& shown,
                                                    MapPoint at) const {
  const GridHeader& grid = Slot(run).run.Georef();
  const std::optional<CellIndex> cell = GridGeometry::Of(grid).CellHolding(at);
  if (!cell) return std::nullopt;
  RunCell out{cell->col, cell->row, std::nullopt};
  if (shown.h && shown.h->Covers(cell->row, cell->col)) {
    const float h = shown.h->At(cell->row, cell->col);
    if (HasData(h, shown.params.HNoData)) out.h = h;
  }
  return out;
}

std::string Workspace::ElementAt(int32_t k, int32_t col, int32_t row) const {
  if (k < 0 || k >= FrameCount() || col < 0 || row < 0 || col >= GridCols() || row >= GridRows())
    return "";
  const std::string& path = FrameRefs()[static_cast<std::size_t>(k)].path;
  const double x = XllCorner() + (col + 0.5) * CellSize();
  const double y = YllCorner() + (GridRows() - row - 0.5) * CellHeight();
  try {
    return sources_->For(path).ElementAt(path, x, y);
  } catch (const GridError&) {
    return "";
  }
}

Readout Workspace::MapReadoutAt(FloodMap map, int32_t zoomSixteenths, int32_t x, int32_t y) const {
  return FloodMapReadout(ReadoutIn(0, nullptr, zoomSixteenths), Maps(), map, x, y, Times());
}

ReadoutInput Workspace::ReadoutIn(int32_t run, const FramePicture* shown,
                                  int32_t zoomSixteenths) const {
  const RunSlot& slot = runs_[static_cast<std::size_t>(run)];
  // Run 0 lies as what is shown, the terrain-only view included.
  const GridHeader& grid = run == 0 ? Placement() : slot.run.Georef();
  ReadoutInput in;
  in.ZoomSixteenths = zoomSixteenths;
  in.CellSize = grid.CellSize;
  in.CellHeight = CellHeightOf(grid);
  in.XllCorner = grid.XllCorner;
  in.YllCorner = grid.YllCorner;
  in.GridCols = run == 0 ? GridCols() : grid.Cols;
  in.GridRows = run == 0 ? GridRows() : grid.Rows;
  in.H = shown ? shown->h.get() : nullptr;
  in.Dem = slot.under.grid.get();
  if (shown) in.HNoData = shown->params.HNoData;
  in.DemNoData = ColourParams(slot).DemNoData;
  in.DemCover = slot.under.covered;
  return in;
}

std::optional<GeoReadout> Workspace::LonLatAt(const FramePicture* shown, int32_t zoomSixteenths,
                                              int32_t x, int32_t y) const {
  const CoordinateSystem* crs = Crs();
  const ReadoutInput in = ReadoutIn(0, shown, zoomSixteenths);
  if (!crs || PointerReadout(in, x, y).Map.empty()) return std::nullopt;
  const MapPoint map = PointerMapPoint(in, x, y);
  const std::optional<LonLat> at = crs->ToLonLat(map.x, map.y);
  if (!at) return std::nullopt;
  return GeoReadout{at->Lon, at->Lat, LonLatText(at->Lon, at->Lat)};
}

const CoordinateSystem* Workspace::Crs() const {
  if (Lead().run.Crs().crs && !terrainOnly_) return Lead().run.Crs().crs.get();
  return terrain_.Crs().crs.get();
}

std::string Workspace::CrsName() const {
  const CoordinateSystem* crs = Crs();
  return crs ? crs->Name() : std::string();
}

std::string Workspace::HRangeText() const {
  return hRangeSet_ ? RangeText("H Range: ", HMin(), HMax()) : std::string();
}

std::string Workspace::ZRangeText() const {
  return terrain_.Loaded() ? RangeText("Z Range: ", ZMin(), ZMax()) : std::string();
}

}  // namespace qm
