#include "core/sequence/workspace.h"

#include <algorithm>
#include <map>
#include <new>
#include <span>

#include "core/flood/flood_map_readout.h"
#include "core/platform/remote_path.h"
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
      cache_(std::make_shared<GridCache>(settings.CacheFolder, settings.CacheCapBytes)) {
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

RenderParams Workspace::ColourParams() const {
  RenderParams params;
  params.HMin = run_.H().Min;
  params.HMax = run_.H().Max;
  params.WetThreshold = kWetThreshold;
  params.Dem = DemGrid();
  params.ZMin = under_.z.Min;
  params.ZMax = under_.z.Max;
  params.DemNoData = terrain_.NoData().value_or(std::numeric_limits<float>::quiet_NaN());
  return params;
}

uint64_t Workspace::HeldBytes() const {
  uint64_t bytes = run_.Store() ? run_.Store()->ResidentBytes() : 0;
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

Workspace::NewFrames Workspace::LoadFrames(const std::vector<FrameRef>& paths, bool keepSize,
                                           int32_t shown, const std::string& what,
                                           LoadProgress* progress) const {
  std::optional<FrameSize> size;
  if (keepSize) size = FrameSize{GridCols(), GridRows(), "the sequence"};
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

  const uint64_t budget = MemoryBudget();
  const uint64_t held = HeldBytes();
  FrameSources sources;
  sources.files = sources_;
  sources.cache = cache_;
  const ReadPlan plan = PlanReads(check, budget, held);
  sources.budget = budget;
  sources.keepBytes = plan.keepBytes;
  sources.previous = run_.Store();
  sources.wetThreshold = kWetThreshold;
  sources.prepared = check.prepared;
  sources.inputBytes = check.heldBytes;
  FrameFiles files = ReadFrameFiles(std::span(paths).first(check.headers.size()), check.size,
                                    plan.atOnce, sources, pool_, progress);
  if (check.firstError) std::rethrow_exception(check.firstError);

  TerrainCells under = UnderFrames(files.last, what);
  RenderParams params = ColourParams();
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

ShownFrame Workspace::CommitFrames(NewFrames&& loaded, std::vector<FrameRef>&& frames,
                                   NamedCrs&& crs) noexcept {
  // The old frames go only now.
  run_ = Run(std::move(frames), std::move(loaded.store), loaded.h, loaded.last, std::move(crs));
  terrainView_.reset();
  ForgetMaps();
  terrainOnly_ = false;
  under_ = std::move(loaded.under);
  hRangeSet_ = true;
  return std::move(loaded.shown);
}

void Workspace::FindQuantities() {
  run_.SetQuantities(RunQuantities());
  if (!run_.Store() || terrainOnly_ || !HasFrames()) return;
  FrameInputs inputs;
  inputs.count = FrameCount();
  FrameStore* store = run_.Store();
  ThreadPool* pool = pool_;
  inputs.frame = [store, pool](int32_t k) { return store->Pin(static_cast<std::size_t>(k), pool); };
  std::vector<float> noData;
  for (int32_t k = 0; k < FrameCount(); ++k) noData.push_back(ColouringNoData(FrameHeader(k)));
  inputs.frameNoData = [noData](int32_t k) { return noData[static_cast<std::size_t>(k)]; };
  inputs.terrain = under_.grid;
  inputs.terrainNoData = NoDataOrNaN(terrain_.NoData());
  inputs.ownRange = run_.H();
  for (const FrameRef& f : run_.Frames()) inputs.names.push_back(FrameName(f, *sources_));
  const std::vector<FrameRef>& frames = run_.Frames();
  try {
    if (!frames.front().key.variable.empty()) {
      run_.SetQuantities(
          RunQuantities::ReadVariables(frames, run_.Georef(), std::move(inputs), *sources_));
      return;
    }
    // Siblings only of frames that are files of their own.
    std::vector<std::string> files = run_.Paths();
    files.erase(std::unique(files.begin(), files.end()), files.end());
    RunQuantityFiles found;
    if (files.size() == frames.size()) found = FilesOfRun(files, FilesBeside(files));
    run_.SetQuantities(RunQuantities::Read(found, run_.Georef(), std::move(inputs), *sources_));
  } catch (const std::exception&) {
    // The frames stay as they are, drawn as depth.
  }
}

const TimeAxis& Workspace::Times() const {
  if (timesGeneration_ != generation_) {
    times_ = TimesOf(run_.Frames(), timeSettings_);
    timesGeneration_ = generation_;
  }
  return times_;
}

void Workspace::SetTimeSettings(const TimeSettings& settings) {
  timeSettings_ = settings;
  timesGeneration_.reset();
}

void Workspace::ForgetMaps() noexcept {
  maps_ = FloodMaps();
  mapsMade_ = false;
  ++generation_;
}

const FloodMaps& Workspace::Maps() const {
  if (mapsMade_) return maps_;
  try {
    maps_ = run_.Store()
                ? MapsThroughCache(*run_.Store(), cache_, run_.Georef(), kWetThreshold, pool_)
                : ComputeFloodMaps(Cells(), run_.Georef(), kWetThreshold, pool_);
  } catch (const std::bad_alloc&) {
    throw LoadError("Not enough memory to make the flood maps");
  }
  mapsMade_ = true;
  return maps_;
}

std::optional<ShownFrame> Workspace::Open(const std::vector<std::string>& given,
                                          const NameOrder& order, LoadProgress* progress) {
  if (given.empty()) return std::nullopt;  // a cancelled dialog
  const std::vector<std::string> paths = Located(given);
  const auto nameOf = [this](const std::string& path) { return NameOf(path); };
  const std::string what = FilesPhrase("open", paths, nameOf);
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
    return LoadFrames(frames, false, 0, what, progress);
  });
  ShownFrame shown = CommitFrames(std::move(loaded), std::move(frames), std::move(crs));
  FindQuantities();
  return WithOwnTerrain(std::move(shown), progress);
}

ShownFrame Workspace::WithOwnTerrain(ShownFrame shown, LoadProgress* progress) {
  if ((terrain_.Loaded() && !terrainOfRun_) || !HasFrames()) return shown;
  const std::string& path = run_.Frames().front().path;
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
  std::vector<std::string> files = run_.Paths();
  files.erase(std::unique(files.begin(), files.end()), files.end());
  const std::string what =
      FilesPhrase("refresh", files, [this](const std::string& path) { return NameOf(path); });
  const FilesKeptOpen open(*sources_);
  std::vector<FrameRef> frames;
  NewFrames loaded = AllOrNothing(what, progress, [&] {
    frames = FramesNow(run_.Frames(), *sources_);
    // A refresh reads the same files again: the user stays on the frame shown.
    return LoadFrames(frames, true, shown.frame, what, progress);
  });
  NamedCrs crs = run_.Crs();
  ShownFrame now = CommitFrames(std::move(loaded), std::move(frames), std::move(crs));
  FindQuantities();
  return now;
}

TerrainCells Workspace::UnderFrames(const GridHeader& frames, const std::string& what) const {
  if (!terrain_.Loaded()) return {nullptr, under_.z, under_.ground, std::nullopt};
  // Frames that lie as the ones before (a refresh) keep the terrain under them.
  if (under_.grid && HasFrames() && !terrainOnly_ &&
      GridGeometry::Of(frames) == GridGeometry::Of(run_.Georef()))
    return under_;
  if (!terrain_.LiesAs(frames))
    RequireMemory(CellBytes(frames.Cols, frames.Rows, sizeof(float)), what);
  return terrain_.Under(frames, pool_);
}

struct Workspace::NewTerrain {
  Terrain terrain;
  TerrainCells under;                // under the frames
  std::shared_ptr<const Grid> view;  // the terrain-only frame, without a sequence
  ShownFrame shown;
};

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
  if (HasFrames()) RequireSameCrs(run_.Crs(), crs);
  // The terrain, and the terrain-only frame's grid without a sequence.
  const uint64_t demCells = CellBytes(header.Cols, header.Rows, 1);
  const uint64_t checkCells =
      HasFrames() ? CellBytes(GridCols(), GridRows(), run_.Store()->Count()) : demCells;
  // Under frames that lie otherwise, a grid of the frames' size besides.
  const bool placed = HasFrames() && !(GridGeometry::Of(header) == GridGeometry::Of(run_.Georef()));
  const uint64_t viewCells =
      HasFrames() ? (placed ? CellBytes(GridCols(), GridRows(), 1) : 0) : demCells;
  RequireMemory(SaturatingMul(SaturatingAdd(demCells, viewCells), sizeof(float)), what);
  SetProgressTotal(progress, SaturatingAdd(fileBytes, checkCells));

  try {
    ThrowIfCancelled(progress);
    out.terrain = Terrain::Read(source, path, std::move(crs), cache_.get(),
                                ReadOptions{pool_, progress ? &progress->done : nullptr,
                                            progress ? &progress->cancel : nullptr},
                                pool_, ground);
    out.under = HasFrames() ? out.terrain.Under(run_.Georef(), pool_) : out.terrain.Cells();
  } catch (...) {
    RethrowAsLoadError(name);
  }
  RenderParams params = ColourParams();
  params.Dem = out.under.grid.get();
  params.ZMin = out.under.z.Min;
  params.ZMax = out.under.z.Max;
  params.DemNoData = ColouringNoData(out.terrain.Header());
  if (HasFrames()) {
    const auto nameOf = [&](std::size_t) { return name; };
    CheckColourings(ChecksOfStore(*run_.Store(), nameOf, pool_), params, out.under.ground, pool_,
                    progress);
    out.shown.frame = std::clamp(shown.frame, 0, FrameCount() - 1);
    std::shared_ptr<const Grid> cells = shown.picture ? shown.picture->h : nullptr;
    try {
      if (!cells) cells = run_.Store()->Pin(static_cast<std::size_t>(out.shown.frame), pool_);
    } catch (...) {
      RethrowAsLoadError(
          FrameName(run_.Frames()[static_cast<std::size_t>(out.shown.frame)], *sources_));
    }
    out.shown.picture = std::make_shared<const FramePicture>(FramePicture{
        std::move(cells), out.under.grid, ForFrameFile(params, FrameHeader(out.shown.frame))});
    return out;
  }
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
  under_ = std::move(loaded.under);
  // Under frames, positions stay the frames' own.
  if (HasFrames()) return std::move(loaded.shown);
  terrainView_ = std::move(loaded.view);
  run_ = Run();
  ForgetMaps();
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
  FindQuantities();  // depth from level needs the terrain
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
    LetGoAtExit().push_back(LetGo{run_.TakeStore(), std::move(terrain_), std::move(under_.grid),
                                  std::move(terrainView_), std::move(maps_)});
  } catch (...) {
    // No room to keep them: Clear frees them as usual.
  }
  try {
    Clear();
  } catch (...) {
  }
}

