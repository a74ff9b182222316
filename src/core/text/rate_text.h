// Parsing the playback rate typed by the user.
#pragma once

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

}  // namespace qm
