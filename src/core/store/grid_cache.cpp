#include "core/store/grid_cache.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "core/platform/platform.h"

namespace qm {

namespace {

namespace fs = std::filesystem;

// The cells start one page into the copy, so the mapping hands them out aligned.
constexpr std::size_t kHeadBytes = 4096;
constexpr char kMagic[8] = {'Q', 'M', 'G', 'R', 'I', 'D', '\0', '\1'};
// Raised whenever what a read produces (or what is learnt of it) changes.
constexpr uint32_t kVersion = 5;
constexpr const char* kSuffix = ".qmg";
constexpr const char* kTempPrefix = "tmp-";
constexpr int64_t kStaleTempNs = 600'000'000'000;  // a writer that died

struct Head {
  char magic[8];
  uint32_t version;
  uint32_t keyBytes;
  int32_t cols;
  int32_t rows;
  uint32_t hasNoData;
  double xll;
  double yll;
  double cellSize;
  double cellHeight;
  float noData;
  float rangeMin;
  float rangeMax;
  float wetMin;
  float wetMax;
  uint32_t anyWet;
  uint32_t anyDry;
};

std::string KeyText(const CacheKey& key) {
  return key.Path + '\n' + std::to_string(key.FrameIndex) + '\n' + std::to_string(key.File.Size) +
         ' ' + std::to_string(key.File.MtimeNs) + ' ' + std::to_string(key.File.Inode) + ' ' +
         std::to_string(key.File.Device);
}

uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::size_t CellBytesOf(int32_t cols, int32_t rows) {
  return static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) * sizeof(float);
}

void Unmap(const float* cells, std::size_t bytes) {
  ReadOnlyFile::Unmap(reinterpret_cast<const char*>(cells) - kHeadBytes, bytes);
}

// The head page of an open copy, when it is whole and made for `key`.
std::optional<Head> ReadHead(const ReadOnlyFile& file, const std::string& keyText) {
  char page[kHeadBytes];
  if (file.ReadAt(0, page, kHeadBytes) != kHeadBytes) return std::nullopt;
  Head head{};
  std::memcpy(&head, page, sizeof head);
  if (std::memcmp(head.magic, kMagic, sizeof kMagic) != 0 || head.version != kVersion ||
      head.keyBytes != keyText.size() || head.cols < 0 || head.rows < 0 ||
      std::memcmp(page + sizeof head, keyText.data(), keyText.size()) != 0)
    return std::nullopt;
  if (file.Size() != kHeadBytes + CellBytesOf(head.cols, head.rows)) return std::nullopt;
  return head;
}

bool StopsWriting(int error) {
  return error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM;
}

uint64_t DefaultCap(const std::string& folder) {
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  std::error_code ec;
  const fs::space_info space = fs::space(folder, ec);
  if (ec) return 4 * kGiB;
  const uint64_t quarter = static_cast<uint64_t>(space.capacity) / 4;
  return std::clamp<uint64_t>(quarter, kGiB, 64 * kGiB);
}

}  // namespace

std::optional<std::string> GridCache::DefaultFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "quillmere").string();
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return (fs::path(home) / ".cache" / "quillmere").string();
  return std::nullopt;
}

GridCache::GridCache(std::optional<std::string> folder, uint64_t capBytes) {
  if (!folder) return;
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (!fs::is_directory(*folder, ec)) return;
  folder_ = std::move(folder);
  cap_ = capBytes ? capBytes : DefaultCap(*folder_);
}

std::string GridCache::PathOf(const CacheKey& key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(Fnv1a(KeyText(key))));
  return (fs::path(*folder_) / (std::string(name) + kSuffix)).string();
}

// A copy opened for reading, closed with it: none when it is missing or
// not a whole copy made for the key.
class GridCache::OpenCopy {
 public:
  OpenCopy(const GridCache& cache, const CacheKey& key) {
    if (!cache.folder_) return;
    path_ = cache.PathOf(key);
    try {
      file_ = std::make_unique<ReadOnlyFile>(path_);
      head_ = ReadHead(*file_, KeyText(key));
    } catch (const FileError&) {
      head_.reset();  // missing, or unreadable: no copy
    }
  }
  OpenCopy(const OpenCopy&) = delete;
  OpenCopy& operator=(const OpenCopy&) = delete;

  explicit operator bool() const { return head_.has_value(); }
  const Head& head() const { return *head_; }
  const ReadOnlyFile& file() const { return *file_; }
  const std::string& path() const { return path_; }
  std::size_t CellBytes() const { return CellBytesOf(head_->cols, head_->rows); }

 private:
  std::string path_;
  std::unique_ptr<ReadOnlyFile> file_;
  std::optional<Head> head_;
};

std::optional<CachedFacts> GridCache::Find(const CacheKey& key) const {
  const OpenCopy copy(*this, key);
  if (!copy) return std::nullopt;
  std::error_code ec;  // now used: the last to go
  fs::last_write_time(copy.path(), fs::file_time_type::clock::now(), ec);
  const Head& h = copy.head();
  CachedFacts facts;
  facts.Header = GridHeader{h.cols,     h.rows,           h.xll,    h.yll,
                            h.cellSize, h.hasNoData != 0, h.noData, h.cellHeight};
  facts.Range = ValueRange{h.rangeMin, h.rangeMax};
  facts.Wet = WetExtent{h.wetMin, h.wetMax, h.anyWet != 0, h.anyDry != 0};
  return facts;
}