void Workspace::Clear() {
  run_ = Run();
  ForgetMaps();
  terrainView_.reset();
  terrain_ = Terrain();
  terrainOfRun_ = false;
  under_ = NoTerrain();
  terrainOnly_ = false;
  hRangeSet_ = false;
}

StoreFrames Workspace::Cells() const {
  return StoreFrames(terrainOnly_ ? nullptr : run_.Store());
}

const GridHeader& Workspace::FrameHeader(int32_t k) const {
  return run_.Store()->Info(static_cast<std::size_t>(k)).Header;
}

int32_t Workspace::PictureCount() const {
  return terrainView_ ? 1 : FrameCount();
}

FramePicture Workspace::PictureOf(int32_t k) const {
  if (terrainView_) return FramePicture{terrainView_, under_.grid, ColourParams()};
  try {
    return FramePicture{run_.Store()->Pin(static_cast<std::size_t>(k), pool_), under_.grid,
                        ForFrameFile(ColourParams(), FrameHeader(k))};
  } catch (...) {
    RethrowAsLoadError(FrameName(run_.Frames()[static_cast<std::size_t>(k)], *sources_));
  }
}

void Workspace::VisitFrames(
    const std::function<void(int32_t, std::span<const float>)>& visit) const {
  if (!run_.Store()) return;
  run_.Store()->ForEach(
      [&](std::size_t k, std::span<const float> cells) { visit(static_cast<int32_t>(k), cells); },
      pool_);
}

