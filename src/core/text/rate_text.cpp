#include "core/text/rate_text.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

namespace qm {
namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  bool Take(std::string_view token) {
    if (token.empty() || text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  bool TakeAny(std::string_view chars) {
    if (AtEnd() || chars.find(text_[pos_]) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }
  // Appends the run of decimal digits; returns how many there were.
  std::size_t TakeDigits(std::string& out) {
    const std::size_t start = pos_;
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) out += text_[pos_++];
    return pos_ - start;
  }
  void SkipSpaces() {
    while (Take(" ")) {
    }
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The accepted form rewritten with "." as separator, or none.
std::optional<std::string> Normalise(std::string_view text, std::string_view separator) {
  Cursor in(text);
  std::string out;
  in.SkipSpaces();
  if (in.Take("-")) {
    out += '-';
  } else {
    in.Take("+");
  }
  std::string fraction;
  const std::size_t whole = in.TakeDigits(out);
  const bool hasSeparator = in.Take(separator);
  if (hasSeparator) in.TakeDigits(fraction);
  if (whole == 0 && fraction.empty() && !hasSeparator) return std::nullopt;
  // A lone separator reads as zero.
  if (whole == 0) out += '0';
  if (!fraction.empty()) out += '.' + fraction;
  if (in.TakeAny("eE")) {
    std::string exponent = "e";
    if (in.Take("-")) {
      exponent += '-';
    } else {
      in.Take("+");
    }
    if (in.TakeDigits(exponent) > 0) out += exponent;
  }
  in.SkipSpaces();
  if (!in.AtEnd()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<float> ParseRate(std::string_view text, std::string_view decimalSeparator) {
  const std::optional<std::string> number = Normalise(text, decimalSeparator);
  if (!number) return std::nullopt;
  double value = 0.0;
  const char* end = number->data() + number->size();
  const auto [ptr, ec] = std::from_chars(number->data(), end, value);
  // Out of range is a magnitude too large or a nonzero one too small.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  const double magnitude = std::fabs(value);
  // Too large for a float, or so small that its period overflows.
  if (magnitude > FLT_MAX || (magnitude != 0.0 && magnitude < FLT_MIN)) return std::nullopt;
  return static_cast<float>(value);
}

std::string InvalidRateMessage(std::string_view text) {
  // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string.
  std::string message = "'";
  message.append(text);
  message += "' is not a valid floating point value";
  return message;
}

bool UsableRate(const std::optional<float>& rate) {
  return rate && *rate != 0.0f;
}

std::string UnusableRateText(std::string_view typed, const std::optional<float>& rate, float kept) {
  std::string text = "Frames/s: ";
  if (rate) {
    text += "'";
    text.append(typed);
    text += "' cannot be played (it never moves on)";
  } else {
    text += InvalidRateMessage(typed);
  }
  return text + "; Play stays at " + RateText(kept);
}

std::string RateText(float rate) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rate);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string FrameNotInMemoryText(int32_t frame, int32_t shown) {
  // Appended piece by piece: GCC 12 takes a chain of + for an overflow.
  std::string text(kPlaybackNote);
  text.append(" frame ").append(std::to_string(frame + 1));
  text.append(" is still being read from the disk; frame ").append(std::to_string(shown + 1));
  text.append(" stays on view");
  return text;
}

}  // namespace qm
