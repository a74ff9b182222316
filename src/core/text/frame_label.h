// The label beside the frame slider.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// "Frame 13 of 30 · h-0012.asc" for frame index 12 of 30 read from
// ".../h-0012.asc": the frame counted from 1, and the file's name without its
// folder. Empty when there are no frames.
std::string FrameLabel(int32_t index, int32_t count, std::string_view path);

}  // namespace qm
