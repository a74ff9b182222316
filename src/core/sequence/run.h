// One model output as loaded: its frames (where each comes from, their
// cells in a store), the H range over them, their georeference and
// coordinate system, and the quantities found beside the frames. A run does
// not change once built: a load, a refresh or a followed frame builds a
// whole new one, which replaces the old one only once everything in it is
// read and checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/grid_source.h"
#include "core/raster/value_range.h"
#include "core/sequence/frame_source.h"
#include "core/sequence/run_quantities.h"
#include "core/sequence/sequence_crs.h"
#include "core/store/frame_store.h"

namespace qm {

class Run {
 public:
  Run() = default;
  // `frames` lie as `georef` (of the last file read; its NODATA is left out).
  Run(std::vector<FrameRef> frames, std::unique_ptr<FrameStore> store, ValueRange h,
      const GridHeader& georef, NamedCrs crs);
  Run(Run&&) noexcept = default;
  Run& operator=(Run&&) noexcept = default;

  int32_t FrameCount() const { return static_cast<int32_t>(paths_.size()); }
  bool Empty() const { return paths_.empty(); }
  // Where each frame comes from: its file and, for files of many frames,
  // its place, label and time there.
  const std::vector<FrameRef>& Frames() const { return frames_; }
  const std::vector<std::string>& Paths() const { return paths_; }  // one per frame
  // Showing and reading ahead change what the store holds, not the run.
  FrameStore* Store() const { return store_.get(); }
  const StoredFrame& Frame(int32_t k) const { return store_->Info(static_cast<std::size_t>(k)); }
  ValueRange H() const { return h_; }
  const GridHeader& Georef() const { return georef_; }
  const NamedCrs& Crs() const { return crs_; }
  // Velocity, speed, level or depth from level besides the frames' own cells.
  const RunQuantities& Quantities() const { return quantities_; }
  void SetQuantities(RunQuantities quantities) { quantities_ = std::move(quantities); }

  // Its parts, let go of at once.
  std::unique_ptr<FrameStore> TakeStore() { return std::move(store_); }

 private:
  std::vector<FrameRef> frames_;
  std::vector<std::string> paths_;  // beside frames_, one per frame
  std::unique_ptr<FrameStore> store_;
  ValueRange h_{0.0f, 0.0f};
  GridHeader georef_;
  NamedCrs crs_;
  RunQuantities quantities_;
};

}  // namespace qm
