#include "core/store/grid_cache.h"

#include <isa-l/crc64.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace qm {

namespace {

namespace fs = std::filesystem;

// The cells start one page into the copy, so the mapping hands them out aligned.
constexpr std::size_t kHeadBytes = 4096;
constexpr char kMagic[8] = {'Q', 'M', 'G', 'R', 'I', 'D', '\0', '\1'};
// Raised whenever what a read produces (or what is learnt of it), the key or
// the layout changes.
constexpr uint32_t kVersion = 6;
constexpr std::size_t kHashDigits = 16;
constexpr const char* kSuffix = ".qmg";
constexpr const char* kPartSuffix = ".part";
// A part file is written without a pause: one untouched this long has lost its writer.
constexpr int64_t kStalePartNs = 600'000'000'000;
// The free space the copies always leave: 5 % of the disk, at most 1 GiB.
constexpr uint64_t kGiB = uint64_t{1} << 30;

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
  uint64_t cellsCrc;
  uint64_t headCrc;  // of the whole head page, this field 0
};

uint64_t Crc(const char* data, std::size_t bytes, uint64_t crc = 0) {
  return crc64_ecma_refl(crc, reinterpret_cast<const unsigned char*>(data), bytes);
}

uint64_t HeadCrc(const char* page) {
  char copy[kHeadBytes];
  std::memcpy(copy, page, kHeadBytes);
  std::memset(copy + offsetof(Head, headCrc), 0, sizeof(uint64_t));
  return Crc(copy, kHeadBytes);
}

std::size_t CellBytesOf(int32_t cols, int32_t rows) {
  return static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) * sizeof(float);
}

