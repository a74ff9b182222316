// Feeds arbitrary bytes to ReadGridBuffer. Every input must either read or
// fail with a GridError naming the file, and reading it in small pieces, and
// shared among threads, must give exactly the same grid or the same message,
// and the extremes gathered while reading must be those the scans find.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/asc/grid_read_tuning.h"
#include "core/asc/grid_reader.h"
#include "core/raster/value_range.h"
#include "core/render/colouring_check.h"
#include "core/work/thread_pool.h"

namespace {

struct Outcome {
  bool read = false;
  qm::GridFile file;
  std::string message;
};

Outcome Read(std::string_view bytes, const qm::ReadOptions& options, const qm::ReadTuning& tuning) {
  Outcome out;
  try {
    out.file = qm::ReadGridBuffer("fuzz.asc", bytes, options, tuning);
    out.read = true;
  } catch (const qm::GridError& e) {
    out.message = e.what();
  }
  return out;
}

[[noreturn]] void Fail(const char* what, const Outcome& a, const Outcome& b) {
  std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, a.message.c_str(),
               b.message.c_str());
  std::abort();
}

void Check(const Outcome& o) {
  if (o.read) {
    const qm::GridHeader& h = o.file.header;
    if (o.file.grid.Cols() != h.Cols || o.file.grid.Rows() != h.Rows) Fail("grid size", o, o);
    return;
  }
  if (o.message.rfind("fuzz.asc: ", 0) != 0) Fail("message without the file name", o, o);
}

void Same(const Outcome& a, const Outcome& b) {
  if (a.read != b.read || a.message != b.message) Fail("outcomes differ", a, b);
  if (!a.read) return;
  const qm::GridHeader& x = a.file.header;
  const qm::GridHeader& y = b.file.header;
  const auto sameBits = [](const double& p, const double& q) {
    return std::memcmp(&p, &q, sizeof p) == 0;
  };
  if (!sameBits(x.XllCorner, y.XllCorner) || !sameBits(x.YllCorner, y.YllCorner) ||
      !sameBits(x.CellSize, y.CellSize) || !sameBits(x.CellHeight, y.CellHeight) ||
      x.HasNoData != y.HasNoData || std::memcmp(&x.NoData, &y.NoData, sizeof x.NoData) != 0)
    Fail("headers differ", a, b);
  const std::size_t n = a.file.grid.CellCount() * sizeof(float);
  if (n > 0 && std::memcmp(a.file.grid.Data(), b.file.grid.Data(), n) != 0)
    Fail("cells differ", a, b);
}

bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void SameExtremes(const Outcome& o, float threshold) {
  if (!o.read) return;
  if (!o.file.extremes) Fail("no extremes gathered", o, o);
  qm::ValueRange range;
  qm::ScanGridRange(o.file.grid, o.file.header, range);
  const qm::WetExtent wet =
      qm::ScanWetCells(o.file.grid, threshold, qm::ColouringNoData(o.file.header));
  const qm::CellExtremes& e = *o.file.extremes;
  if (!SameBits(range.Min, e.Range.Min) || !SameBits(range.Max, e.Range.Max) ||
      !SameBits(wet.Min, e.Wet.Min) || !SameBits(wet.Max, e.Wet.Max) ||
      wet.AnyWet != e.Wet.AnyWet || wet.AnyDry != e.Wet.AnyDry)
    Fail("gathered extremes differ from the scans", o, o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qm::ThreadPool pool(3);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Outcome plain = Read(bytes, {}, {});
  Check(plain);
  qm::ReadOptions gathering;
  gathering.wetThreshold = 0.001f;
  const Outcome small = Read(bytes, gathering, qm::ReadTuning{5, 5, 0});
  Same(plain, small);
  SameExtremes(small, 0.001f);
  qm::ReadOptions pooled = gathering;
  pooled.pool = &pool;
  const Outcome shared = Read(bytes, pooled, qm::ReadTuning{64, 7, 0});
  Same(plain, shared);
  SameExtremes(shared, 0.001f);
  return 0;
}
