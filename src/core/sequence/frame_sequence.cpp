#include "core/sequence/frame_sequence.h"

#include <algorithm>
#include <new>
#include <span>

#include "core/sequence/memory_budget.h"
#include "core/sequence/sequence_colouring.h"
#include "core/sequence/sequence_reading.h"
#include "core/work/big_blocks.h"

namespace qm {

namespace {

// A frame holds its H grid and its image: four bytes per cell each.
constexpr uint64_t kCellBytes = 4;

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

// The terrain's NODATA for the colouring; NaN, which equals no cell, when it has none.
float TerrainNoData(const GridHeader& h) {
  return h.HasNoData ? h.NoData : std::numeric_limits<float>::quiet_NaN();
}

std::vector<const Grid*> GridsOf(const std::vector<Frame>& frames) {
  std::vector<const Grid*> grids;
  grids.reserve(frames.size());
  for (const Frame& f : frames) grids.push_back(&f.grid);
  return grids;
}

}  // namespace

struct FrameSequence::NewFrames {
  std::vector<Frame> frames;
  ValueRange h;
  GridHeader last;
};

FrameSequence::FrameSequence(ThreadPool* pool, const GridSources& sources)
    : pool_(pool), sources_(&sources) {
  MapBigBlocks();  // so that the frames a command replaces leave memory with it
}

std::string FrameSequence::NameOf(const std::string& path) const {
  return sources_->For(path).Name(path);
}

RenderParams FrameSequence::TerrainParams() const {
  RenderParams params;
  params.HMin = h_.Min;
  params.HMax = h_.Max;
  params.WetThreshold = kWetThreshold;
  params.Dem = DemGrid();
  params.ZMin = z_.Min;
  params.ZMax = z_.Max;
  params.DemNoData = demNoData_;
  return params;
}

uint64_t FrameSequence::HeldBytes() const {
  uint64_t bytes = 0;
  for (const Frame& f : frames_)
    bytes = SaturatingAdd(bytes, (f.grid.CellCount() + f.image.PixelCount()) * kCellBytes);
  return bytes;
}

std::optional<uint64_t> FrameSequence::Available() const {
  return memoryForTesting_ ? memoryForTesting_ : AvailableMemory();
}

void FrameSequence::RequireMemory(uint64_t needed, const std::string& what) const {
  const std::optional<uint64_t> available = Available();
  if (available && needed > *available)
    throw LoadError(MemoryShortfallMessage(what, needed, *available));
}

void FrameSequence::RequireFileMemory(const std::vector<std::string>& paths,
                                      const std::vector<GridHeader>& headers) const {
  const std::optional<uint64_t> available = Available();
  if (!available || paths.size() < 2) return;  // one file: the command's message names it
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const uint64_t needed = CellBytes(headers[i].Cols, headers[i].Rows, 2 * kCellBytes);
    if (needed > *available)
      throw LoadError(FileShortfallMessage(DistinctName(NameOf(paths[i]), paths[i], paths),
                                           headers[i].Cols, headers[i].Rows, needed, *available));
  }
}

FrameSequence::NewFrames FrameSequence::LoadFrames(const std::vector<std::string>& paths,
                                                   bool keepSize, const std::string& what,
                                                   LoadProgress* progress) const {
  std::optional<FrameSize> size;
  if (keepSize) size = FrameSize{gridCols_, gridRows_, "the sequence"};
  const HeaderCheck check = CheckHeaders(paths, size, *sources_, pool_);
  const uint64_t needed = FrameBytes(check);
  RequireFileMemory(paths, check.headers);
  RequireMemory(needed, what);
  SetProgressTotal(progress, WorkUnits(check));

  FrameFiles files =
      ReadFrameFiles(std::span(paths).first(check.headers.size()), check.size,
                     FilesAtOnce(check.heldBytes, SaturatingAdd(needed, HeldBytes()) / 10),
                     *sources_, pool_, progress);
  if (check.firstError) std::rethrow_exception(check.firstError);

  NewFrames out{{}, files.range, files.last};
  out.frames.reserve(files.grids.size());
  for (Grid& g : files.grids) out.frames.push_back(Frame{std::move(g), FrameImage()});
  RenderParams params = TerrainParams();
  params.HMin = files.range.Min;
  params.HMax = files.range.Max;
  std::vector<FrameImage> images = ColourFrames(
      GridsOf(out.frames), params,
      [&](std::size_t i) { return DistinctName(NameOf(paths[i]), paths[i], paths); }, pool_,
      progress);
  for (std::size_t i = 0; i < images.size(); ++i) out.frames[i].image = std::move(images[i]);
  return out;
}

