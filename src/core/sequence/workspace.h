// What is open: one or more runs of frames over one terrain, within one
// memory budget. Every loading command completes or changes nothing.
// Frames are held in stores that keep a bounded set in memory; cells are
// coloured when they are shown.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/flood/flood_maps.h"
#include "core/flood/frame_cells.h"
#include "core/raster/cell_rule.h"
#include "core/raster/grid.h"
#include "core/raster/grid_geometry.h"
#include "core/raster/grid_source.h"
#include "core/raster/value_range.h"
#include "core/render/colouring.h"
#include "core/render/colouring_check.h"
#include "core/render/frame_picture.h"
#include "core/sequence/frame_merge.h"
#include "core/sequence/frame_source.h"
#include "core/sequence/load_command.h"
#include "core/sequence/name_order.h"
#include "core/sequence/run.h"
#include "core/sequence/sequence_crs.h"
#include "core/sequence/store_frames.h"
#include "core/sequence/terrain.h"
#include "core/sources/file_sources.h"
#include "core/store/frame_store.h"
#include "core/store/grid_cache.h"
#include "core/text/status_text.h"
#include "core/time/time_axis.h"

namespace qm {

class ThreadPool;

// Where the frames live: the cache folder and the memory for cells.
struct StoreSettings {
  std::optional<std::string> CacheFolder;  // none: frames are read from their files again
  uint64_t CacheCapBytes = 0;              // 0: the folder's default cap
  std::optional<uint64_t> MemoryBytes;     // none: a share of the memory available
  // What the system has available, asked before each load; none: the system's.
  std::function<std::optional<uint64_t>()> AvailableMemory;

  // The cache folder of the environment, the default cap and memory.
  static StoreSettings FromEnvironment();
};

class Workspace {
 public:
  // Every file is read through `sources`, which must outlive the sequence.
  explicit Workspace(ThreadPool* pool = nullptr, const GridSources& sources = FileSources(),
                     const StoreSettings& settings = StoreSettings::FromEnvironment());
  Workspace(ThreadPool* pool, const StoreSettings& settings);
  ~Workspace();
  Workspace(Workspace&&) noexcept;
  Workspace& operator=(Workspace&&) noexcept;

  // Each loading command is given the frame the view shows (`shown`) and
  // hands back what it shows next, its cells read before anything changes.

  // Reads and ranges `paths` (sorted by `order`) into a new sequence, then
  // replaces the old one; the first frame is shown. Throws LoadError (or
  // ReadCancelled) and keeps everything as it was. None for no paths.
  // Addresses (https://..., s3://...) and remote patterns are taken as
  // ResolveLocations takes them.
  std::optional<ShownFrame> Open(const std::vector<std::string>& paths, const NameOrder& order,
                                 LoadProgress* progress = nullptr);
  // Re-reads every file of the sequence that changed, all or nothing; a file
  // of many frames brings the frames it holds now (time steps appended since).
  // The frame shown stays shown. Does nothing without frames.
  ShownFrame Refresh(LoadProgress* progress = nullptr, const ShownFrame& shown = {});
  // Reads a terrain to draw beneath the frames; builds the terrain-only view
  // when no sequence is open. All or nothing.
  ShownFrame LoadTerrain(const std::string& path, LoadProgress* progress = nullptr,
                         const ShownFrame& shown = {});
  // Frames read elsewhere (a followed folder), each on its own: a path of the
  // sequence has its frame replaced, a new one joins at its place by `order`,
  // one of another size is refused. The H range only widens; when it does,
  // every frame is coloured again. The frame shown stays on its file.
  MergeResult MergeFrames(std::vector<FrameGrid>&& files, const NameOrder& order,
                          const ShownFrame& shown = {});
  // The open run's quantities (velocity, speed, level, depth from level),
  // found beside the frames' files at each Open, Refresh, joining frame and
  // terrain.
  const RunQuantities& Quantities() const { return Lead().run.Quantities(); }
  // ---- Several runs. Run 0 is the one Open, Refresh and MergeFrames load
  // and that every accessor without a run names; more join with AddRun.
  // Each run is coloured over its own H range, as if it were open alone.

