// What the status bar says about a clip being written from the frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// "Writing flood.mp4"
std::string ClipWritingText(std::string_view name);
// "Wrote flood.mp4, 12.3 MB"
std::string ClipWrittenText(std::string_view name, uint64_t bytes);
// "flood.mp4 was not written: <why>"; the reason without its full stop.
std::string ClipFailedText(std::string_view name, std::string_view why);
// "Export cancelled: flood.mp4 was not written"
std::string ClipCancelledText(std::string_view name);

}  // namespace qm
