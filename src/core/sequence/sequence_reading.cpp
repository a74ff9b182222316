#include "core/sequence/sequence_reading.h"

#include <algorithm>
#include <atomic>

#include "core/platform/remote_path.h"
#include "core/raster/no_data.h"
#include "core/sequence/frame_check.h"
#include "core/sequence/memory_budget.h"
#include "core/store/copy_writer.h"
#include "core/work/memory_room.h"
#include "core/work/ordered_work.h"
#include "core/work/thread_pool.h"

namespace qm {

namespace {

std::string Counted(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string SizeText(int32_t cols, int32_t rows) {
  return Counted(cols, "column", "columns") + " and " + Counted(rows, "row", "rows");
}

}  // namespace

void RequireSize(const std::string& name, int32_t cols, int32_t rows, const FrameSize& size) {
  if (cols == size.Cols && rows == size.Rows) return;
  throw LoadError(name + " has " + SizeText(cols, rows) + ", but " + size.Source + " has " +
                  SizeText(size.Cols, size.Rows) + "; every frame must have the same size");
}

HeaderCheck CheckHeaders(const std::vector<FrameRef>& frames,
                         const std::optional<FrameSize>& expected, const GridSources& sources,
                         ThreadPool* pool, const std::atomic<bool>* cancel) {
  HeaderCheck check;
  const std::size_t threads = pool ? pool->Size() : 1;
  const std::vector<std::string> paths = PathsOf(frames);
  // Every header at once (many small files each cost little more than their
  // opening); then in order, up to the first that fails, as one by one.
  std::vector<PreparedFrame> read(frames.size());
  std::vector<std::exception_ptr> failed(frames.size());
  const auto readOne = [&](std::size_t i) {
    const CancelScope scope(cancel);
    try {
      read[i] = sources.For(frames[i].path).Prepare(frames[i]);
    } catch (...) {
      failed[i] = std::current_exception();
    }
  };
  if (pool && frames.size() > 1)
    pool->ParallelFor(frames.size(), readOne);
  else
    for (std::size_t i = 0; i < frames.size(); ++i) readOne(i);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameRef& frame = frames[i];
    const GridSource& source = sources.For(frame.path);
    const std::string plain = source.Name(frame.path);
    const std::string name = FrameName(frame, sources, paths);
    try {
      if (failed[i]) std::rethrow_exception(failed[i]);
      PreparedFrame prepared = std::move(read[i]);
      const GridHeader& header = prepared.header;
      const uint64_t bytes = prepared.inputBytes;
      if (check.headers.empty() && !expected)
        check.size = FrameSize{header.Cols, header.Rows, name};
      else if (check.headers.empty())
        check.size = *expected;
      RequireSize(name, header.Cols, header.Rows, check.size);
      check.headers.push_back(header);
      check.heldBytes.push_back(source.HeldWhileReadingPrepared(prepared, threads));
      check.prepared.push_back(std::move(prepared));
      check.fileBytes.push_back(bytes);
    } catch (...) {
      try {
        RethrowAsLoadError(plain, name);
      } catch (...) {
        check.firstError = std::current_exception();
      }
      break;
    }
  }
  return check;
}

uint64_t FrameBytes(const HeaderCheck& check) {
  uint64_t bytes = 0;
  for (const GridHeader& h : check.headers)
    bytes = SaturatingAdd(bytes, CellBytes(h.Cols, h.Rows, sizeof(float)));
  return bytes;
}

uint64_t LargestFrameBytes(const HeaderCheck& check) {
  uint64_t bytes = 0;
  for (const GridHeader& h : check.headers)
    bytes = std::max(bytes, CellBytes(h.Cols, h.Rows, sizeof(float)));
  return bytes;
}

uint64_t WorkUnits(const HeaderCheck& check) {
  uint64_t units = 0;
  for (std::size_t i = 0; i < check.headers.size(); ++i)
    units = SaturatingAdd(
        units, SaturatingAdd(check.fileBytes[i],
                             CellBytes(check.headers[i].Cols, check.headers[i].Rows, 1)));
  return units;
}

std::size_t FilesAtOnce(const std::vector<uint64_t>& heldBytes, uint64_t budget) {
  if (heldBytes.empty()) return 1;
  const uint64_t perFile =
      std::max<uint64_t>(1, *std::max_element(heldBytes.begin(), heldBytes.end()));
  return static_cast<std::size_t>(std::clamp<uint64_t>(budget / perFile, 1, heldBytes.size()));
}

ReadPlan PlanReads(const HeaderCheck& check, uint64_t budget, uint64_t held) {
  ReadPlan plan;
  if (check.heldBytes.empty()) return plan;
  const uint64_t perRead = std::max<uint64_t>(
      1, SaturatingAdd(LargestFrameBytes(check),
                       *std::max_element(check.heldBytes.begin(), check.heldBytes.end())));
  const std::size_t byInput =
      FilesAtOnce(check.heldBytes, SaturatingAdd(FrameBytes(check), held) / 10);
  plan.atOnce = static_cast<std::size_t>(
      std::clamp<uint64_t>(budget / 4 / perRead, 1, std::max<std::size_t>(byInput, 1)));
  const uint64_t reserved = SaturatingAdd(held, SaturatingMul(plan.atOnce, perRead));
  plan.keepBytes = budget > reserved ? budget - reserved : 0;
  return plan;
}

namespace {

// Beside the pool's threads: copying into the page cache is mostly memory
// bandwidth and page faults, which four threads keep up with the parsing.
constexpr unsigned kCopyThreads = 4;

struct FileOutcome {
  StoredFrame frame;
  std::shared_ptr<const Grid> cells;   // to hold, or none
  std::shared_ptr<const Grid> toCopy;  // parsed, for the cache folder
  uint64_t copyBytes = 0;              // of toCopy, counted until its copy is written
};

// The previous store's frame of `path` when its file has not changed since.
const StoredFrame* Unchanged(const FrameStore* previous, std::size_t k, const FrameRef& ref,
                             const std::optional<FileIdentity>& file) {
  if (!previous || !file || !IsSettled(*file)) return nullptr;
  // A refresh names the same frames in the same order.
  if (k < previous->Count() && previous->Info(k).path == ref.path &&
      previous->Info(k).key.index == ref.key.index &&
      previous->Info(k).key.variable == ref.key.variable && previous->Info(k).Key.File == *file &&
      previous->Info(k).Settled)
    return &previous->Info(k);
  return nullptr;
}

// The room one file's read takes while it runs: its cells and the input it
// holds. The input is given back when the read ends, the cells too unless
// they are handed on to the grid kept or waiting for its copy.
class ReadRoom {
 public:
  ReadRoom(MemoryRoom& room, uint64_t cells, uint64_t input)
      : room_(room), cells_(cells), input_(input) {
    room_.Take(cells_ + input_);
  }
  ~ReadRoom() { room_.Give(input_ + cells_); }
  ReadRoom(const ReadRoom&) = delete;
  ReadRoom& operator=(const ReadRoom&) = delete;
  // The cells are counted with the grid from now on.
  void HandOnCells() { cells_ = 0; }

