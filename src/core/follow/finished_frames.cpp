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
                                          const std::string& variable, ThreadPool* pool,
                                          const GridSources& sources) {
  const GridSource& source = sources.For(path);
  // Asked before the read: a file still being written may not parse yet,
  // and an unfinished one says so rather than where its text breaks off.
  if (const std::string why = source.Unfinished(path); !why.empty())
    throw GridError(source.Name(path) + ": " + why);
  std::vector<FrameGrid> frames;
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