std::optional<Grid> GridCache::Map(const CacheKey& key) const {
  const OpenCopy copy(*this, key);
  if (!copy) return std::nullopt;
  const std::size_t bytes = kHeadBytes + copy.CellBytes();
  const char* base = copy.file().Map(bytes);
  if (!base) return std::nullopt;
  const auto* cells = reinterpret_cast<const float*>(base + kHeadBytes);
  return Grid::Lent(copy.head().cols, copy.head().rows, cells, Grid::Release{&Unmap, bytes});
}

bool GridCache::ReadCells(const CacheKey& key, std::size_t first, std::size_t count,
                          float* out) const {
  const OpenCopy copy(*this, key);
  if (!copy || first + count > copy.CellBytes() / sizeof(float)) return false;
  const std::size_t bytes = count * sizeof(float);
  try {
    return copy.file().ReadAt(kHeadBytes + first * sizeof(float), reinterpret_cast<char*>(out),
                              bytes) == bytes;
  } catch (const FileError&) {
    return false;
  }
}

bool GridCache::Put(const CacheKey& key, const CachedFacts& facts, const Grid& grid) {
  if (!folder_ || !writable_.load(std::memory_order_relaxed)) return false;
  const std::string keyText = KeyText(key);
  if (sizeof(Head) + keyText.size() > kHeadBytes) return false;
  char page[kHeadBytes] = {};
  Head head{};
  std::memcpy(head.magic, kMagic, sizeof kMagic);
  head.version = kVersion;
  head.keyBytes = static_cast<uint32_t>(keyText.size());
  head.cols = grid.Cols();
  head.rows = grid.Rows();
  head.xll = facts.Header.XllCorner;
  head.yll = facts.Header.YllCorner;
  head.cellSize = facts.Header.CellSize;
  head.hasNoData = facts.Header.HasNoData ? 1 : 0;
  head.noData = facts.Header.NoData;
  head.cellHeight = facts.Header.CellHeight;
  head.rangeMin = facts.Range.Min;
  head.rangeMax = facts.Range.Max;
  head.wetMin = facts.Wet.Min;
  head.wetMax = facts.Wet.Max;
  head.anyWet = facts.Wet.AnyWet ? 1 : 0;
  head.anyDry = facts.Wet.AnyDry ? 1 : 0;
  std::memcpy(page, &head, sizeof head);
  std::memcpy(page + sizeof head, keyText.data(), keyText.size());

  const std::string final = PathOf(key);
  static std::atomic<uint64_t> serial{0};
  const std::string temp =
      (fs::path(*folder_) /
       (std::string(kTempPrefix) + std::to_string(ProcessId()) + "-" +
        std::to_string(serial.fetch_add(1)) + "-" + fs::path(final).filename().string()))
          .string();
  NewFile file;
  if (const int error = file.Create(temp); error != 0) {
    if (StopsWriting(error)) writable_ = false;
    return false;
  }
  const std::size_t cellBytes = CellBytesOf(grid.Cols(), grid.Rows());
  int error = file.Write(page, kHeadBytes);
  if (error == 0) error = file.Write(reinterpret_cast<const char*>(grid.Data()), cellBytes);
  if (const int closing = file.Close(); error == 0) error = closing;
  std::error_code ec;
  if (error == 0) {
    fs::rename(temp, final, ec);
    error = ec.value();
  }
  if (error != 0) {
    fs::remove(temp, ec);
    if (StopsWriting(error)) writable_ = false;
    return false;
  }
  const uint64_t written = written_.fetch_add(kHeadBytes + cellBytes) + kHeadBytes + cellBytes;
  if (!counted_.load() || held_.load() + written > cap_) Trim();
  return true;
}

void GridCache::Trim() {
  if (!folder_) return;
  std::lock_guard lock(trimming_);
  struct Entry {
    int64_t modified;
    uint64_t bytes;
    std::string path;
  };
  std::vector<Entry> entries;
  const int64_t nowNs = FileClockNowNs();
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(*folder_, ec)) {
    const std::string name = e.path().filename().string();
    const std::optional<FileStamp> stamp = StampOf(e.path().string());
    if (!stamp) continue;
    if (name.rfind(kTempPrefix, 0) == 0) {
      std::error_code removing;
      if (nowNs - stamp->modifiedNs > kStaleTempNs) fs::remove(e.path(), removing);
      continue;
    }
    if (!name.ends_with(kSuffix)) continue;
    entries.push_back({stamp->modifiedNs, stamp->size, e.path().string()});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
  uint64_t total = 0;
  for (const Entry& e : entries) total += e.bytes;
  for (const Entry& e : entries) {
    if (total <= cap_) break;
    std::error_code removing;
    if (fs::remove(e.path, removing)) total -= e.bytes;
  }
  held_ = total;
  written_ = 0;
  counted_ = true;
}

}  // namespace qm
