// Feeds damaged copies to the cache folder's reader. A copy of a known grid
// is written, then changed as the input says (bytes flipped, cut short), or
// replaced by the input's bytes outright. Whatever the copy holds, reading
// it must not crash, and what is taken from it must be exactly what was
// written: a damaged copy is refused, never trusted.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/store/grid_cache.h"

namespace {

namespace fs = std::filesystem;

const qm::CacheKey kKey{
    "/fuzz/h.asc", 0,
    qm::FileIdentity{.device = 40, .inode = 30, .size = 10, .modifiedNs = 20, .changedNs = 50}};

const std::string& Folder() {
  static const std::string folder = [] {
    // On a memory file system where there is one: the runs write files.
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    std::string name = (base / "qm-cache-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    static const std::string made = name;
    std::atexit([] { fs::remove_all(made); });
    return made + "/qm";
  }();
  return folder;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "a damaged copy was trusted: %s\n", what);
  std::abort();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Written under a new name and renamed into place: a new inode, as a copy
// replaced by another is.
void WriteAll(const fs::path& path, const std::string& bytes) {
  const fs::path part = path.string() + ".new";
  std::ofstream(part, std::ios::binary | std::ios::trunc) << bytes;
  fs::rename(part, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t cols = 1 + (data[0] & 0x0f);
  const int32_t rows = 1 + (data[0] >> 4);
  const bool raw = (data[1] & 1) != 0;
  const bool cut = (data[1] & 2) != 0;
  qm::Grid grid(cols, rows);
  for (std::size_t i = 0; i < grid.CellCount(); ++i) grid.Data()[i] = 0.25f * static_cast<float>(i);
  const qm::CachedFacts facts{qm::GridHeader{cols, rows, 1.0f, 2.0f, 3.0f, true, -9999.0f},
                              qm::ValueRange{0.0f, 0.25f * static_cast<float>(cols * rows)},
                              qm::WetExtent()};
  fs::remove_all(Folder());
  {
    qm::GridCache writer(Folder());
    if (!writer.Put(kKey, facts, grid)) std::abort();
  }
  fs::path copy;
  for (const fs::directory_entry& e : fs::directory_iterator(Folder())) copy = e.path();
  std::string bytes = ReadAll(copy);
  if (raw) {
    bytes.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  } else {
    std::size_t i = 2;
    for (; i + 3 <= size; i += 3) {
      const std::size_t at = ((std::size_t{data[i]} << 8) | data[i + 1]) % bytes.size();
      bytes[at] = static_cast<char>(bytes[at] ^ data[i + 2]);
    }
    if (cut && i + 2 <= size)
      bytes.resize(((std::size_t{data[i]} << 8) | data[i + 1]) % (bytes.size() + 1));
  }
  WriteAll(copy, bytes);

  // A fresh reader, which has checked no copy yet.
  qm::GridCache reader(Folder());
  if (const std::optional<qm::CachedFacts> found = reader.Find(kKey)) {
    if (found->Header.Cols != cols || found->Header.Rows != rows ||
        found->Range.Max != facts.Range.Max || found->Header.CellSize != 3.0f)
      Fail("the facts");
  }
  std::vector<float> cells(grid.CellCount());
  if (reader.ReadCells(kKey, 0, cells.size(), cells.data()) &&
      std::memcmp(cells.data(), grid.Data(), cells.size() * sizeof(float)) != 0)
    Fail("cells read in pieces");
  if (std::optional<qm::Grid> mapped = reader.Map(kKey)) {
    if (mapped->Cols() != cols || mapped->Rows() != rows ||
        std::memcmp(mapped->Data(), grid.Data(), grid.CellCount() * sizeof(float)) != 0)
      Fail("mapped cells");
  }
  return 0;
}
