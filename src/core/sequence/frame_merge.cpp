// Workspace::MergeFrames: frames that join or replace one at a time, in a
// new run that shares the other frames with the one it replaces.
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
  const Run& lead = Lead().run;
  MergeResult result;
  result.shown = shown;
  std::vector<TakenFrame> taken;
  ValueRange range = lead.H();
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
    const auto it = std::find_if(lead.Frames().begin(), lead.Frames().end(),
                                 [&](const FrameRef& ref) { return SameFrame(ref, t.frame); });
    slots.push_back(it == lead.Frames().end() ? -1 : it - lead.Frames().begin());
  }
  result.rangeWidened = range.Min < lead.H().Min || range.Max > lead.H().Max;

  // The merged run is a new one whose store shares the unchanged frames'
  // cells with the open one; it replaces the open run in one move, once its
  // frames colour over the new range (every frame when the scale moved).
  NewFrames merged{nullptr, range, lead.Georef(), {}, Lead().under};
  std::vector<FrameRef> frames = lead.Frames();
  std::vector<bool> fresh(frames.size(), false);
  const FrameRef currentRef =
      frames[static_cast<std::size_t>(std::clamp(shown.frame, 0, FrameCount() - 1))];
  std::shared_ptr<const Grid> shownCells = shown.picture ? shown.picture->h : nullptr;
  try {
    const uint64_t cells = static_cast<uint64_t>(GridCols()) * static_cast<uint64_t>(GridRows());
    RequireMemory(cells * taken.size() * sizeof(float), "show the new frames");
    merged.store = lead.Store()->Sharing();
    // Replacements first: an insertion moves the frames after it.
    for (std::size_t k = 0; k < taken.size(); ++k) {
      if (slots[k] < 0) continue;
      const auto at = static_cast<std::size_t>(slots[k]);
      if (SameFrame(currentRef, taken[k].frame)) shownCells = taken[k].cells;
      merged.store->Replace(at, taken[k].frame, taken[k].cells);
      frames[at] = RefOf(taken[k]);
      fresh[at] = true;
    }
    std::vector<std::string> all = PathsOf(frames);
    for (const TakenFrame& t : taken) all.push_back(t.frame.path);
    const StepOrder steps(all, order);
    for (std::size_t k = 0; k < taken.size(); ++k) {
      if (slots[k] >= 0) continue;
      // A frame a file of many gained goes after that file's others.
      const auto at = static_cast<std::size_t>(
          std::upper_bound(
              frames.begin(), frames.end(), taken[k].frame.path,
              [&](const std::string& a, const FrameRef& b) { return steps.Less(a, b.path); }) -
          frames.begin());
      merged.store->Insert(at, taken[k].frame, taken[k].cells);
      frames.insert(frames.begin() + static_cast<std::ptrdiff_t>(at), RefOf(taken[k]));
      fresh.insert(fresh.begin() + static_cast<std::ptrdiff_t>(at), true);
    }
    RenderParams params = ColourParams();
    params.HMin = range.Min;
    params.HMax = range.Max;
    const auto nameOf = [&](std::size_t i) { return NameOf(frames[i].path); };
    const auto unchanged = [&](std::size_t i) { return !result.rangeWidened && !fresh[i]; };
    CheckColourings(ChecksOfStore(*merged.store, nameOf, pool_, unchanged), params,
                    Lead().under.ground, pool_, nullptr);
  } catch (...) {
    const std::string why = MessageOf(std::current_exception());
    for (const TakenFrame& t : taken) result.refused.emplace_back(t.frame.path, why);
    return result;
  }
  for (std::size_t k = 0; k < taken.size(); ++k)
    (slots[k] < 0 ? result.joined : result.replaced).push_back(taken[k].frame.path);

  const auto now = static_cast<int32_t>(std::find_if(frames.begin(), frames.end(),
                                                     [&](const FrameRef& ref) {
                                                       return ref.path == currentRef.path &&
                                                              ref.key.index == currentRef.key.index;
                                                     }) -
                                        frames.begin());
  NamedCrs crs = lead.Crs();
  CommitFrames(0, std::move(merged), std::move(frames), std::move(crs));
  // Without the cells shown, the view asks for the frame's picture itself.
  result.shown = ShownFrame{now, shownCells ? std::make_shared<const FramePicture>(FramePicture{
                                                  shownCells, Lead().under.grid,
                                                  ForFrameFile(ColourParams(), FrameHeader(now))})
                                            : nullptr};
  FindQuantities(Lead());
  return result;
}

}  // namespace qm
