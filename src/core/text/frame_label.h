// The frame label: beside the frame slider, and burnt into a clip's frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

inline constexpr const char* kDefaultFrameLabelFormat = "Frame {index} of {count} \u00b7 {file}";

// "Frame 13 of 30 · h-0012.asc" for frame index 12 of 30 read from
// ".../h-0012.asc": the frame counted from 1, and the file's name without its
// folder. A frame of a file of many adds its place there, `inFile`, as the
// frame list does: "Frame 2 of 6 · flood.nc · 2 h 30 min". A frame's model
// time, `time`, follows unless `inFile` already says it: "Frame 13 of 30 ·
// h-0012.asc · 1 h". Empty when there are no frames.
std::string FrameLabel(int32_t index, int32_t count, std::string_view path,
                       std::string_view inFile = {}, std::string_view time = {});

// `format` with {index} (the frame counted from 1), {count}, {file} (the
// name of `path` without its folder, then " · " and `inFile` when there is
// one) and {time} (`time`, "" without one) put in; any other text is kept as
// it is. The default format adds the time as the label above does. Empty
// when there are no frames.
std::string FrameLabel(std::string_view format, int32_t index, int32_t count, std::string_view path,
                       std::string_view inFile = {}, std::string_view time = {});

}  // namespace qm
