#include "core/asc/ascii_grid_source.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <vector>

#include "core/asc/grid_read_tuning.h"
#include "core/asc/grid_reader.h"
#include "core/asc/gzip_input.h"
#include "core/asc/other_formats.h"
#include "core/platform/platform.h"
#include "core/text/ascii_case.h"
#include "core/text/crs_form.h"

namespace qm {

GridHeader AsciiGridSource::ReadHeader(const std::string& path) const {
  return ReadGridHeader(path);
}

GridFile AsciiGridSource::Read(const std::string& path, const ReadOptions& options) const {
  return ReadGrid(path, options);
}

uint64_t AsciiGridSource::InputBytes(const std::string& path) const {
  return GridFileSize(path);
}

PreparedFrame AsciiGridSource::Prepare(const FrameRef& frame) const {
  return PrepareGrid(frame);
}

GridFile AsciiGridSource::ReadPrepared(const PreparedFrame& frame,
                                       const ReadOptions& options) const {
  return ReadPreparedGrid(frame, options);
}

namespace {

// A coordinate system takes a few KiB; anything far bigger is not one.
constexpr uint64_t kPrjBytesAtMost = 64 << 10;

// The text of a .prj, trimmed; only a regular file is opened, so a named
// pipe or a device cannot hold the load up or fill memory.
std::string ReadPrj(const std::filesystem::path& prj) {
  const std::string name = DisplayName(prj.string());
  try {
    const ReadOnlyFile file(prj.string());
    if (file.Size() > kPrjBytesAtMost)
      throw GridError(name + ": not a coordinate system: it is larger than 64 KiB");
    std::string text(static_cast<std::size_t>(file.Size()), '\0');
    text.resize(file.ReadAt(0, text.data(), text.size()));
    // Writers put blank lines before and after it; blanks alone name no system.
    const std::size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return "";
    text = text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1);
    if (CrsFormOf(text) == CrsForm::Unknown)
      throw GridError(name + ": not a coordinate system: neither WKT nor a PROJ string");
    return text;
  } catch (const FileError& e) {
    throw GridError(name + ": cannot read the coordinate system: " + e.what());
  }
}

}  // namespace

std::string AsciiGridSource::CrsWkt(const std::string& path) const {
  std::filesystem::path base(path);
  if (AsciiLower(base.extension().string()) == ".gz") base.replace_extension();
  // Files copied from old Windows tools have their names in capitals.
  std::vector<std::filesystem::path> prjs;
  for (const char* prj : {".prj", ".PRJ"}) {
    prjs.push_back(std::filesystem::path(base).replace_extension(prj));
    prjs.push_back(base.string() + prj);
  }
  for (const std::filesystem::path& prj : prjs) {
    std::error_code ec;
    if (!std::filesystem::exists(prj, ec)) continue;
    std::string text = ReadPrj(prj);
    if (!text.empty()) return text;
  }
  return "";
}

namespace {

// gzip's mark, or the first word of an Esri ASCII header.
bool TextGridStart(std::string_view bytes) {
  if (IsGzip(bytes)) return true;
  std::size_t at = 0;
  while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  std::size_t end = at;
  while (end < bytes.size() &&
         (std::isalpha(static_cast<unsigned char>(bytes[end])) || bytes[end] == '_'))
    ++end;
  static constexpr std::array<std::string_view, 10> kWords = {
      "ncols",     "nrows",    "xllcorner", "yllcorner", "xllcenter",
      "yllcenter", "cellsize", "dx",        "dy",        "nodata_value"};
  const std::string word = AsciiLower(bytes.substr(at, end - at));
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// Names that only text grids have; a .max or .dem may also be a raster of
// another kind, so their first bytes decide.
const FileFormat kTextNames{"", {"*.asc", "*.txt", "*.wd", "*.gz"}};

}  // namespace

bool AsciiGridSource::Identify(const std::string& path, std::string_view start) const {
  if (IsGrassAscii(start)) return false;
  return NameMatches(path, kTextNames) || TextGridStart(start);
}

std::vector<FileFormat> AsciiGridSource::Formats() const {
  return {FileFormat{"Esri ASCII grids", {"*.asc", "*.txt", "*.wd", "*.max", "*.dem"}},
          FileFormat{"Gzip'd grids", {"*.gz"}}};
}

std::string AsciiGridSource::Unfinished(const std::string& path) const {
  try {
    const ReadOnlyFile file(path);
    char mark[2] = {};
    if (file.ReadAt(0, mark, sizeof mark) == 2 && IsGzip({mark, sizeof mark}))
      return "";  // a cut stream does not inflate
    char last = '\0';
    if (file.Size() == 0 || file.ReadAt(file.Size() - 1, &last, 1) != 1 ||
        (last != '\n' && last != '\r'))
      return "does not end with a line end yet";
    return "";
  } catch (const FileError& e) {
    return std::string("cannot be read: ") + e.what();
  }
}

uint64_t AsciiGridSource::HeldWhileReading(uint64_t inputBytes, std::size_t threads) const {
  // One block at a time on one thread; a pool holds a chunk per thread.
  const ReadTuning tuning;
  const uint64_t window = std::max<uint64_t>(
      tuning.blockBytes, uint64_t{std::max<std::size_t>(threads, 1)} * tuning.chunkBytes);
  return std::min(inputBytes, window);
}

uint64_t AsciiGridSource::HeldWhileReadingPrepared(const PreparedFrame& frame,
                                                   std::size_t threads) const {
  // A compressed text is not a plain file: it is read on one thread as it
  // inflates, and only its window is held, however long the text.
  if (!frame.identity) return std::min(frame.inputBytes, GzipBytesHeld() + ReadTuning{}.blockBytes);
  return HeldWhileReading(frame.inputBytes, threads);
}

}  // namespace qm