bool IsHex(const std::string& name, std::size_t n) {
  return name.size() >= n &&
         std::all_of(name.begin(), name.begin() + static_cast<long>(n),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0123456789abcdef.qmg"
bool IsCopyName(const std::string& name) {
  return name.size() == kHashDigits + 4 && IsHex(name, kHashDigits) &&
         name.compare(kHashDigits, 4, kSuffix) == 0;
}

// "0123456789abcdef.qmg.PID-SERIAL.part"
bool IsPartName(const std::string& name) {
  const std::size_t head = kHashDigits + 5;
  if (name.size() <= head + 5 || !IsCopyName(name.substr(0, kHashDigits + 4)) ||
      name[kHashDigits + 4] != '.' || !name.ends_with(kPartSuffix))
    return false;
  const std::string middle = name.substr(head, name.size() - head - 5);
  const std::size_t dash = middle.find('-');
  return dash != std::string::npos && IsDigits(middle.substr(0, dash)) &&
         IsDigits(middle.substr(dash + 1));
}

std::string NameOf(const CacheKey& key) {
  return KeyDigest(KeyText(key)) + kSuffix;
}

// The head page of an open copy, when it is whole, holds its checksum and
// was made for `key`.
std::optional<Head> ReadHead(const ReadOnlyFile& file, const std::string& keyText, char* page) {
  if (file.ReadAt(0, page, kHeadBytes) != kHeadBytes) return std::nullopt;
  Head head{};
  std::memcpy(&head, page, sizeof head);
  if (std::memcmp(head.magic, kMagic, sizeof kMagic) != 0 || head.version != kVersion ||
      head.headCrc != HeadCrc(page) || head.keyBytes != keyText.size() || head.cols < 0 ||
      head.rows < 0 || std::memcmp(page + sizeof head, keyText.data(), keyText.size()) != 0)
    return std::nullopt;
  if (file.Size() != kHeadBytes + CellBytesOf(head.cols, head.rows)) return std::nullopt;
  return head;
}

bool StopsWriting(int error) {
  return error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM;
}

uint64_t Reserve(const PrivateFolder::Space& space) {
  return std::min(space.total / 20, kGiB);
}

void Unmap(const float* cells, std::size_t bytes) {
  ReadOnlyFile::Unmap(reinterpret_cast<const char*>(cells) - kHeadBytes, bytes);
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
  try {
    folder_ = std::make_unique<PrivateFolder>(*folder);
  } catch (const FileError& e) {
    refusal_ = "the cache folder " + *folder + " is not used: " + e.what() +
               "; frames are read from their files";
    return;
  }
  cap_ = capBytes;
  if (cap_ == 0) {
    const std::optional<PrivateFolder::Space> space = folder_->SpaceOf();
    cap_ = space ? std::clamp<uint64_t>(space->total / 4, kGiB, 64 * kGiB) : 4 * kGiB;
  }
}

GridCache::~GridCache() = default;

// A copy opened for reading, closed with it: none when it is missing, not
// the user's own, or not a whole head made for the key.
class GridCache::OpenCopy {
 public:
  OpenCopy(const GridCache& cache, const CacheKey& key) {
    if (!cache.folder_) return;
    name_ = NameOf(key);
    try {
      file_ = cache.folder_->Open(name_);
      head_ = ReadHead(*file_, KeyText(key), page_);
    } catch (const FileError&) {
      head_.reset();  // missing, or unreadable: no copy
    }
  }
  OpenCopy(const OpenCopy&) = delete;
  OpenCopy& operator=(const OpenCopy&) = delete;

  explicit operator bool() const { return head_.has_value(); }
  const Head& head() const { return *head_; }
  const char* page() const { return page_; }
  const ReadOnlyFile& file() const { return *file_; }
  const std::string& name() const { return name_; }
  std::size_t CellBytes() const { return CellBytesOf(head_->cols, head_->rows); }

 private:
  std::string name_;
  std::unique_ptr<ReadOnlyFile> file_;
  std::optional<Head> head_;
  char page_[kHeadBytes];
};

bool GridCache::CellsHold(const OpenCopy& copy, const char* cells) const {
  const FileIdentity& id = copy.file().Identity();
  {
    std::lock_guard lock(verifying_);
    if (verified_.contains(id)) return true;
  }
  uint64_t crc = 0;
  if (cells) {
    crc = Crc(cells, copy.CellBytes());
  } else {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<char> piece(std::min(kPiece, copy.CellBytes()));
    for (std::size_t done = 0; done < copy.CellBytes();) {
      const std::size_t n = std::min(kPiece, copy.CellBytes() - done);
      if (copy.file().ReadAt(kHeadBytes + done, piece.data(), n) != n) return false;
      crc = Crc(piece.data(), n, crc);
      done += n;
    }
  }
  if (crc != copy.head().cellsCrc) return false;
  std::lock_guard lock(verifying_);
  verified_.insert(id);
  return true;
}

void GridCache::Drop(const OpenCopy& copy) const {
  folder_->Remove(copy.name());
}

std::optional<CachedFacts> GridCache::Find(const CacheKey& key) const {
  const OpenCopy copy(*this, key);
  if (!copy) return std::nullopt;
  folder_->Touch(copy.name());  // now used: the last to go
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
  // The head again as mapped: the copy cannot change while it is.
  if (std::memcmp(base, copy.page(), kHeadBytes) != 0 || !CellsHold(copy, base + kHeadBytes)) {
    ReadOnlyFile::Unmap(base, bytes);
    Drop(copy);
    return std::nullopt;
  }
  const auto* cells = reinterpret_cast<const float*>(base + kHeadBytes);
  return Grid::Lent(copy.head().cols, copy.head().rows, cells, Grid::Release{&Unmap, bytes});
}

bool GridCache::ReadCells(const CacheKey& key, std::size_t first, std::size_t count,
                          float* out) const {
  const OpenCopy copy(*this, key);
  if (!copy || first + count > copy.CellBytes() / sizeof(float)) return false;
  const std::size_t bytes = count * sizeof(float);
  try {
    if (!CellsHold(copy, nullptr)) {
      Drop(copy);
      return false;
    }
    return copy.file().ReadAt(kHeadBytes + first * sizeof(float), reinterpret_cast<char*>(out),
                              bytes) == bytes;
  } catch (const FileError&) {
    return false;
  }
}

bool GridCache::RoomFor(uint64_t bytes) {
  std::optional<PrivateFolder::Space> space = folder_->SpaceOf();
  if (!space) return true;  // cannot be told: a full disk stops the writes
  const uint64_t wanted = Reserve(*space) + bytes;
  if (space->free >= wanted) return true;
  Trim(wanted - space->free);
  space = folder_->SpaceOf();
  return space && space->free >= wanted;
}

bool GridCache::Put(const CacheKey& key, const CachedFacts& facts, const Grid& grid) {
  if (!folder_ || !writable_.load(std::memory_order_relaxed)) return false;
  const std::string keyText = KeyText(key);
  if (sizeof(Head) + keyText.size() > kHeadBytes) return false;
  const std::size_t cellBytes = CellBytesOf(grid.Cols(), grid.Rows());
  if (!RoomFor(kHeadBytes + cellBytes)) return false;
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
  head.cellsCrc = Crc(reinterpret_cast<const char*>(grid.Data()), cellBytes);
  std::memcpy(page, &head, sizeof head);
  std::memcpy(page + sizeof head, keyText.data(), keyText.size());
  head.headCrc = HeadCrc(page);
  std::memcpy(page + offsetof(Head, headCrc), &head.headCrc, sizeof head.headCrc);

  const std::string final = NameOf(key);
  static std::atomic<uint64_t> serial{0};
  const std::string part = final + "." + std::to_string(ProcessId()) + "-" +
                           std::to_string(serial.fetch_add(1)) + kPartSuffix;
  NewFile file;
  if (const int error = folder_->Create(part, file); error != 0) {
    if (StopsWriting(error)) writable_ = false;
    return false;
  }
  int error = file.Write(page, kHeadBytes);
  if (error == 0) error = file.Write(reinterpret_cast<const char*>(grid.Data()), cellBytes);
  if (const int closing = file.Close(); error == 0) error = closing;
  if (error == 0) error = folder_->Rename(part, final);
  if (error != 0) {
    folder_->Remove(part);
    if (StopsWriting(error)) writable_ = false;
    return false;
  }
  const uint64_t written = written_.fetch_add(kHeadBytes + cellBytes) + kHeadBytes + cellBytes;
  if (!counted_.load() || held_.load() + written > cap_) Trim();
  return true;
}

void GridCache::Trim(uint64_t wanted) {
  if (!folder_) return;
  std::lock_guard lock(trimming_);
  std::vector<PrivateFolder::Entry> copies;
  const int64_t nowNs = FileClockNowNs();
  for (PrivateFolder::Entry& e : folder_->Files()) {
    if (IsPartName(e.name)) {
      if (nowNs - e.modifiedNs > kStalePartNs) folder_->Remove(e.name);
    } else if (IsCopyName(e.name)) {
      copies.push_back(std::move(e));
    }
  }
  std::sort(copies.begin(), copies.end(),
            [](const auto& a, const auto& b) { return a.modifiedNs < b.modifiedNs; });
  uint64_t total = 0;
  for (const PrivateFolder::Entry& e : copies) total += e.bytes;
  uint64_t freed = 0;
  for (const PrivateFolder::Entry& e : copies) {
    if (total <= cap_ && freed >= wanted) break;
    if (folder_->Remove(e.name)) {
      total -= e.bytes;
      freed += e.bytes;
    }
  }
  held_ = total;
  written_ = 0;
  counted_ = true;
}

}  // namespace qm