void Workspace::Prefetch(int32_t from, int step) const {
  if (run_.Store() && HasFrames()) run_.Store()->Prefetch(static_cast<std::size_t>(from), step);
}

bool Workspace::InMemoryNow(int32_t k) const {
  return !run_.Store() || terrainOnly_ || run_.Store()->InMemoryNow(static_cast<std::size_t>(k));
}

Readout Workspace::ReadoutAt(const FramePicture* shown, int32_t zoomSixteenths, int32_t x,
                             int32_t y) const {
  return PointerReadout(ReadoutIn(shown, zoomSixteenths), x, y);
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
  return FloodMapReadout(ReadoutIn(nullptr, zoomSixteenths), Maps(), map, x, y, Times());
}

ReadoutInput Workspace::ReadoutIn(const FramePicture* shown, int32_t zoomSixteenths) const {
  ReadoutInput in;
  in.ZoomSixteenths = zoomSixteenths;
  in.CellSize = CellSize();
  in.CellHeight = CellHeight();
  in.XllCorner = XllCorner();
  in.YllCorner = YllCorner();
  in.GridCols = GridCols();
  in.GridRows = GridRows();
  in.H = shown ? shown->h.get() : nullptr;
  in.Dem = DemGrid();
  if (shown) in.HNoData = shown->params.HNoData;
  in.DemNoData = ColourParams().DemNoData;
  in.DemCover = under_.covered;
  return in;
}

std::optional<GeoReadout> Workspace::LonLatAt(const FramePicture* shown, int32_t zoomSixteenths,
                                              int32_t x, int32_t y) const {
  const CoordinateSystem* crs = Crs();
  const ReadoutInput in = ReadoutIn(shown, zoomSixteenths);
  if (!crs || PointerReadout(in, x, y).Map.empty()) return std::nullopt;
  const MapPoint map = PointerMapPoint(in, x, y);
  const std::optional<LonLat> at = crs->ToLonLat(map.x, map.y);
  if (!at) return std::nullopt;
  return GeoReadout{at->Lon, at->Lat, LonLatText(at->Lon, at->Lat)};
}

const CoordinateSystem* Workspace::Crs() const {
  if (run_.Crs().crs && !terrainOnly_) return run_.Crs().crs.get();
  return terrain_.Crs().crs.get();
}

std::string Workspace::CrsName() const {
  const CoordinateSystem* crs = Crs();
  return crs ? crs->Name() : std::string();
}

std::string Workspace::HRangeText() const {
  return hRangeSet_ ? RangeText("H Range: ", run_.H().Min, run_.H().Max) : std::string();
}

std::string Workspace::ZRangeText() const {
  return terrain_.Loaded() ? RangeText("Z Range: ", under_.z.Min, under_.z.Max) : std::string();
}

}  // namespace qm
