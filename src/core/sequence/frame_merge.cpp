// Workspace::MergeFrames: frames that join or replace one at a time,
// while the rest of the sequence stays as it is.
#include <algorithm>
#include <exception>

#include "core/raster/no_data.h"
#include "core/sequence/frame_check.h"
#include "core/sequence/memory_budget.h"
#include "core/sequence/sequence_reading.h"
#include "core/sequence/workspace.h"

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

struct TakenFrame {
  StoredFrame frame;
  std::shared_ptr<const Grid> cells;
};

// The same frame: of the same file, at the same place in it.
const FrameRef& RefOf(const TakenFrame& t) {
  return t.frame;
}

bool SameFrame(const FrameRef& ref, const StoredFrame& frame) {
  return ref.path == frame.path && ref.key.index == frame.key.index;
}

}  // namespace

MergeResult Workspace::MergeFrames(std::vector<FrameGrid>&& files, const NameOrder& order,
                                   const ShownFrame& shown) {
  MergeResult result;
  result.shown = shown;
  std::vector<TakenFrame> taken;
  ValueRange range = run_.H();
  const FrameSize size{GridCols(), GridRows(), "the sequence"};
  for (FrameGrid& f : files) {
    try {
      if (!HasFrames()) throw LoadError(NameOf(f.path) + ": no sequence is open");
      RequireSize(NameOf(f.path), f.file.grid.Cols(), f.file.grid.Rows(), size);
      TakenFrame t;
      static_cast<FrameRef&>(t.frame) = f;
      t.frame.Key.Path = f.path;
      t.frame.Key.FrameIndex = static_cast<uint32_t>(f.key.index);
      // Read elsewhere, at a time unknown here: never trusted to match a copy.
      t.frame.Settled = false;
      t.frame.Header = f.file.header;
      SurveyFrame(f.file, kWetThreshold, pool_, t.frame);
      if (const std::optional<FileIdentity> file = IdentityOf(f.path)) t.frame.Key.File = *file;
      range.Min = std::min(range.Min, t.frame.Range.Min);
      range.Max = std::max(range.Max, t.frame.Range.Max);
      t.cells = std::make_shared<const Grid>(std::move(f.file.grid));
      taken.push_back(std::move(t));
    } catch (...) {
      result.refused.emplace_back(f.path, MessageOf(std::current_exception()));
    }
  }
  if (taken.empty()) return result;

  std::vector<std::ptrdiff_t> slots;  // the frame each replaces, or -1
  for (const TakenFrame& t : taken) {
    const auto it = std::find_if(run_.Frames().begin(), run_.Frames().end(),
                                 [&](const FrameRef& ref) { return SameFrame(ref, t.frame); });
    slots.push_back(it == run_.Frames().end() ? -1 : it - run_.Frames().begin());
  }
  result.rangeWidened = range.Min < run_.H().Min || range.Max > run_.H().Max;

  // The frames read must colour over the new range, and every other frame
  // too when the colour scale moved; nothing changes until all do.
  RenderParams params = ColourParams();
  params.HMin = range.Min;
  params.HMax = range.Max;
  try {
    // The store holds the new frames' cells beside the others.
    const uint64_t cells = static_cast<uint64_t>(GridCols()) * static_cast<uint64_t>(GridRows());
    RequireMemory(cells * taken.size() * sizeof(float), "show the new frames");
    const auto nameOf = [&](std::size_t i) { return NameOf(run_.Paths()[i]); };
    const auto replaced = [&](std::size_t i) {
      return std::find(slots.begin(), slots.end(), static_cast<std::ptrdiff_t>(i)) != slots.end();
    };
    std::vector<ColouringCheck> checks;
    for (const TakenFrame& t : taken) {
      checks.push_back(ColouringCheck{&t.frame, [&t] { return t.cells; },
                                      [this, &t] { return NameOf(t.frame.path); }});
    }
    if (result.rangeWidened) {
      std::vector<ColouringCheck> others = ChecksOfStore(*run_.Store(), nameOf, pool_, replaced);
      checks.insert(checks.end(), others.begin(), others.end());
    }
    CheckColourings(checks, params, under_.ground, pool_, nullptr);
  } catch (...) {
    const std::string why = MessageOf(std::current_exception());
    for (const TakenFrame& t : taken) result.refused.emplace_back(t.frame.path, why);
    return result;
  }

  const FrameRef currentRef =
      run_.Frames()[static_cast<std::size_t>(std::clamp(shown.frame, 0, FrameCount() - 1))];
  std::shared_ptr<const Grid> shownCells = shown.picture ? shown.picture->h : nullptr;
  // Replacements first: an insertion moves the frames after it.
  for (std::size_t k = 0; k < taken.size(); ++k) {
    if (slots[k] < 0) continue;
    if (SameFrame(currentRef, taken[k].frame)) shownCells = taken[k].cells;
    run_.Replace(static_cast<std::size_t>(slots[k]), RefOf(taken[k]), taken[k].frame,
                 taken[k].cells);
    result.replaced.push_back(taken[k].frame.path);
  }
  std::vector<std::string> all = run_.Paths();
  for (const TakenFrame& t : taken) all.push_back(t.frame.path);
  const StepOrder steps(all, order);
  for (std::size_t k = 0; k < taken.size(); ++k) {
    if (slots[k] >= 0) continue;
    // A frame a file of many gained goes after that file's others.
    const std::vector<std::string>& paths = run_.Paths();
    const auto at = std::upper_bound(
        paths.begin(), paths.end(), taken[k].frame.path,
        [&](const std::string& a, const std::string& b) { return steps.Less(a, b); });
    run_.Insert(static_cast<std::size_t>(at - paths.begin()), RefOf(taken[k]), taken[k].frame,
                taken[k].cells);
    result.joined.push_back(taken[k].frame.path);
  }
  run_.WidenH(range);
  const auto now = static_cast<int32_t>(std::find_if(run_.Frames().begin(), run_.Frames().end(),
                                                     [&](const FrameRef& ref) {
                                                       return ref.path == currentRef.path &&
                                                              ref.key.index == currentRef.key.index;
                                                     }) -
                                        run_.Frames().begin());
  // Without the cells shown, the view asks for the frame's picture itself.
  result.shown = ShownFrame{now, shownCells ? std::make_shared<const FramePicture>(FramePicture{
                                                  shownCells, under_.grid,
                                                  ForFrameFile(ColourParams(), FrameHeader(now))})
                                            : nullptr};
  ForgetMaps();
  return result;
}

}  // namespace qm
