// What every frame of a run passes, however it came (a load or a followed
// folder): its range and wet extent taken from its cells, and its colouring
// checked over the run's range before the run may show it.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/render/colouring.h"
#include "core/render/colouring_check.h"
#include "core/sequence/load_command.h"
#include "core/store/frame_store.h"

namespace qm {

class ThreadPool;

// Sets frame.Range and frame.Wet from the cells of `file`, or from the
// extremes its reader gathered as it read them.
void SurveyFrame(const GridFile& file, float wetThreshold, ThreadPool* pool, StoredFrame& frame);

// A frame whose colouring is checked: its wet extent and header, its cells
// (asked for only when the colouring may fault) and its name for messages.
struct ColouringCheck {
  const StoredFrame* frame = nullptr;
  std::function<std::shared_ptr<const Grid>()> cells;
  std::function<std::string()> name;
};

// The frames of `store` in order, but those `skip` says to leave out.
std::vector<ColouringCheck> ChecksOfStore(FrameStore& store,
                                          const std::function<std::string(std::size_t)>& nameOf,
                                          ThreadPool* pool,
                                          const std::function<bool(std::size_t)>& skip = {});

// Throws, as a LoadError prefixed with the frame's name, the colouring fault
// of the first frame whose colouring over `params` faults. Each frame counts
// its cells on `progress` (may be null), which may cancel between frames.
void CheckColourings(std::span<const ColouringCheck> frames, const RenderParams& params,
                     const GroundExtent& ground, ThreadPool* pool, LoadProgress* progress);

}  // namespace qm
