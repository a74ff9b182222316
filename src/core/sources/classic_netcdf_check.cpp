#include "core/sources/classic_netcdf_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "core/raster/grid_file.h"

namespace qm {
namespace {

struct Forged {
  std::string what;
};

// The header read front to back; nothing is read or allocated beyond what
// the file holds.
class HeaderReader {
 public:
  HeaderReader(const ReadOnlyFile& file, int version) : file_(file), version_(version) {}

  uint64_t FileSize() const { return file_.Size(); }
  uint64_t Left() const { return FileSize() - pos_; }
  // A count or length: 8 bytes in CDF-5, else 4.
  uint64_t Count() { return version_ == 5 ? Big(8) : Big(4); }
  uint64_t Offset() { return version_ == 1 ? Big(4) : Big(8); }
  uint32_t Word() { return static_cast<uint32_t>(Big(4)); }
  void Skip(uint64_t n) {
    Need(n);
    pos_ += n;
  }
  // Padded to four bytes, as every name and value list is.
  void SkipPadded(uint64_t n) {
    Skip(n);
    pos_ += std::min<uint64_t>((4 - n % 4) % 4, Left());
  }
  void Need(uint64_t n) const {
    if (n > Left()) throw Forged{"its header runs past the end of the file"};
  }
  // At most as many entries of at least `bytes` each as the file has room for.
  uint64_t Entries(uint64_t bytes) {
    const uint64_t n = Count();
    if (n > Left() / bytes) throw Forged{"its header lists more entries than the file holds"};
    return n;
  }

 private:
  uint64_t Big(int n) {
    Need(static_cast<uint64_t>(n));
    if (pos_ < from_ || pos_ + static_cast<uint64_t>(n) > from_ + buffer_.size()) {
      // The header is read in pieces, each at most what the file still has.
      from_ = pos_;
      buffer_.resize(static_cast<std::size_t>(std::min<uint64_t>(kPiece, Left())));
      buffer_.resize(file_.ReadAt(from_, buffer_.data(), buffer_.size()));
      if (buffer_.size() < static_cast<std::size_t>(n))
        throw Forged{"its header runs past the end of the file"};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data() + (pos_ - from_));
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | bytes[i];
    pos_ += static_cast<uint64_t>(n);
    return v;
  }

