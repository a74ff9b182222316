#include "core/follow/finished_frames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/asc/grid_reader.h"
#include "core/platform/platform.h"
#include "core/raster/no_data.h"
#include "core/sources/file_sources.h"

namespace qm {

namespace fs = std::filesystem;

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
  }
  return names;
}

namespace {

std::string ReadBytes(const std::string& path) {
  try {
    const ReadOnlyFile file(path);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
  } catch (const FileError& e) {
    throw GridError(DisplayName(path) + ": cannot be read: " + e.what());
  }
}

bool EndsWithLineEnd(const std::string& bytes) {
  return !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
}

}  // namespace

GridFile ReadFinishedGrid(const std::string& path, const std::optional<FileIdentity>& expected,
                          ThreadPool* pool) {
  const std::string name = DisplayName(path);
  std::string bytes = ReadBytes(path);
  if (IdentityOf(path) != expected || bytes.size() != expected->size)
    throw GridError(name + ": changed while it was read");
  if (!EndsWithLineEnd(bytes)) throw GridError(name + ": does not end with a line end yet");
  return ReadGridBuffer(name, bytes, ReadOptions{pool, nullptr, nullptr});
}

// No cell holds data: a step whose place a writer has made (the time axis
// grows first) but whose values it has not written yet.
bool Unwritten(const GridFile& file) {
  const std::optional<float> noData = NoDataCell(file.header);
  const float* cells = file.grid.Data();
  return std::none_of(cells, cells + file.grid.CellCount(),
                      [&](float v) { return HasData(v, noData); });
}

std::vector<FrameGrid> ReadFinishedFrames(const std::string& path,
                                          const std::optional<FileIdentity>& expected,
                                          const std::string& variable, ThreadPool* pool) {
  const GridSources& sources = FileSources();
  const GridSource& source = sources.For(path);
  std::vector<FrameGrid> frames;
  if (source.IsPlainText(path)) {
    // Read before the frame is made: GCC 12 destroys the parts of an
    // aggregate made so far twice when a later part throws.
    GridFile file = ReadFinishedGrid(path, expected, pool);
    FrameGrid& frame = frames.emplace_back();
    frame.path = path;
    frame.file = std::move(file);
    return frames;
  }
  const FilesKeptOpen open(sources);
  for (FrameRef& f : source.FramesIn(path, variable)) {
    GridFile file = source.ReadFrame(path, f.key, ReadOptions{pool, nullptr, nullptr});
    frames.push_back(FrameGrid{std::move(f), std::move(file)});
  }
  if (IdentityOf(path) != expected)
    throw GridError(source.Name(path) + ": changed while it was read");
  // The last steps of a file of many, not yet written, join once they are.
  while (!frames.empty() && !frames.back().label.empty() && Unwritten(frames.back().file))
    frames.pop_back();
  if (frames.empty()) throw GridError(source.Name(path) + ": no step is written yet");
  return frames;
}

}  // namespace qm
