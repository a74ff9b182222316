#include "core/sources/file_sources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "core/asc/ascii_grid_source.h"
#include "core/asc/other_formats.h"
#include "core/meshfiles/mesh_grid_source.h"
#include "core/meshfiles/sms_format.h"
#include "core/platform/platform.h"
#include "core/sources/gdal_on_demand.h"
#include "core/text/ascii_case.h"

namespace qm {

namespace {

bool TextGridName(const std::string& path) {
  static constexpr std::array<std::string_view, 4> kEnds = {".asc", ".txt", ".wd", ".gz"};
  const std::string name = AsciiLower(DisplayName(path));
  return std::any_of(kEnds.begin(), kEnds.end(), [&](std::string_view end) {
    return name.size() >= end.size() &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
  });
}

// The first bytes of a file; none when it cannot be read as one (a pipe or
// a device too: never waited on).
std::optional<std::string> FileStart(const std::string& path) {
  char head[256] = {};
  try {
    return std::string(head, ReadOnlyFile(path).ReadAt(0, head, sizeof head));
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// gzip's mark, or the first word of an Esri ASCII header.
bool TextGridStart(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
      static_cast<unsigned char>(bytes[1]) == 0x8b)
    return true;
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

std::vector<std::unique_ptr<MeshFormat>> TextMeshFormats() {
  std::vector<std::unique_ptr<MeshFormat>> formats;
  formats.push_back(std::make_unique<SmsFormat>());
  return formats;
}

// Our reader for text grids (it is many times faster than GDAL's), GDAL for
// every other raster.
class ByPath : public GridSources {
 public:
  const GridSource& For(const std::string& path) const override {
    // A file that cannot be read goes to our reader, so that it says why; a
    // GRASS ASCII raster to GDAL, whatever its name.
    const std::optional<std::string> start = FileStart(path);
    if (!start) return ascii_;
    if (textMeshes_.FormatFor(path, *start) != nullptr) return textMeshes_;
    if (NetCdfStart(*start))
      if (const GridSource* meshes = ModuleMeshSource(path, *start)) return *meshes;
    if (IsGrassAscii(*start)) return gdal_;
    if (TextGridName(path) || TextGridStart(*start)) return ascii_;
    return gdal_;
  }
  void KeepFilesOpen(bool keep) const override {
    ascii_.KeepFilesOpen(keep);
    gdal_.KeepFilesOpen(keep);
  }
  std::vector<std::string> TakeNotes() const override {
    std::vector<std::string> notes = ascii_.TakeNotes();
    for (std::string& note : gdal_.TakeNotes()) notes.push_back(std::move(note));
    return notes;
  }

 private:
  AsciiGridSource ascii_;
  MeshGridSource textMeshes_{TextMeshFormats()};
  GdalOnDemand gdal_;
};

}  // namespace

const GridSources& FileSources() {
  static const ByPath sources;
  return sources;
}

}  // namespace qm
