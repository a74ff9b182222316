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

void Run::Replace(std::size_t k, const FrameRef& ref, StoredFrame frame,
                  std::shared_ptr<const Grid> cells) {
  store_->Replace(k, std::move(frame), std::move(cells));
  frames_[k] = ref;
}

void Run::Insert(std::size_t k, const FrameRef& ref, StoredFrame frame,
                 std::shared_ptr<const Grid> cells) {
  store_->Insert(k, std::move(frame), std::move(cells));
  frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(k), ref);
  paths_.insert(paths_.begin() + static_cast<std::ptrdiff_t>(k), ref.path);
}

}  // namespace qm
