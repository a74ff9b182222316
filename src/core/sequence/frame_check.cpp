#include "core/sequence/frame_check.h"

#include "core/raster/value_range.h"
#include "core/sequence/memory_budget.h"

namespace qm {

void SurveyFrame(const GridFile& file, float wetThreshold, ThreadPool* pool, StoredFrame& frame) {
  if (file.extremes) {
    frame.Range = file.extremes->Range;
    frame.Wet = file.extremes->Wet;
    return;
  }
  ScanGridRange(file.grid, file.header, frame.Range, pool);
  frame.Wet = ScanWetCells(file.grid, wetThreshold, ColouringNoData(file.header), pool);
}

std::vector<ColouringCheck> ChecksOfStore(FrameStore& store,
                                          const std::function<std::string(std::size_t)>& nameOf,
                                          ThreadPool* pool,
                                          const std::function<bool(std::size_t)>& skip) {
  std::vector<ColouringCheck> out;
  out.reserve(store.Count());
  for (std::size_t k = 0; k < store.Count(); ++k) {
    if (skip && skip(k)) continue;
    out.push_back(ColouringCheck{&store.Info(k), [&store, k, pool] { return store.Pin(k, pool); },
                                 [nameOf, k] { return nameOf(k); }});
  }
  return out;
}

void CheckColourings(std::span<const ColouringCheck> frames, const RenderParams& params,
                     const GroundExtent& ground, ThreadPool* pool, LoadProgress* progress) {
  for (const ColouringCheck& check : frames) {
    const StoredFrame& frame = *check.frame;
    try {
      ThrowIfCancelled(progress);
      if (MayFault(frame.Wet, params, ground))
        CheckColouring(check.cells().get(), ForFrameFile(params, frame.Header), pool);
    } catch (...) {
      RethrowAsLoadError(check.name());
    }
    AddProgress(progress, CellBytes(frame.Header.Cols, frame.Header.Rows, 1));
  }
}

}  // namespace qm
