// FrameSequence::MergeFrames: frames that join or replace one at a time,
// while the rest of the sequence stays as it is.
#include <algorithm>
#include <exception>

#include "core/sequence/frame_sequence.h"
#include "core/sequence/sequence_colouring.h"
#include "core/sequence/sequence_reading.h"

namespace qm {

namespace {

std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unexpected error";
  }
}

}  // namespace

MergeResult FrameSequence::MergeFrames(std::vector<ReadFrame>&& files, const NameOrder& order) {
  MergeResult result;
  std::vector<ReadFrame> taken;
  ValueRange range = h_;
  const FrameSize size{gridCols_, gridRows_, "the sequence"};
  for (ReadFrame& f : files) {
    try {
      if (!HasFrames()) throw LoadError(NameOf(f.path) + ": no sequence is open");
      RequireSize(NameOf(f.path), f.file.grid.Cols(), f.file.grid.Rows(), size);
      ValueRange own;
      ScanGridRange(f.file.grid, f.file.header, own, pool_);
      range.Min = std::min(range.Min, own.Min);
      range.Max = std::max(range.Max, own.Max);
      taken.push_back(std::move(f));
    } catch (...) {
      result.refused.emplace_back(f.path, MessageOf(std::current_exception()));
    }
  }
  if (taken.empty()) return result;

  std::vector<std::ptrdiff_t> slots;  // the frame each replaces, or -1
  for (const ReadFrame& f : taken) {
    const auto it = std::find(fileNames_.begin(), fileNames_.end(), f.path);
    slots.push_back(it == fileNames_.end() ? -1 : it - fileNames_.begin());
  }
  result.rangeWidened = range.Min < h_.Min || range.Max > h_.Max;

  // New images for the frames read, and for every other frame when the
  // colour scale moved; nothing changes until all are done.
  std::vector<const Grid*> grids;
  std::vector<std::string> names;
  for (const ReadFrame& f : taken) {
    grids.push_back(&f.file.grid);
    names.push_back(NameOf(f.path));
  }
  std::vector<std::size_t> others;
  if (result.rangeWidened) {
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      if (std::find(slots.begin(), slots.end(), static_cast<std::ptrdiff_t>(i)) != slots.end())
        continue;
      others.push_back(i);
      grids.push_back(&frames_[i].grid);
      names.push_back(NameOf(fileNames_[i]));
    }
  }
  std::vector<FrameImage> images;
  try {
    const uint64_t cells = static_cast<uint64_t>(gridCols_) * static_cast<uint64_t>(gridRows_);
    RequireMemory(cells * grids.size() * sizeof(uint32_t), "show the new frames");
    RenderParams params = TerrainParams();
    params.HMin = range.Min;
    params.HMax = range.Max;
    images = ColourFrames(
        grids, params, [&](std::size_t i) { return names[i]; }, pool_, nullptr);
  } catch (...) {
    const std::string why = MessageOf(std::current_exception());
    for (const ReadFrame& f : taken) result.refused.emplace_back(f.path, why);
    return result;
  }

  fileNames_.reserve(fileNames_.size() + taken.size());
  frames_.reserve(frames_.size() + taken.size());
  for (std::size_t k = 0; k < others.size(); ++k)
    frames_[others[k]].image = std::move(images[taken.size() + k]);
  const std::string currentPath = fileNames_[static_cast<std::size_t>(current_)];
  // Replacements first: an insertion moves the frames after it.
  for (std::size_t k = 0; k < taken.size(); ++k) {
    if (slots[k] < 0) continue;
    frames_[static_cast<std::size_t>(slots[k])] =
        Frame{std::move(taken[k].file.grid), std::move(images[k])};
    result.replaced.push_back(std::move(taken[k].path));
  }
  for (std::size_t k = 0; k < taken.size(); ++k) {
    if (slots[k] >= 0) continue;
    const auto at = std::upper_bound(
        fileNames_.begin(), fileNames_.end(), taken[k].path,
        [&](const std::string& a, const std::string& b) { return order.Less(a, b); });
    frames_.insert(frames_.begin() + (at - fileNames_.begin()),
                   Frame{std::move(taken[k].file.grid), std::move(images[k])});
    fileNames_.insert(at, taken[k].path);
    result.joined.push_back(std::move(taken[k].path));
  }
  h_ = range;
  current_ = static_cast<int32_t>(std::find(fileNames_.begin(), fileNames_.end(), currentPath) -
                                  fileNames_.begin());
  return result;
}

}  // namespace qm
