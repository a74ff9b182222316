// The quantities a run's frames hold besides the frames' own cells: velocity
// x and y, speed, water level or depth, each frame's read from its own file
// when it is asked for, and derived ones (speed from vx and vy, depth from
// level - terrain) worked out then. Each quantity has its range over the run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/raster/grid_source.h"
#include "core/raster/quantity.h"
#include "core/raster/value_range.h"
#include "core/sources/quantity_names.h"

namespace qm {

class ThreadPool;

// One frame's cells of a quantity; no data is NaN in them.
using QuantityCells = std::shared_ptr<const Grid>;

// A frame's velocity: vx and vy cells of the frames' size, NaN where either
// has no data or the cell is dry.
struct VelocityCells {
  QuantityCells vx;
  QuantityCells vy;
};

// What a quantity is worked out from, frame by frame: the frames' own cells
// (with their NODATA) and the terrain under them (NaN where none), or none.
struct FrameInputs {
  int32_t count = 0;
  std::vector<std::string> names;  // each frame's name in messages
  std::function<std::shared_ptr<const Grid>(int32_t)> frame;
  std::function<float(int32_t)> frameNoData;
  ValueRange ownRange;  // of the frames' own cells, as the frames were ranged
  std::shared_ptr<const Grid> terrain;
  float terrainNoData = std::numeric_limits<float>::quiet_NaN();
};

// The files among `chosen` (in frame order) that are frames: the others are
// those frames' quantities.
std::vector<std::string> FrameFilesOf(std::span<const std::string> chosen);
// Every file in the folders of `paths`, for their siblings; none of a folder
// that cannot be listed.
std::vector<std::string> FilesBeside(std::span<const std::string> paths);

class RunQuantities {
 public:
  RunQuantities() = default;

  // Reads every file of `files` that is not the frames' own and ranges each
  // quantity over all frames. `frames` lays out the frames; `inputs` gives
  // their cells. A quantity whose file is missing for a frame, of another
  // size or unreadable is left out, with a note naming the file.
  static RunQuantities Read(const RunQuantityFiles& files, const GridHeader& frames,
                            FrameInputs inputs, const GridSources& sources);
  // The same for `frames` of a file's variable: the file's other variables
  // at the same steps, found by CF standard name or by common names. The
  // frames hold the quantity their variable is found as, else depth.
  static RunQuantities ReadVariables(std::span<const FrameRef> frames, const GridHeader& georef,
                                     FrameInputs inputs, const GridSources& sources);

  int32_t FrameCount() const;
  // The quantity the frames themselves hold.
  Quantity Primary() const { return primary_; }
  // Whether frames have cells of `q`: the frames' own, read, or derived.
  bool Has(Quantity q) const;
  // The quantities there are, in kQuantities order.
  std::vector<Quantity> Available() const;
  // The default to draw: depth where there is depth, else the frames' own.
  Quantity Default() const;
  // Over every frame's shown cells (IsShownCell); crossed ends when none.
  ValueRange Range(Quantity q) const;
  // Frame k's cells of `q`, no data as NaN; velocity only where the water
  // is (where the run has depth). Null when Has(q) is false. Throws
  // GridError naming the file when it cannot be read now.
  QuantityCells CellsOf(Quantity q, int32_t k) const;
  // Frame k's velocity pair; null cells when the run has no vx and vy.
  VelocityCells VelocityOf(int32_t k) const;
  // Why a quantity found by name was left out, one sentence each.
  const std::vector<std::string>& Notes() const { return notes_; }
  // The note on why `q` was left out; "" when it was not.
  std::string WhyNot(Quantity q) const;

 private:
  struct Source {
    std::string path;
    FrameKey key;
  };
  using Sources = std::vector<Source>;  // one per frame, or none

  // Where frame i's cells of a quantity are: an empty path where the frame
  // has none. Throws GridError naming what is wrong with a file.
  using Locate = std::function<Source(std::size_t)>;
  // Why frame i has none, after its name.
  using Missing = std::function<std::string(std::size_t)>;

  static std::size_t Index(Quantity q) { return static_cast<std::size_t>(q); }
  RunQuantities(Quantity primary, const GridHeader& frames, FrameInputs inputs,
                const GridSources& sources);
  // Takes `q` when every frame has it where it lies as the frames; else
  // notes why not, naming the file.
  void Take(Quantity q, const Locate& locate, const Missing& missing);
  void Note(Quantity q, const std::string& why);
  void RangeAll();
  QuantityCells ReadCells(Quantity q, int32_t k) const;
  QuantityCells Derive(Quantity q, int32_t k) const;
  QuantityCells Wet(QuantityCells cells, int32_t k) const;

  Quantity primary_ = Quantity::Depth;
  std::array<Sources, kQuantities.size()> read_;
  std::array<ValueRange, kQuantities.size()> ranges_{};
  const GridSources* sources_ = nullptr;
  FrameInputs inputs_;
  GridHeader frames_;
  std::vector<std::string> notes_;
  std::array<std::string, kQuantities.size()> whyNot_;
  // The last cells asked for of each quantity, for a frame drawn again.
  struct Recent {
    int32_t k = -1;
    QuantityCells cells;
  };
  mutable std::array<Recent, kQuantities.size()> recent_{};
  mutable std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
};

}  // namespace qm
