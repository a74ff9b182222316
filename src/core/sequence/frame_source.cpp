#include "core/sequence/frame_source.h"

#include <algorithm>

#include "core/sequence/load_command.h"

namespace qm {

std::vector<FrameRef> FramesOfFiles(const std::vector<std::string>& paths,
                                    const std::string& variable, const GridSources& sources) {
  std::vector<FrameRef> frames;
  frames.reserve(paths.size());
  for (const std::string& path : paths) {
    const GridSource& source = sources.For(path);
    try {
      for (FrameRef& f : source.FramesIn(path, variable)) frames.push_back(std::move(f));
    } catch (...) {
      RethrowAsLoadError(source.Name(path));
    }
  }
  return frames;
}

std::vector<FrameRef> FramesNow(std::span<const FrameRef> frames, const GridSources& sources) {
  std::vector<FrameRef> now;
  now.reserve(frames.size());
  for (std::size_t first = 0; first < frames.size();) {
    std::size_t end = first + 1;
    while (end < frames.size() && frames[end].path == frames[first].path) ++end;
    for (FrameRef& f : FramesOfFiles({frames[first].path}, frames[first].key.variable, sources))
      now.push_back(std::move(f));
    first = end;
  }
  return now;
}

std::optional<VariableQuestion> VariableToChoose(const std::vector<std::string>& paths,
                                                 const std::string& current,
                                                 const GridSources& sources) {
  for (const std::string& path : paths) {
    const GridSource& source = sources.For(path);
    std::vector<std::string> variables;
    try {
      variables = source.Variables(path);
    } catch (...) {
      continue;  // the load says what is wrong with the file
    }
    if (variables.size() < 2) continue;
    if (std::find(variables.begin(), variables.end(), current) != variables.end()) return {};
    return VariableQuestion{source.Name(path), std::move(variables)};
  }
  return {};
}

std::vector<std::string> PathsOf(std::span<const FrameRef> frames) {
  std::vector<std::string> paths;
  paths.reserve(frames.size());
  for (const FrameRef& f : frames) paths.push_back(f.path);
  return paths;
}

std::string FrameName(const FrameRef& frame, const GridSources& sources,
                      std::span<const std::string> all) {
  const std::string own = sources.For(frame.path).Name(frame.path);
  const std::string name = all.empty() ? own : DistinctName(own, frame.path, all);
  return frame.label.empty() ? name : name + " (" + frame.label + ")";
}

}  // namespace qm
