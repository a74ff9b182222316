#include "core/sequence/sequence_colouring.h"

#include "core/work/ordered_work.h"

namespace qm {

std::vector<FrameImage> ColourFrames(const std::vector<const Grid*>& grids,
                                     const RenderParams& params,
                                     const std::function<std::string(std::size_t)>& nameOf,
                                     ThreadPool* pool, LoadProgress* progress) {
  std::vector<FrameImage> images(grids.size());
  ForEachInOrder(pool, grids.size(), grids.size(), [&](std::size_t i) {
    try {
      ThrowIfCancelled(progress);
      FrameImage image(grids[i]->Cols(), grids[i]->Rows());
      RenderFrame(image, grids[i], params, pool);
      images[i] = std::move(image);
      AddProgress(progress, grids[i]->CellCount());
    } catch (...) {
      RethrowAsLoadError(nameOf(i));
    }
  });
  return images;
}

}  // namespace qm
