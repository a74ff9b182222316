// The viewer's data: the frame sequence, the terrain, the ranges and the
// shared georeference. Every loading command completes or changes nothing.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/raster/frame_image.h"
#include "core/raster/grid.h"
#include "core/raster/grid_source.h"
#include "core/raster/value_range.h"
#include "core/render/colouring.h"
#include "core/sequence/frame_merge.h"
#include "core/sequence/load_command.h"
#include "core/sequence/name_order.h"
#include "core/sources/file_sources.h"
#include "core/text/status_text.h"

namespace qm {

class ThreadPool;

struct Frame {
  Grid grid;
  FrameImage image;
};

class FrameSequence {
 public:
  // Every file is read through `sources`, which must outlive the sequence.
  explicit FrameSequence(ThreadPool* pool = nullptr, const GridSources& sources = FileSources());

  // Reads, ranges and colours `paths` (sorted by `order`) into a new sequence,
  // then replaces the old one. Throws LoadError (or ReadCancelled) and keeps
  // everything as it was.
  void Open(const std::vector<std::string>& paths, const NameOrder& order,
            LoadProgress* progress = nullptr);
  // Re-reads every file of the sequence in place, all or nothing. The
  // current frame stays current. Does nothing without frames.
  void Refresh(LoadProgress* progress = nullptr);
  // Reads a terrain and colours every frame again with it beneath; builds the
  // terrain-only view when no sequence is open. All or nothing.
  void LoadTerrain(const std::string& path, LoadProgress* progress = nullptr);
  // Frames read elsewhere (a followed folder), each on its own: a path of the
  // sequence has its frame replaced, a new one joins at its place by `order`,
  // one of another size is refused. The H range only widens; when it does,
  // every frame is coloured again. The current frame stays on its file.
  MergeResult MergeFrames(std::vector<ReadFrame>&& files, const NameOrder& order);
  // Releases everything (the window is closing).
  void Clear();

  // Navigation. Each returns false (and changes nothing) when there is no
  // frame to go to.
  bool Back();
  bool Forward();
  bool Pick(int32_t index);
  bool SetCurrent(int32_t index);  // playback

  // What the view shows: the current frame's image, or none.
  const FrameImage* Shown() const;
  bool HasFrames() const { return FrameCount() > 0; }
  bool TerrainOnly() const { return terrainOnly_; }

  Readout ReadoutAt(int32_t zoomSixteenths, int32_t x, int32_t y) const;
  std::string HRangeText() const;  // panel 0
  std::string ZRangeText() const;  // panel 1

  // The state, under the viewer's own names.
  int32_t GridCols() const { return gridCols_; }
  int32_t GridRows() const { return gridRows_; }
  int32_t DemCols() const { return dem_ ? dem_->Cols() : 0; }
  int32_t DemRows() const { return dem_ ? dem_->Rows() : 0; }
  float XllCorner() const { return xll_; }
  float YllCorner() const { return yll_; }
  float CellSize() const { return cellSize_; }      // dx, across
  float CellHeight() const { return cellHeight_; }  // dy, down
  float HMin() const { return h_.Min; }
  float HMax() const { return h_.Max; }
  float ZMin() const { return z_.Min; }
  float ZMax() const { return z_.Max; }
  bool HasTerrain() const { return dem_.has_value(); }
  const Grid* DemGrid() const { return dem_ ? &*dem_ : nullptr; }
  int32_t FrameCount() const { return static_cast<int32_t>(fileNames_.size()); }
  int32_t CurrentFrame() const { return current_; }
  const std::vector<std::string>& FileNames() const { return fileNames_; }
  const std::vector<Frame>& Frames() const { return frames_; }  // includes the terrain-only frame

  static constexpr float kWetThreshold = 0.001f;

  // Stands in for the system's available memory in the estimate made before
  // a load; none reads the system's again.
  void SetAvailableMemoryForTesting(std::optional<uint64_t> bytes) { memoryForTesting_ = bytes; }

 private:
  struct NewFrames;
  // Reads, ranges and colours `paths` without touching the state. With
  // `keepSize`, every file must have the current GridCols x GridRows.
  NewFrames LoadFrames(const std::vector<std::string>& paths, bool keepSize,
                       const std::string& what, LoadProgress* progress) const;
  void CommitFrames(NewFrames&& loaded) noexcept;
  struct NewTerrain;
  // Reads a terrain and colours the frames (or the terrain-only frame) over
  // it without touching the state.
  NewTerrain LoadTerrainFile(const std::string& path, const std::string& what,
                             LoadProgress* progress) const;
  void CommitTerrain(NewTerrain&& loaded) noexcept;
  RenderParams TerrainParams() const;
  std::string NameOf(const std::string& path) const;  // in messages
  std::optional<uint64_t> Available() const;
  void RequireMemory(uint64_t needed, const std::string& what) const;
  // Names the first file that alone needs more than is available.
  void RequireFileMemory(const std::vector<std::string>& paths,
                         const std::vector<GridHeader>& headers) const;
  uint64_t HeldBytes() const;  // of the frames now held

  ThreadPool* pool_;
  const GridSources* sources_;
  std::vector<std::string> fileNames_;
  std::vector<Frame> frames_;
  std::optional<Grid> dem_;
  bool terrainOnly_ = false;
  int32_t gridCols_ = -1;
  int32_t gridRows_ = -1;
  float xll_ = 0.0f;
  float yll_ = 0.0f;
  float cellSize_ = 0.0f;
  float cellHeight_ = 0.0f;
  float demNoData_ = std::numeric_limits<float>::quiet_NaN();  // none: NaN equals no cell
  ValueRange h_{0.0f, 0.0f};
  ValueRange z_{0.0f, 0.0f};
  bool hRangeSet_ = false;  // panel 0 has been written
  bool zRangeSet_ = false;  // panel 1 has been written
  int32_t current_ = 0;
  std::optional<uint64_t> memoryForTesting_;
};

}  // namespace qm