void FrameSequence::CommitFrames(NewFrames&& loaded) noexcept {
  frames_ = std::move(loaded.frames);  // the old frames go only now
  terrainOnly_ = false;
  gridCols_ = loaded.last.Cols;
  gridRows_ = loaded.last.Rows;
  xll_ = loaded.last.XllCorner;
  yll_ = loaded.last.YllCorner;
  cellSize_ = loaded.last.CellSize;
  cellHeight_ = CellHeightOf(loaded.last);
  h_ = loaded.h;
  hRangeSet_ = true;
  current_ = std::clamp(current_, 0, std::max(0, static_cast<int32_t>(frames_.size()) - 1));
}

void FrameSequence::Open(const std::vector<std::string>& paths, const NameOrder& order,
                         LoadProgress* progress) {
  if (paths.empty()) return;  // a cancelled dialog
  const auto nameOf = [this](const std::string& path) { return NameOf(path); };
  const std::string what = FilesPhrase("open", paths, nameOf);
  std::vector<std::string> sorted;
  NewFrames loaded = AllOrNothing(what, progress, [&] {
    sorted = paths;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const std::string& a, const std::string& b) { return order.Less(a, b); });
    return LoadFrames(sorted, false, what, progress);
  });
  fileNames_ = std::move(sorted);
  current_ = 0;
  CommitFrames(std::move(loaded));
}

void FrameSequence::Refresh(LoadProgress* progress) {
  if (!HasFrames()) return;
  const std::string what =
      FilesPhrase("refresh", fileNames_, [this](const std::string& path) { return NameOf(path); });
  CommitFrames(
      AllOrNothing(what, progress, [&] { return LoadFrames(fileNames_, true, what, progress); }));
}

struct FrameSequence::NewTerrain {
  GridFile dem;
  ValueRange z;
  std::vector<FrameImage> images;  // of every frame, with a sequence
  std::vector<Frame> view;         // the terrain-only frame, without one
};

FrameSequence::NewTerrain FrameSequence::LoadTerrainFile(const std::string& path,
                                                         const std::string& what,
                                                         LoadProgress* progress) const {
  const GridSource& source = sources_->For(path);
  const std::string name = source.Name(path);
  GridHeader header;
  uint64_t fileBytes = 0;
  try {
    header = source.ReadHeader(path);
    fileBytes = source.InputBytes(path);
  } catch (...) {
    RethrowAsLoadError(name);
  }
  // The terrain, and new images for every frame or the terrain-only frame's grid and image.
  const uint64_t demCells = CellBytes(header.Cols, header.Rows, 1);
  const uint64_t colourCells =
      HasFrames() ? CellBytes(gridCols_, gridRows_, frames_.size()) : demCells;
  const uint64_t viewCells = HasFrames() ? 0 : demCells;
  RequireMemory(
      SaturatingMul(SaturatingAdd(demCells, SaturatingAdd(colourCells, viewCells)), kCellBytes),
      what);
  SetProgressTotal(progress, SaturatingAdd(fileBytes, colourCells));

  NewTerrain out;
  try {
    ThrowIfCancelled(progress);
    out.dem = source.Read(path, ReadOptions{pool_, progress ? &progress->done : nullptr,
                                            progress ? &progress->cancel : nullptr});
    ScanGridRange(out.dem.grid, out.dem.header, out.z, pool_);
  } catch (...) {
    RethrowAsLoadError(name);
  }
  RenderParams params = TerrainParams();
  params.Dem = &out.dem.grid;
  params.ZMin = out.z.Min;
  params.ZMax = out.z.Max;
  params.DemNoData = TerrainNoData(out.dem.header);
  const auto nameOf = [&](std::size_t) { return name; };
  if (HasFrames()) {
    out.images = ColourFrames(GridsOf(frames_), params, nameOf, pool_, progress);
  } else {
    out.view.push_back(
        Frame{Grid::Zeros(out.dem.grid.Cols(), out.dem.grid.Rows(), pool_), FrameImage()});
    out.images = ColourFrames(GridsOf(out.view), params, nameOf, pool_, progress);
    out.view[0].image = std::move(out.images[0]);
  }
  return out;
}

