#include "core/store/frame_store.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// Frames fetched ahead: as many as half the budget holds, within these, so
// that the disk has time to bring a cold copy in before it is shown.
constexpr uint64_t kFewestAhead = 2;
constexpr uint64_t kMostAhead = 16;

[[noreturn]] void Changed(const GridSource& source, const StoredFrame& frame) {
  throw GridError(source.Name(frame.Path) +
                  ": the file has changed since it was read; Refresh reads it again");
}

}  // namespace

uint64_t CellsBytes(const Grid& grid) {
  return static_cast<uint64_t>(grid.CellCount()) * sizeof(float);
}

FrameStore::FrameStore(std::shared_ptr<GridCache> cache, uint64_t budget, const GridSources& files)
    : cache_(std::move(cache)), budget_(budget), files_(&files) {}

FrameStore::~FrameStore() = default;

void FrameStore::Add(StoredFrame frame, std::shared_ptr<const Grid> cells) {
  std::lock_guard lock(mutex_);
  frames_.push_back(std::move(frame));
  resident_.push_back(nullptr);
  lastUse_.push_back(0);
  if (cells) Keep(frames_.size() - 1, std::move(cells));
}

void FrameStore::Replace(std::size_t k, StoredFrame frame, std::shared_ptr<const Grid> cells) {
  std::lock_guard lock(mutex_);
  frames_[k] = std::move(frame);
  if (resident_[k]) residentBytes_ -= CellsBytes(*resident_[k]);
  resident_[k].reset();
  if (cells) Keep(k, std::move(cells));
  Evict();
}

void FrameStore::Insert(std::size_t k, StoredFrame frame, std::shared_ptr<const Grid> cells) {
  std::lock_guard lock(mutex_);
  const auto at = static_cast<std::ptrdiff_t>(k);
  frames_.insert(frames_.begin() + at, std::move(frame));
  resident_.insert(resident_.begin() + at, nullptr);
  lastUse_.insert(lastUse_.begin() + at, 0);
  if (cells) Keep(k, std::move(cells));
  Evict();
}

uint64_t FrameStore::ResidentBytes() const {
  std::lock_guard lock(mutex_);
  return residentBytes_;
}

std::shared_ptr<const Grid> FrameStore::Held(std::size_t k) const {
  std::lock_guard lock(mutex_);
  return resident_[k];
}

void FrameStore::Keep(std::size_t k, std::shared_ptr<const Grid> cells) {
  residentBytes_ += CellsBytes(*cells);
  resident_[k] = std::move(cells);
  lastUse_[k] = ++clock_;
}

std::shared_ptr<const Grid> FrameStore::Load(std::size_t k, ThreadPool* pool) {
  const StoredFrame& frame = frames_[k];
  if (frame.Cached && cache_) {
    if (std::optional<Grid> mapped = cache_->Map(frame.Key))
      return std::make_shared<const Grid>(std::move(*mapped));
  }
  // The file itself, which must still be the one read before.
  const GridSource& source = files_->For(frame.Path);
  const std::optional<FileIdentity> before = IdentityOf(frame.Path);
  if (!before || !(*before == frame.Key.File)) Changed(source, frame);
  GridFile file = source.ReadFrame(
      frame.Path, FrameKey{static_cast<int32_t>(frame.Key.FrameIndex), frame.Variable},
      ReadOptions{pool, nullptr, nullptr});
  const std::optional<FileIdentity> after = IdentityOf(frame.Path);
  if (!after || !(*after == frame.Key.File) || file.grid.Cols() != frame.Header.Cols ||
      file.grid.Rows() != frame.Header.Rows)
    Changed(source, frame);
  return std::make_shared<const Grid>(std::move(file.grid));
}

std::shared_ptr<const Grid> FrameStore::Pin(std::size_t k, ThreadPool* pool) {
  std::lock_guard lock(mutex_);
  if (resident_[k]) {
    lastUse_[k] = ++clock_;
    std::shared_ptr<const Grid> cells = resident_[k];
    Evict();  // frames held until now may have been let go
    return cells;
  }
  std::shared_ptr<const Grid> cells = Load(k, pool);
  Keep(k, cells);
  Evict();
  return cells;
}

void FrameStore::Prefetch(std::size_t k, int step) {
  std::lock_guard lock(mutex_);
  if (!cache_) return;
  const uint64_t frameBytes = frames_.empty() ? 0
                                              : static_cast<uint64_t>(frames_[k].Header.Cols) *
                                                    static_cast<uint64_t>(frames_[k].Header.Rows) *
                                                    sizeof(float);
  const uint64_t ahead = std::clamp<uint64_t>(budget_ / std::max<uint64_t>(1, 2 * frameBytes),
                                              kFewestAhead, kMostAhead);
  int64_t j = static_cast<int64_t>(k);
  for (uint64_t n = 0; n < ahead; ++n) {
    j += step;
    if (j < 0 || j >= static_cast<int64_t>(frames_.size())) break;
    const auto at = static_cast<std::size_t>(j);
    if (resident_[at]) {
      lastUse_[at] = ++clock_;
      continue;
    }
    // The frames ahead take the place of those used longest ago.
    if (!frames_[at].Cached) continue;
    std::optional<Grid> mapped = cache_->Map(frames_[at].Key);
    if (!mapped) continue;
    AdviseWillNeed(mapped->Data(), CellsBytes(*mapped));
    Keep(at, std::make_shared<const Grid>(std::move(*mapped)));
  }
  Evict();
}

void FrameStore::Evict() {
  while (residentBytes_ > budget_) {
    std::size_t oldest = resident_.size();
    for (std::size_t i = 0; i < resident_.size(); ++i) {
      // Held elsewhere: releasing it here would free nothing.
      if (!resident_[i] || resident_[i].use_count() > 1) continue;
      if (oldest == resident_.size() || lastUse_[i] < lastUse_[oldest]) oldest = i;
    }
    if (oldest == resident_.size()) return;
    residentBytes_ -= CellsBytes(*resident_[oldest]);
    resident_[oldest].reset();
  }
}

void FrameStore::VisitCells(std::size_t k, std::size_t first, std::size_t count,
                            const std::function<void(std::span<const float>)>& visit,
                            ThreadPool* pool) {
  std::shared_ptr<const Grid> cells = Held(k);
  if (!cells && frames_[k].Cached && cache_) {
    constexpr std::size_t kPieceCells = std::size_t{1} << 18;
    thread_local std::vector<float> piece;
    piece.resize(std::min(count, kPieceCells));
    std::size_t done = 0;
    while (done < count) {
      const std::size_t n = std::min(kPieceCells, count - done);
      if (!cache_->ReadCells(frames_[k].Key, first + done, n, piece.data())) break;
      visit(std::span<const float>(piece.data(), n));
      done += n;
    }
    if (done == count) return;
    first += done;
    count -= done;
  }
  if (!cells) cells = Pin(k, pool);
  visit(std::span<const float>(cells->Data() + first, count));
}

void FrameStore::ForEach(const std::function<void(std::size_t, std::span<const float>)>& visit,
                         ThreadPool* pool) {
  for (std::size_t k = 0; k < Count(); ++k) {
    const std::shared_ptr<const Grid> cells = Pin(k, pool);
    visit(k, std::span<const float>(cells->Data(), cells->CellCount()));
  }
}

}  // namespace qm
