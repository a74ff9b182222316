#include "core/sequence/frame_times.h"

#include "core/sequence/name_pattern.h"

namespace qm {

TimeAxis TimesOf(std::span<const FrameRef> frames, const TimeSettings& settings) {
  std::vector<std::string> paths;
  for (const FrameRef& f : frames)
    if (paths.empty() || paths.back() != f.path) paths.push_back(f.path);
  const std::optional<NamePattern> pattern =
      settings.unitSeconds || settings.stepSeconds ? NamePattern::FromPaths(paths) : std::nullopt;
  std::vector<FrameTimeSource> sources;
  sources.reserve(frames.size());
  for (const FrameRef& f : frames)
    sources.push_back({f.time, pattern ? pattern->StepOf(NameOf(f.path)) : std::nullopt});
  return BuildTimeAxis(sources, settings);
}

}  // namespace qm
