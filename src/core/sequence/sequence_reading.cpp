#include "core/sequence/sequence_reading.h"

#include <algorithm>

#include "core/sequence/memory_budget.h"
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

HeaderCheck CheckHeaders(const std::vector<std::string>& paths,
                         const std::optional<FrameSize>& expected, const GridSources& sources,
                         const ThreadPool* pool) {
  HeaderCheck check;
  const std::size_t threads = pool ? pool->Size() : 1;
  for (const std::string& path : paths) {
    const GridSource& source = sources.For(path);
    const std::string plain = source.Name(path);
    const std::string name = DistinctName(plain, path, paths);
    try {
      GridHeader header = source.ReadHeader(path);
      const uint64_t bytes = source.InputBytes(path);
      if (check.headers.empty() && !expected)
        check.size = FrameSize{header.Cols, header.Rows, name};
      else if (check.headers.empty())
        check.size = *expected;
      RequireSize(name, header.Cols, header.Rows, check.size);
      check.headers.push_back(header);
      check.fileBytes.push_back(bytes);
      check.heldBytes.push_back(source.HeldWhileReading(bytes, threads));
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
    bytes = SaturatingAdd(bytes, CellBytes(h.Cols, h.Rows, 2 * sizeof(float)));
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

FrameFiles ReadFrameFiles(std::span<const std::string> paths, const FrameSize& size,
                          std::size_t atOnce, const GridSources& sources, ThreadPool* pool,
                          LoadProgress* progress) {
  FrameFiles out;
  out.grids.resize(paths.size());
  std::vector<ValueRange> ranges(paths.size());
  std::vector<GridHeader> headers(paths.size());
  const ReadOptions options{pool, progress ? &progress->done : nullptr,
                            progress ? &progress->cancel : nullptr};
  ForEachInOrder(pool, paths.size(), atOnce, [&](std::size_t i) {
    const GridSource& source = sources.For(paths[i]);
    const std::string plain = source.Name(paths[i]);
    const std::string name = DistinctName(plain, paths[i], paths);
    try {
      ThrowIfCancelled(progress);
      GridFile file = source.Read(paths[i], options);
      // The file may have been rewritten since its header was checked.
      RequireSize(name, file.grid.Cols(), file.grid.Rows(), size);
      ScanGridRange(file.grid, file.header, ranges[i]);
      headers[i] = file.header;
      out.grids[i] = std::move(file.grid);
    } catch (...) {
      RethrowAsLoadError(plain, name);
    }
  });
  for (const ValueRange& r : ranges) {
    out.range.Min = std::min(out.range.Min, r.Min);
    out.range.Max = std::max(out.range.Max, r.Max);
  }
  if (!headers.empty()) out.last = headers.back();
  return out;
}

}  // namespace qm
