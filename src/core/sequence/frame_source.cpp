#include "core/sequence/frame_source.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string_view>

#include "core/asc/grid_reader.h"
#include "core/gdal/gdal_layout.h"
#include "core/gdal/gdal_reader.h"

namespace qm {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool TextGridName(const std::string& path) {
  const std::string name = Lower(DisplayName(path));
  static constexpr std::array<std::string_view, 4> kEnds = {".asc", ".txt", ".wd", ".gz"};
  return std::any_of(kEnds.begin(), kEnds.end(),
                     [&](std::string_view e) { return EndsWith(name, e); });
}

// The first bytes: gzip's mark, or the first word of an Esri ASCII header.
bool TextGridStart(const std::string& path, bool& opened) {
  std::ifstream in(path, std::ios::binary);
  opened = static_cast<bool>(in);
  char head[64] = {};
  in.read(head, sizeof head);
  const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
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
  const std::string word = Lower(bytes.substr(at, end - at));
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

}  // namespace

bool OwnReaderTakes(const std::string& path) {
  if (TextGridName(path)) return true;
  bool opened = false;
  const bool text = TextGridStart(path, opened);
  return text || !opened;
}

std::vector<FrameRef> FramesOf(const std::string& path, const std::string& variable) {
  if (OwnReaderTakes(path)) return {FrameRef{path, "", 0, 0, "", "", {}}};
  const GdalLayout layout = ReadGdalLayout(path, variable);
  std::vector<FrameRef> frames;
  frames.reserve(layout.labels.size());
  for (std::size_t i = 0; i < layout.labels.size(); ++i)
    frames.push_back(FrameRef{path, layout.source, static_cast<int32_t>(i + 1),
                              static_cast<int32_t>(i), layout.labels[i], layout.crsWkt,
                              layout.header});
  return frames;
}

FrameRef TerrainSource(const std::string& path) {
  std::vector<FrameRef> frames = FramesOf(path, "");
  if (frames.size() != 1)
    throw GridError(DisplayName(path) + " holds " + std::to_string(frames.size()) +
                    " grids; a terrain is one grid");
  return std::move(frames.front());
}

std::vector<std::string> VariablesOf(const std::string& path) {
  if (OwnReaderTakes(path)) return {};
  return GdalVariables(path);
}

GridHeader ReadFrameHeader(const FrameRef& frame) {
  if (frame.source.empty()) return ReadGridHeader(frame.path);
  return frame.header;
}

uint64_t FrameInputBytes(const FrameRef& frame, const GridHeader& header) {
  if (frame.source.empty()) return GridFileSize(frame.path);
  return static_cast<uint64_t>(header.Cols) * static_cast<uint64_t>(header.Rows) * sizeof(float);
}

GridFile ReadFrameGrid(const FrameRef& frame, const ReadOptions& options) {
  if (frame.source.empty()) return ReadGrid(frame.path, options);
  return ReadGdalFrame(frame.source, DisplayName(frame.path), frame.band, options);
}

std::string FrameName(const FrameRef& frame) {
  const std::string name = DisplayName(frame.path);
  return frame.label.empty() ? name : name + " (" + frame.label + ")";
}

}  // namespace qm