 private:
  MemoryRoom& room_;
  uint64_t cells_;
  uint64_t input_;
};

FileOutcome ReadOneFile(const FrameRef& ref, std::size_t k, const FrameSize& size,
                        const FrameSources& sources, MemoryRoom& room, const ReadOptions& options,
                        LoadProgress* progress) {
  const std::string& path = ref.path;
  const GridSource& source = sources.files->For(path);
  const std::string name = FrameName(ref, *sources.files);
  FileOutcome out;
  StoredFrame& frame = out.frame;
  static_cast<FrameRef&>(frame) = ref;
  const std::optional<FileIdentity> before = IdentityOf(path);
  frame.Key.Path = AbsoluteLocation(path);
  // Variables of one file are frames of different files for the cache.
  if (!ref.key.variable.empty()) frame.Key.Path += "\n" + ref.key.variable;
  frame.Key.FrameIndex = static_cast<uint32_t>(ref.key.index);
  if (before) frame.Key.File = *before;
  frame.Settled = before && IsSettled(*before);
  if (const StoredFrame* same = Unchanged(sources.previous, k, ref, before)) {
    frame = *same;
    static_cast<FrameRef&>(frame) = ref;  // as the files name it now
    std::shared_ptr<const Grid> cells = sources.previous->Held(k);
    if (cells && room.KeepHeld(CellsBytes(*cells))) out.cells = std::move(cells);
    AddProgress(progress, source.InputBytes(path));
    return out;
  }
  if (frame.Settled && sources.cache) {
    if (std::optional<CachedFacts> facts = sources.cache->Find(frame.Key)) {
      RequireSize(name, facts->Header.Cols, facts->Header.Rows, size);
      frame.Header = facts->Header;
      frame.Range = facts->Range;
      frame.Wet = facts->Wet;
      frame.Cached = true;
      AddProgress(progress, source.InputBytes(path));
      return out;
    }
  }
  ReadOptions gathering = options;
  gathering.wetThreshold = sources.wetThreshold;
  // Its header was parsed by the check; a file that may still change is parsed again.
  const uint64_t cellBytes = CellBytes(size.Cols, size.Rows, sizeof(float));
  ReadRoom reading(room, cellBytes, k < sources.inputBytes.size() ? sources.inputBytes[k] : 0);
  GridFile file;
  {
    const MemoryRoom::Inside inside;
    file = frame.Settled && k < sources.prepared.size()
               ? source.ReadPrepared(sources.prepared[k], gathering)
               : source.ReadFrame(path, ref.key, gathering);
  }
  // The file may have been rewritten since its header was checked.
  RequireSize(name, file.grid.Cols(), file.grid.Rows(), size);
  SurveyFrame(file, sources.wetThreshold, options.pool, frame);
  frame.Header = file.header;
  // A file that changed while it was read is not what its identity says.
  const std::optional<FileIdentity> after = IdentityOf(path);
  frame.Settled = frame.Settled && after && *after == *before;
  auto grid = std::make_shared<const Grid>(std::move(file.grid));
  if (room.Keep(cellBytes)) {
    reading.HandOnCells();
    out.cells = grid;
  }
  if (frame.Settled && sources.cache) {
    out.toCopy = std::move(grid);
    // Counted until its copy is written, unless it is kept.
    if (!out.cells) {
      out.copyBytes = cellBytes;
      reading.HandOnCells();
    }
  }
  return out;
}

}  // namespace

FrameFiles ReadFrameFiles(std::span<const FrameRef> paths, const FrameSize& size,
                          std::size_t atOnce, const FrameSources& sources, ThreadPool* pool,
                          LoadProgress* progress) {
  std::vector<FileOutcome> outcomes(paths.size());
  const std::vector<std::string> names = PathsOf(paths);
  MemoryRoom room(sources.budget, sources.keepBytes);
  const ReadOptions options{pool, progress ? &progress->done : nullptr,
                            progress ? &progress->cancel : nullptr};
  // Declared after the outcomes, which it writes into: it finishes first.
  CopyWriter copies(sources.cache, kCopyThreads, sources.budget / 4, &room);
  ForEachInOrder(pool, paths.size(), atOnce, [&](std::size_t i) {
    try {
      ThrowIfCancelled(progress);
      outcomes[i] = ReadOneFile(paths[i], i, size, sources, room, options, progress);
    } catch (...) {
      const std::string plain = sources.files->For(paths[i].path).Name(paths[i].path);
      RethrowAsLoadError(plain, FrameName(paths[i], *sources.files, names));
    }
    FileOutcome& o = outcomes[i];
    if (o.toCopy)
      copies.Put(o.frame.Key, CachedFacts{o.frame.Header, o.frame.Range, o.frame.Wet},
                 std::move(o.toCopy), &o.frame.Cached, o.copyBytes);
  });
  copies.Finish();
  FrameFiles out;
  out.store = std::make_unique<FrameStore>(
      sources.cache, sources.storeBudget ? sources.storeBudget : sources.budget, *sources.files);
  for (FileOutcome& o : outcomes) {
    out.range.Min = std::min(out.range.Min, o.frame.Range.Min);
    out.range.Max = std::max(out.range.Max, o.frame.Range.Max);
    out.last = o.frame.Header;
    out.store->Add(std::move(o.frame), std::move(o.cells));
  }
  return out;
}

}  // namespace qm