  // 0 while nothing is open (the terrain-only view too), else 1 + the added runs.
  int32_t RunCount() const;
  const Run& RunAt(int32_t run) const { return Slot(run).run; }
  // Its folder's name unless set ("base"; "a/base" when another run has that name).
  const std::string& RunName(int32_t run) const { return Slot(run).name; }
  void SetRunName(int32_t run, std::string name);
  // Reads `paths` (sorted by `order`) as one more run, all or nothing, and
  // returns its index; with nothing open it becomes run 0. Throws LoadError
  // naming the file, or both systems when the run is in another coordinate
  // system than run 0 or the terrain. An empty `name` takes the default.
  int32_t AddRun(const std::vector<std::string>& paths, const NameOrder& order,
                 std::string name = {}, LoadProgress* progress = nullptr);
  // Closes run `run`; those after it move down one. The only run open
  // cannot be closed this way (Open replaces it).
  void RemoveRun(int32_t run);
  // Refresh for run `run`.
  ShownFrame RefreshRun(int32_t run, LoadProgress* progress = nullptr,
                        const ShownFrame& shown = {});
  int32_t FrameCount(int32_t run) const { return Slot(run).run.FrameCount(); }
  FramePicture PictureOf(int32_t run, int32_t k) const;
  void Prefetch(int32_t run, int32_t from, int step) const;
  bool InMemoryNow(int32_t run, int32_t k) const;
  const TimeAxis& Times(int32_t run) const;
  const FloodMaps& Maps(int32_t run) const;
  const GridHeader& RunGeoref(int32_t run) const { return Slot(run).run.Georef(); }
  // The readout at view pixel x, y of a view that shows `shown`, a picture
  // of run `run`, on that run's grid.
  Readout ReadoutAt(int32_t run, const FramePicture* shown, int32_t zoomSixteenths, int32_t x,
                    int32_t y) const;
  // Run `run`'s cell at map point `at` and its H in `shown`, a picture of
  // that run: none beyond the run's grid; no H where the cell is NODATA.
  struct RunCell {
    int32_t col = 0;
    int32_t row = 0;
    std::optional<float> h;
  };
  std::optional<RunCell> CellAt(int32_t run, const FramePicture& shown, MapPoint at) const;

  // Releases everything (the window is closing).
  void Clear();
  // Clear for a process about to end: the frames' blocks are not handed back
  // one by one, since the system takes all of it back at once. What is let go
  // stays reachable to the end, so leak checkers find nothing lost.
  void ClearForExit() noexcept;

  bool HasFrames() const { return FrameCount() > 0; }
  bool TerrainOnly() const { return terrainOnly_; }

  // The frames there are pictures of: the sequence's, or the terrain-only frame.
  int32_t PictureCount() const;
  // Picture k, its cells held while it lives. Throws LoadError when the
  // frame's cells cannot be had (its file changed and has no copy).
  FramePicture PictureOf(int32_t k) const;
  // Every frame's H cells in order, one frame held at a time.
  void VisitFrames(const std::function<void(int32_t, std::span<const float>)>& visit) const;
  // Makes frame `from`, when it is not, and the frames after it in the
  // direction of `step` ready.
  void Prefetch(int32_t from, int step) const;
  // Whether frame k's cells are held with every page in memory now, so that
  // showing it waits for no disk.
  bool InMemoryNow(int32_t k) const;

  // The readout at view pixel x, y over `shown` (none: the terrain alone).
  Readout ReadoutAt(const FramePicture* shown, int32_t zoomSixteenths, int32_t x, int32_t y) const;
  // Longitude and latitude of the map point ReadoutAt names, when the grid
  // names its coordinate system.
  std::optional<GeoReadout> LonLatAt(const FramePicture* shown, int32_t zoomSixteenths, int32_t x,
                                     int32_t y) const;
  // The mesh element under cell (col, row) of frame k, as its source names
  // it ("element 12"); "" for a grid, outside the mesh, or a file that can
  // no longer be read (the readout then goes without it).
  std::string ElementAt(int32_t k, int32_t col, int32_t row) const;
  // The readout while a flood map is shown in place of the frame.
  Readout MapReadoutAt(FloodMap map, int32_t zoomSixteenths, int32_t x, int32_t y) const;
  std::string HRangeText() const;  // panel 0
  std::string ZRangeText() const;  // panel 1

