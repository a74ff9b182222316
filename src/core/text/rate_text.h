// Parsing the playback rate typed by the user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Optional spaces, optional sign, digits, optional decimal separator and
// digits, optional exponent, optional spaces, and nothing else. Values outside
// the 32-bit float range are refused. Returns none when refused.
std::optional<float> ParseRate(std::string_view text, std::string_view decimalSeparator);

// "'%s' is not a valid floating point value"
std::string InvalidRateMessage(std::string_view text);

// Whether Play can use a rate: any number but 0 (a negative one plays the
// frames back to back).
bool UsableRate(const std::optional<float>& rate);
// What the status bar says at once of a typed rate Play cannot use, and the
// rate that stays in use: "Frames/s: '0' cannot be played (it never moves
// on); Play stays at 10".
std::string UnusableRateText(std::string_view typed, const std::optional<float>& rate, float kept);
// The rate as the box shows it: "10", "0.5", "2.5".
std::string RateText(float rate);

// What the status bar says while playback passes over a frame that is not in
// memory yet (frames from 0, counted from 1 in the text): "Playback: frame 12
// is still being read from the disk; frame 11 stays on view".
std::string FrameNotInMemoryText(int32_t frame, int32_t shown);
inline constexpr std::string_view kPlaybackNote = "Playback:";

}  // namespace qm