void FrameSequence::CommitTerrain(NewTerrain&& loaded) noexcept {
  dem_ = std::move(loaded.dem.grid);
  z_ = loaded.z;
  zRangeSet_ = true;
  xll_ = loaded.dem.header.XllCorner;
  yll_ = loaded.dem.header.YllCorner;
  cellSize_ = loaded.dem.header.CellSize;
  cellHeight_ = CellHeightOf(loaded.dem.header);
  demNoData_ = TerrainNoData(loaded.dem.header);
  if (HasFrames()) {
    for (std::size_t i = 0; i < frames_.size(); ++i) frames_[i].image = std::move(loaded.images[i]);
    return;
  }
  frames_ = std::move(loaded.view);
  terrainOnly_ = true;
  gridCols_ = dem_->Cols();
  gridRows_ = dem_->Rows();
  current_ = 0;
}

void FrameSequence::LoadTerrain(const std::string& path, LoadProgress* progress) {
  const std::string what = "load the terrain " + NameOf(path);
  CommitTerrain(
      AllOrNothing(what, progress, [&] { return LoadTerrainFile(path, what, progress); }));
}

void FrameSequence::Clear() {
  std::vector<std::string>().swap(fileNames_);
  std::vector<Frame>().swap(frames_);
  dem_.reset();
  terrainOnly_ = false;
  gridCols_ = -1;
  gridRows_ = -1;
  xll_ = 0.0f;
  yll_ = 0.0f;
  cellSize_ = 0.0f;
  cellHeight_ = 0.0f;
  demNoData_ = std::numeric_limits<float>::quiet_NaN();
  h_ = ValueRange{0.0f, 0.0f};
  z_ = ValueRange{0.0f, 0.0f};
  hRangeSet_ = false;
  zRangeSet_ = false;
  current_ = 0;
}

bool FrameSequence::Back() {
  if (!HasFrames()) return false;
  current_ = std::max(0, current_ - 1);
  return true;
}

bool FrameSequence::Forward() {
  if (!HasFrames()) return false;
  current_ = std::min(FrameCount() - 1, current_ + 1);
  return true;
}

bool FrameSequence::Pick(int32_t index) {
  if (index < 0 || index >= FrameCount()) return false;
  current_ = index;
  return true;
}

bool FrameSequence::SetCurrent(int32_t index) {
  return Pick(index);
}

const FrameImage* FrameSequence::Shown() const {
  return frames_.empty() ? nullptr : &frames_[static_cast<std::size_t>(current_)].image;
}

Readout FrameSequence::ReadoutAt(int32_t zoomSixteenths, int32_t x, int32_t y) const {
  ReadoutInput in;
  in.ZoomSixteenths = zoomSixteenths;
  in.CellSize = cellSize_;
  in.CellHeight = cellHeight_;
  in.XllCorner = xll_;
  in.YllCorner = yll_;
  in.GridCols = gridCols_;
  in.GridRows = gridRows_;
  in.H = frames_.empty() ? nullptr : &frames_[static_cast<std::size_t>(current_)].grid;
  in.Dem = DemGrid();
  return PointerReadout(in, x, y);
}

std::string FrameSequence::HRangeText() const {
  return hRangeSet_ ? RangeText("H Range: ", h_.Min, h_.Max) : std::string();
}

std::string FrameSequence::ZRangeText() const {
  return zRangeSet_ ? RangeText("Z Range: ", z_.Min, z_.Max) : std::string();
}

}  // namespace qm
