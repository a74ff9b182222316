#include "core/store/frame_store.h"

#include <algorithm>
#include <vector>

#include "core/platform/platform.h"
#include "core/platform/remote_path.h"
#include "core/platform/usable_cores.h"
#include "core/work/thread_pool.h"

namespace qm {

namespace {

// Frames fetched ahead: as many as half the budget holds, within these, so
// that the disk has time to bring a cold copy in before it is shown.
constexpr uint64_t kFewestAhead = 2;
constexpr uint64_t kMostAhead = 16;
// Frames read ahead from their files are read on a pool of the store's own:
// the sequence's pool may be busy with a load or the flood maps.
constexpr unsigned kAheadThreads = 4;

[[noreturn]] void Changed(const GridSource& source, const StoredFrame& frame,
                          const std::optional<FileIdentity>& now) {
  // A server says why it no longer gives the file ("HTTP 404").
  if (!now && IsRemotePath(frame.path))
    throw GridError(source.Name(frame.path) + ": " + WhyRemoteMissing(frame.path));
  throw GridError(source.Name(frame.path) +
                  ": the file has changed since it was read; Refresh reads it again");
}

}  // namespace

uint64_t CellsBytes(const Grid& grid) {
  return static_cast<uint64_t>(grid.CellCount()) * sizeof(float);
}

FrameStore::FrameStore(std::shared_ptr<GridCache> cache, uint64_t budget, const GridSources& files)
    : cache_(std::move(cache)), budget_(budget), files_(&files) {}

FrameStore::~FrameStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ahead_.clear();
  }
  cancel_ = true;
  wanted_.notify_all();
  if (fetcher_.joinable()) fetcher_.join();
}

void FrameStore::Add(StoredFrame frame, std::shared_ptr<const Grid> cells) {
  std::lock_guard lock(mutex_);
  frames_.push_back(std::move(frame));
  resident_.push_back(nullptr);
  lastUse_.push_back(0);
  if (cells) Keep(frames_.size() - 1, std::move(cells));
}

void FrameStore::Replace(std::size_t k, StoredFrame frame, std::shared_ptr<const Grid> cells) {
  std::lock_guard lock(mutex_);
  ++places_;
  ahead_.clear();
  frames_[k] = std::move(frame);
  if (resident_[k]) residentBytes_ -= CellsBytes(*resident_[k]);
  resident_[k].reset();
  if (cells) Keep(k, std::move(cells));
  Evict();
}

void FrameStore::Insert(std::size_t k, StoredFrame frame, std::shared_ptr<const Grid> cells) {
  std::lock_guard lock(mutex_);
  ++places_;
  ahead_.clear();
  const auto at = static_cast<std::ptrdiff_t>(k);
  frames_.insert(frames_.begin() + at, std::move(frame));
  resident_.insert(resident_.begin() + at, nullptr);
  lastUse_.insert(lastUse_.begin() + at, 0);
  if (cells) Keep(k, std::move(cells));
  Evict();
}

std::unique_ptr<FrameStore> FrameStore::Sharing() const {
  auto out = std::make_unique<FrameStore>(cache_, budget_, *files_);
  std::lock_guard lock(mutex_);
  out->frames_ = frames_;
  out->resident_ = resident_;
  out->lastUse_ = lastUse_;
  out->clock_ = clock_;
  out->residentBytes_ = residentBytes_;
  return out;
}

void FrameStore::SetBudget(uint64_t budget) {
  std::vector<std::shared_ptr<const Grid>> released;
  {
    std::lock_guard lock(mutex_);
    budget_ = budget;
    Evict(&released);
  }
}

uint64_t FrameStore::ResidentBytes() const {
  std::lock_guard lock(mutex_);
  return residentBytes_;
}

std::shared_ptr<const Grid> FrameStore::Held(std::size_t k) const {
  std::lock_guard lock(mutex_);
  return resident_[k];
}

bool FrameStore::InMemoryNow(std::size_t k) const {
  const std::shared_ptr<const Grid> cells = Held(k);
  return cells && InMemory(cells->Data(), CellsBytes(*cells));
}

void FrameStore::Keep(std::size_t k, std::shared_ptr<const Grid> cells) {
  residentBytes_ += CellsBytes(*cells);
  resident_[k] = std::move(cells);
  lastUse_[k] = ++clock_;
}

std::shared_ptr<const Grid> FrameStore::Load(const StoredFrame& frame, ThreadPool* pool,
                                             const std::atomic<bool>* cancel) {
  if (frame.Cached && cache_) {
    if (std::optional<Grid> mapped = cache_->Map(frame.Key))
      return std::make_shared<const Grid>(std::move(*mapped));
  }
  // The file itself, which must still be the one read before.
  const GridSource& source = files_->For(frame.path);
  const std::optional<FileIdentity> before = IdentityOf(frame.path);
  if (!before || !(*before == frame.Key.File)) Changed(source, frame, before);
  GridFile file = source.ReadFrame(frame.path, frame.key, ReadOptions{pool, nullptr, cancel});
  const std::optional<FileIdentity> after = IdentityOf(frame.path);
  if (!after || !(*after == frame.Key.File) || file.grid.Cols() != frame.Header.Cols ||
      file.grid.Rows() != frame.Header.Rows)
    Changed(source, frame, after);
  return std::make_shared<const Grid>(std::move(file.grid));
}

std::shared_ptr<const Grid> FrameStore::Touch(std::size_t k) {
  if (!resident_[k]) return nullptr;
  lastUse_[k] = ++clock_;
  std::shared_ptr<const Grid> cells = resident_[k];
  Evict();  // frames held until now may have been let go
  return cells;
}