  static constexpr uint64_t kPiece = 64 * 1024;
  const ReadOnlyFile& file_;
  int version_;
  uint64_t pos_ = 4;
  uint64_t from_ = 0;
  std::string buffer_;
};

constexpr uint32_t kDimensionTag = 0x0A;
constexpr uint32_t kVariableTag = 0x0B;
constexpr uint32_t kAttributeTag = 0x0C;

uint64_t TypeBytes(uint32_t type, int version) {
  static constexpr uint64_t kBytes[] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
  const uint32_t last = version == 5 ? 11 : 6;
  if (type == 0 || type > last) throw Forged{"its header names a type of value there is not"};
  return kBytes[type];
}

// The list's count, or 0 where it is absent.
uint64_t ListOf(HeaderReader& in, uint32_t tag, uint64_t entryBytes) {
  const uint32_t found = in.Word();
  if (found == 0) {
    if (in.Count() != 0) throw Forged{"its header has a damaged list"};
    return 0;
  }
  if (found != tag) throw Forged{"its header has a damaged list"};
  return in.Entries(entryBytes);
}

void SkipName(HeaderReader& in) {
  in.SkipPadded(in.Count());
}

void SkipAttributes(HeaderReader& in, int version) {
  const uint64_t n = ListOf(in, kAttributeTag, 12);
  for (uint64_t i = 0; i < n; ++i) {
    SkipName(in);
    const uint64_t bytes = TypeBytes(in.Word(), version);
    const uint64_t values = in.Count();
    if (values > in.Left() / bytes) throw Forged{"an attribute holds more values than the file"};
    in.SkipPadded(values * bytes);
  }
}

// a * b, or none where it passes `limit`.
bool Times(uint64_t& a, uint64_t b, uint64_t limit) {
  if (b != 0 && a > limit / b) return false;
  a *= b;
  return true;
}

std::string Bytes(uint64_t n) {
  return std::to_string(n) + " bytes";
}

void CheckHeader(const ReadOnlyFile& file, int version) {
  HeaderReader in(file, version);
  const uint64_t records = in.Count();
  const bool streaming =
      records == (version == 5 ? std::numeric_limits<uint64_t>::max() : uint64_t{0xFFFFFFFF});
  std::vector<uint64_t> lengths(ListOf(in, kDimensionTag, 8));
  for (uint64_t& length : lengths) {
    SkipName(in);
    length = in.Count();
  }
  SkipAttributes(in, version);
  const uint64_t size = in.FileSize();
  uint64_t recordBytes = 0;
  uint64_t recordsBegin = size;
  const uint64_t variables = ListOf(in, kVariableTag, 16);
  for (uint64_t v = 0; v < variables; ++v) {
    SkipName(in);
    const uint64_t dims = in.Entries(version == 5 ? 8 : 4);
    uint64_t bytes = 1;
    bool record = false;
    for (uint64_t d = 0; d < dims; ++d) {
      const uint64_t id = in.Count();
      if (id >= lengths.size()) throw Forged{"a variable names a dimension there is not"};
      if (d == 0 && lengths[id] == 0) {
        record = true;
        continue;
      }
      if (!Times(bytes, lengths[id], size)) bytes = size + 1;
    }
    SkipAttributes(in, version);
    if (!Times(bytes, TypeBytes(in.Word(), version), size)) bytes = size + 1;
    in.Count();  // the size as the header gives it: worked out here instead
    const uint64_t begin = in.Offset();
    if (record) {
      recordBytes = std::min(recordBytes + bytes, size + 1);
      recordsBegin = std::min(recordsBegin, begin);
    } else if (begin > size || bytes > size - begin) {
      throw Forged{"a variable's data run past the end of the file, which has " + Bytes(size) +
                   " (cut short, or still being written)"};
    }
  }
  uint64_t recordsEnd = records;
  if (!streaming && records > 0 &&
      (!Times(recordsEnd, recordBytes, size) || recordsBegin > size ||
       recordsEnd > size - recordsBegin))
    throw Forged{"its " + std::to_string(records) + " time steps run past the end of the file, " +
                 "which has " + Bytes(size) + " (cut short, or still being written)"};
}

}  // namespace

namespace {

// Files that passed, as long as they stay the same: every call into GDAL
// checks its file first, and a look costs an open.
class Passed {
 public:
  bool Has(const std::string& path, const FileIdentity& file) {
    std::lock_guard lock(mutex_);
    const auto it = passed_.find(path);
    return it != passed_.end() && it->second == file;
  }
  void Add(const std::string& path, const FileIdentity& file) {
    std::lock_guard lock(mutex_);
    if (passed_.size() >= (1 << 16)) passed_.clear();
    passed_[path] = file;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, FileIdentity> passed_;
};

Passed& ThePassed() {
  static Passed* passed = new Passed;  // used until the last thread ends
  return *passed;
}

void CheckFile(const std::string& path);

}  // namespace

void CheckClassicNetCdf(const std::string& path, std::optional<std::string_view> start) {
  const std::optional<FileIdentity> identity = IdentityOf(path);
  // Only a settled file: one being written may change within its identity.
  const bool remember = identity && IsSettled(*identity);
  if (remember && ThePassed().Has(path, *identity)) return;
  if (!start || start->substr(0, 3) == "CDF") CheckFile(path);
  if (remember) ThePassed().Add(path, *identity);
}

namespace {

void CheckFile(const std::string& path) {
  std::optional<ReadOnlyFile> file;
  char magic[4] = {};
  try {
    file.emplace(path);
    if (file->ReadAt(0, magic, 4) != 4) return;
  } catch (const FileError&) {
    return;
  }
  const int version = magic[3];
  if (magic[0] != 'C' || magic[1] != 'D' || magic[2] != 'F' ||
      (version != 1 && version != 2 && version != 5))
    return;
  try {
    CheckHeader(*file, version);
  } catch (const Forged& f) {
    throw GridError(DisplayName(path) + ": not a NetCDF file that can be read: " + f.what);
  } catch (const FileError& e) {
    throw GridError(DisplayName(path) + ": cannot be read: " + e.what());
  }
}

}  // namespace

}  // namespace qm
