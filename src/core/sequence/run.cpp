#include "core/sequence/run.h"

namespace qm {

Run::Run(std::vector<FrameRef> frames, std::unique_ptr<FrameStore> store, ValueRange h,
         const GridHeader& georef, NamedCrs crs)
    : frames_(std::move(frames)),
      paths_(PathsOf(frames_)),
      store_(std::move(store)),
      h_(h),
      georef_(georef),
      crs_(std::move(crs)) {
  georef_.HasNoData = false;
}

}  // namespace qm