std::shared_ptr<const Grid> FrameStore::Pin(std::size_t k, ThreadPool* pool) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (std::shared_ptr<const Grid> cells = Touch(k)) return cells;
    // Another thread (the one ahead, or another caller) is reading this very
    // frame: wait for its read rather than read it twice.
    if (std::find(loading_.begin(), loading_.end(), k) == loading_.end()) break;
    loaded_.wait(lock);
  }
  const StoredFrame frame = frames_[k];
  const uint64_t places = places_;
  // The read holds no lock: the pool it runs on may meanwhile take up work
  // that asks for other frames.
  std::shared_ptr<const Grid> cells;
  {
    Reading reading(*this, k, lock);
    cells = Load(frame, pool);
  }
  if (places == places_ && !resident_[k]) {
    Keep(k, cells);
    Evict();
  }
  return cells;
}

FrameStore::Reading::Reading(FrameStore& store, std::size_t k, std::unique_lock<std::mutex>& lock)
    : store_(store), k_(k), lock_(lock) {
  store_.loading_.push_back(k_);
  lock_.unlock();
}

FrameStore::Reading::~Reading() {
  lock_.lock();
  store_.loading_.erase(std::find(store_.loading_.begin(), store_.loading_.end(), k_));
  store_.loaded_.notify_all();
}

void FrameStore::Prefetch(std::size_t k, int step) {
  std::lock_guard lock(mutex_);
  if (frames_.empty() || stopping_) return;
  const uint64_t frameBytes =
      std::max<uint64_t>(1, static_cast<uint64_t>(frames_[k].Header.Cols) *
                                static_cast<uint64_t>(frames_[k].Header.Rows) * sizeof(float));
  const uint64_t ahead = std::clamp<uint64_t>(budget_ / (2 * frameBytes), kFewestAhead, kMostAhead);
  // A frame read from its file is memory of its own: only as many as the
  // budget holds beside the one shown, or they would push each other out.
  const uint64_t read = budget_ / frameBytes;
  ahead_.clear();
  // Frame k itself first, when it is wanted but not held.
  int64_t j = static_cast<int64_t>(k) - step;
  for (uint64_t n = 0; n <= ahead; ++n) {
    j += step;
    if (j < 0 || j >= static_cast<int64_t>(frames_.size())) break;
    const auto at = static_cast<std::size_t>(j);
    if (resident_[at]) {
      lastUse_[at] = ++clock_;
      // Held, but its copy's pages may have left memory since.
      if (!InMemory(resident_[at]->Data(), CellsBytes(*resident_[at]))) ahead_.push_back(at);
      continue;
    }
    if ((frames_[at].Cached && cache_) || n < read) ahead_.push_back(at);
  }
  if (ahead_.empty()) return;
  if (!fetcher_.joinable()) {
    aheadPool_ = std::make_unique<ThreadPool>(std::min(kAheadThreads, UsableCores()));
    fetcher_ = std::thread([this] { FetchAhead(); });
  }
  wanted_.notify_one();
}

void FrameStore::FetchAhead() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [this] { return stopping_ || !ahead_.empty(); });
    if (stopping_) return;
    const std::size_t k = ahead_.front();
    ahead_.erase(ahead_.begin());
    if (std::find(loading_.begin(), loading_.end(), k) != loading_.end()) continue;
    if (const std::shared_ptr<const Grid> held = resident_[k]) {
      lock.unlock();
      BringIn(held->Data(), CellsBytes(*held));
      lock.lock();
      continue;
    }
    const StoredFrame frame = frames_[k];
    const uint64_t places = places_;
    std::shared_ptr<const Grid> cells;
    {
      Reading reading(*this, k, lock);
      cells = FetchOne(frame);
    }
    std::vector<std::shared_ptr<const Grid>> released;
    if (cells && places == places_ && !resident_[k]) {
      Keep(k, std::move(cells));
      Evict(&released);
    }
    // The frames let go are unmapped or freed outside the lock.
    lock.unlock();
    released.clear();
    lock.lock();
  }
}

std::shared_ptr<const Grid> FrameStore::FetchOne(const StoredFrame& frame) {
  try {
    if (frame.Cached && cache_) {
      if (std::optional<Grid> mapped = cache_->Map(frame.Key)) {
        BringIn(mapped->Data(), CellsBytes(*mapped));
        return std::make_shared<const Grid>(std::move(*mapped));
      }
    }
    return Load(frame, aheadPool_.get(), &cancel_);
  } catch (...) {
    // A frame that cannot be read now is read when asked for, which reports why.
    return nullptr;
  }
}

void FrameStore::Evict(std::vector<std::shared_ptr<const Grid>>* released) {
  while (residentBytes_ > budget_) {
    std::size_t oldest = resident_.size();
    for (std::size_t i = 0; i < resident_.size(); ++i) {
      // Held elsewhere: releasing it here would free nothing.
      if (!resident_[i] || resident_[i].use_count() > 1) continue;
      if (oldest == resident_.size() || lastUse_[i] < lastUse_[oldest]) oldest = i;
    }
    if (oldest == resident_.size()) return;
    residentBytes_ -= CellsBytes(*resident_[oldest]);
    if (released) released->push_back(std::move(resident_[oldest]));
    resident_[oldest].reset();
  }
}

void FrameStore::VisitCells(std::size_t k, std::size_t first, std::size_t count,
                            const std::function<void(std::span<const float>)>& visit) {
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
  // Called from a pool's tasks: a read on that pool would take up the other
  // tasks, which wait for this very read.
  if (!cells) cells = Pin(k, nullptr);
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
