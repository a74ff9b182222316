// The text burnt into a clip's frame: "Frame 13 of 30 · h-0012.asc" by
// default, or the user's own pattern.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

inline constexpr const char* kDefaultFrameLabelFormat = "Frame {index} of {count} \u00B7 {file}";

// `format` with {index} (`index` is counted from 0 and shown from 1), {count}
// and {file} (the file's name without its folder) put in; any other text is
// kept as it is.
std::string FrameLabel(const std::string& format, int32_t index, int32_t count,
                       const std::string& file);

}  // namespace qm