  // The state, under the viewer's own names.
  // The size and position of what is shown: the frames', or in the
  // terrain-only view the terrain's; -1 cells before anything is loaded.
  int32_t GridCols() const { return Loaded() ? Placement().Cols : -1; }
  int32_t GridRows() const { return Loaded() ? Placement().Rows : -1; }
  int32_t DemCols() const { return terrain_.Cols(); }  // as read
  int32_t DemRows() const { return terrain_.Rows(); }
  double XllCorner() const { return Placement().XllCorner; }
  double YllCorner() const { return Placement().YllCorner; }
  double CellSize() const { return Placement().CellSize; }         // dx, across
  double CellHeight() const { return CellHeightOf(Placement()); }  // dy, down
  float HMin() const { return Lead().run.H().Min; }
  float HMax() const { return Lead().run.H().Max; }
  float ZMin() const { return Lead().under.z.Min; }
  float ZMax() const { return Lead().under.z.Max; }
  bool HasTerrain() const { return Lead().under.grid != nullptr; }
  const Terrain& TerrainRead() const { return terrain_; }  // as its file holds it
  // The terrain under the frames, cell for cell (NaN where none lies under
  // a frame cell), or in the terrain-only view the terrain as read.
  const Grid* DemGrid() const { return Lead().under.grid.get(); }
  std::shared_ptr<const Grid> SharedDem() const { return Lead().under.grid; }
  std::optional<float> DemNoData() const { return terrain_.NoData(); }  // the terrain file's
  // The run open now (empty in the terrain-only view).
  const Run& OpenRun() const { return Lead().run; }
  int32_t FrameCount() const { return Lead().run.FrameCount(); }
  const std::vector<std::string>& FileNames() const { return Lead().run.Paths(); }  // one per frame
  // Where each frame comes from: its file and, for files of many frames,
  // its place and label there.
  const std::vector<FrameRef>& FrameRefs() const { return Lead().run.Frames(); }
  // The model time of each frame, from its file or from its name under the
  // time settings (kept for the next Open).
  const TimeAxis& Times() const { return Times(0); }
  void SetTimeSettings(const TimeSettings& settings);
  const TimeSettings& TimeSettingsInUse() const { return timeSettings_; }
  // The variable read from files that hold several (NetCDF); kept for the
  // next Open. "" reads files of one variable only.
  void SetVariable(std::string name) { variable_ = std::move(name); }
  // Open takes only the first `steps[path]` frames of those files of many
  // (a followed file whose later steps are not written yet).
  void LimitSteps(std::map<std::string, std::size_t> steps) { stepLimits_ = std::move(steps); }
  // The coordinate system of what is shown (the frames', else the
  // terrain's), none when the files name none; and its name ("EPSG:32633").
  const CoordinateSystem* Crs() const;
  std::string CrsName() const;
  const std::string& Variable() const { return variable_; }
  // Why the cache folder given is not used, in a sentence; empty when it is
  // (or none was given).
  const std::string& CacheNote() const { return cacheNote_; }
  const FrameStore* Store() const { return Lead().run.Store(); }
  // The memory for frames' cells that the next load may use, all runs
  // together: each run's store holds its share.
  uint64_t MemoryBudget() const;
  // Sets it (none: a share of the memory available) for the next load.
  void SetMemoryBytes(std::optional<uint64_t> bytes) { settings_.MemoryBytes = bytes; }
  // The frames' cells (none in the terrain-only view) and the maps made from
  // them at the latest Open or Refresh.
  StoreFrames Cells() const;
  // Made on first use after each Open, Refresh or joining frame, so that
  // opening pays nothing for them; throws LoadError when memory is short.
  const FloodMaps& Maps() const { return Maps(0); }
  // The frames' size and georeference (of the last file read; no NODATA).
  const GridHeader& FramesGeoref() const { return Lead().run.Georef(); }
  // Counts the changes of the frames held: a new Open, Refresh or frame.
  uint64_t FramesGeneration() const { return generation_; }
  // The colouring of the frames now: their H range over the terrain.
  RenderParams ColourParams() const { return ColourParams(Lead()); }

  static constexpr float kWetThreshold = kWetDepth;

 private:
  // A run read and checked, not yet taken in.
  struct NewFrames {
    std::unique_ptr<FrameStore> store;
    ValueRange h;
    GridHeader last;
    ShownFrame shown;
    TerrainCells under;
  };
  // A run and what is made for it: its name, the terrain under its frames,
  // and its flood maps and times, made when first asked for.
  struct RunSlot {
    Run run;
    std::string name;
    TerrainCells under{nullptr, ValueRange{0.0f, 0.0f}, {}, std::nullopt};
    mutable FloodMaps maps;
    mutable bool mapsMade = false;
    mutable TimeAxis times;
    mutable std::optional<uint64_t> timesGeneration;  // of the frames times is of
  };
  const RunSlot& Slot(int32_t run) const;
  const RunSlot& Lead() const { return runs_.front(); }
  RunSlot& Lead() { return runs_.front(); }
  // Reads and ranges `paths` as run `run` (runs_.size(): a new one) without
  // touching the state. With `keepSize`, every file must have that run's
  // size. The frame `shown` is read to be shown (the last one when there are fewer).
  NewFrames LoadFrames(std::size_t run, const std::vector<FrameRef>& paths, bool keepSize,
                       int32_t shown, const std::string& what, LoadProgress* progress) const;
  // Opens `paths` as run `run` (runs_.size(): a new one).
  ShownFrame LoadRun(std::size_t run, const std::vector<std::string>& paths, const NameOrder& order,
                     std::string name, LoadProgress* progress);
  ShownFrame CommitFrames(std::size_t run, NewFrames&& loaded, std::vector<FrameRef>&& frames,
                          NamedCrs&& crs) noexcept;
  // Finds and ranges the quantities of the run's frames; never throws
  // for what it cannot read, the frames are then drawn as they are.
  void FindQuantities(RunSlot& slot);
  // Each run's store holds its share of the budget.
  void ShareBudget() noexcept;
  // The name a run of `paths` takes, told apart from the other runs' names.
  std::string DefaultName(std::size_t run, const std::vector<std::string>& paths) const;
  // The frames changed: the maps are made again when next asked for.
  void ForgetMaps(RunSlot& slot) noexcept;
  struct NewTerrain;
  // Reads a terrain and checks the frames' colouring over it without
  // touching the state.
  NewTerrain LoadTerrainFile(const std::string& path, const ShownFrame& shown,
                             const std::string& what, LoadProgress* progress) const;
  ShownFrame CommitTerrain(NewTerrain&& loaded) noexcept;
  // A mesh run's own bed as the terrain, where no other terrain was loaded
  // (or the one loaded was the last run's bed); the run as it is when the
  // bed cannot be read, with a note why.
  ShownFrame WithOwnTerrain(ShownFrame shown, LoadProgress* progress);
  // The terrain under frames laid out by `frames`: the one under a run that
  // lies so, or placed anew; without a terrain, no grid.
  TerrainCells UnderFrames(const GridHeader& frames, const std::string& what) const;
  // Frames or the terrain-only view are loaded.
  bool Loaded() const { return hRangeSet_ || terrainOnly_; }
  const GridHeader& Placement() const {
    return terrainOnly_ ? terrain_.Header() : Lead().run.Georef();
  }
  const GridHeader& FrameHeader(int32_t k) const { return FrameHeader(Lead(), k); }
  static const GridHeader& FrameHeader(const RunSlot& slot, int32_t k);  // its file's, as read
  RenderParams ColourParams(const RunSlot& slot) const;
  ReadoutInput ReadoutIn(int32_t run, const FramePicture* shown, int32_t zoomSixteenths) const;
  std::optional<uint64_t> MemoryAvailable() const;
  std::string NameOf(const std::string& path) const;  // in messages
  void RequireMemory(uint64_t needed, const std::string& what) const;
  // Names the first file that alone needs more than is available.
  void RequireFileMemory(const std::vector<std::string>& paths,
                         const std::vector<GridHeader>& headers, uint64_t perCell) const;
  uint64_t HeldBytes() const;  // of the frames now held
  static TerrainCells NoTerrain() { return {nullptr, ValueRange{0.0f, 0.0f}, {}, std::nullopt}; }

  ThreadPool* pool_;
  const GridSources* sources_;
  StoreSettings settings_;
  std::shared_ptr<GridCache> cache_;
  std::string cacheNote_;
  std::string variable_;
  TimeSettings timeSettings_;
  std::map<std::string, std::size_t> stepLimits_;
  std::vector<RunSlot> runs_;                // run 0 always, empty before a load
  std::shared_ptr<const Grid> terrainView_;  // the terrain-only frame's zero grid
  Terrain terrain_;
  uint64_t generation_ = 0;
  bool terrainOnly_ = false;
  bool terrainOfRun_ = false;  // the terrain is the open run's own bed
  bool hRangeSet_ = false;     // panel 0 has been written
};

}  // namespace qm
