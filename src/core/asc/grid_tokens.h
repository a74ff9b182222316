// The token rules of grid files: what separates tokens, which texts are
// numbers, and how a token found is shown in a message.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace qm::tokens {

// The first Ctrl-Z byte ends the input: nothing from it on is read.
inline constexpr char kEndOfInput = '\x1A';

// Longer tokens are refused, header words and cell values alike. No number
// needs so many characters, and a file of NULs or junk without separators is
// then never held whole in memory.
inline constexpr std::size_t kLongestToken = 1 << 20;

// Space, tab, LF, VT, FF and CR separate tokens.
inline constexpr std::array<bool, 256> kSpace = [] {
  std::array<bool, 256> t{};
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

inline bool IsSpace(char c) {
  return kSpace[static_cast<unsigned char>(c)];
}
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// For a decimal number [first, last) that from_chars found out of range: true
// when its magnitude is at least 1 (so it overflowed) rather than below 1.
bool MagnitudeAtLeastOne(const char* first, const char* last);

// Reads nan, inf or infinity in any case at `p`; returns the end of the word,
// or null when none starts there.
const char* ParseNonFinite(const char* p, const char* end, bool negative, float& out);
const char* ParseNonFinite(const char* p, const char* end, bool negative, double& out);

// Plain decimals short enough to be exact in a float ("7.463", "-523.25"):
// with the digits as an integer below 2^24 and at most 10 decimals, one
// float division gives the correctly rounded value. Returns null for any
// other text, which then takes the general path.
// With kRoomy, at least kRoomyBytes follow `p`, so no test of `end` is needed.
inline constexpr std::size_t kRoomyBytes = 16;
template <bool kRoomy = false>
inline const char* ParseShortDecimal(const char* p, const char* end, float& out) {
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const auto more = [end](const char* s) { return kRoomy || s < end; };
  uint32_t digits = 0;
  int count = 0;
  int decimals = 0;
  const char* s = p;
  for (; more(s) && IsDigit(*s) && count < 10; ++s, ++count)
    digits = digits * 10 + static_cast<uint32_t>(*s - '0');
  if (more(s) && *s == '.')
    for (++s; more(s) && IsDigit(*s) && count < 10; ++s, ++count, ++decimals)
      digits = digits * 10 + static_cast<uint32_t>(*s - '0');
  if (count == 0 || count >= 10 || digits > (1u << 24)) return nullptr;
  if (more(s) && (IsDigit(*s) || *s == 'e' || *s == 'E')) return nullptr;
  out = static_cast<float>(digits) / kPow10[decimals];
  return s;
}

template <bool kRoomy = false>
inline const char* ParseShortDecimal(const char*, const char*, double&) {
  return nullptr;
}

// Reads a real number at `p`: an optional sign, then decimal digits with an
// optional '.' and exponent, or nan/inf/infinity in any case. Magnitudes
// beyond T's range become infinities, those below it zeros. Returns the end of
// the number (the token may go on after it), or null when no number starts.
template <class T>
inline const char* ParseReal(const char* p, const char* end, T& out) {
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    if (++p == end) return nullptr;
  }
  if (!IsDigit(*p) && *p != '.') return ParseNonFinite(p, end, negative, out);
  T value;
  if (const char* next = ParseShortDecimal(p, end, value)) {
    out = negative ? -value : value;
    return next;
  }
  // p starts with a digit or '.', so from_chars sees no sign, hex or word.
  auto [next, ec] = std::from_chars(p, end, value);
  if (ec == std::errc::invalid_argument) return nullptr;
  if (ec == std::errc::result_out_of_range)
    value = MagnitudeAtLeastOne(p, next) ? std::numeric_limits<T>::infinity() : T(0);
  out = negative ? -value : value;
  return next;
}

// ParseReal of a number that has at least kRoomyBytes after `p`: a short
// decimal is read without tests of the end, anything else as ParseReal does.
inline const char* ParseRealRoomy(const char* p, const char* end, float& out) {
  const bool sign = *p == '-' || *p == '+';
  float value;
  if (const char* next = ParseShortDecimal<true>(p + sign, end, value)) {
    out = *p == '-' ? -value : value;
    return next;
  }
  return ParseReal(p, end, out);
}

// A whole token that must be a real number.
template <class T>
inline bool ParseWholeReal(std::string_view token, T& out) {
  const char* end = token.data() + token.size();
  return !token.empty() && ParseReal(token.data(), end, out) == end;
}

enum class CountStatus { Ok, NotWhole, Negative, TooLarge };
// A whole token that must be a decimal count from 0 to INT32_MAX, with an
// optional sign: 010 is ten.
CountStatus ParseCount(std::string_view token, int32_t& out);

// Case-insensitive comparison with a lower-case ASCII word.
bool EqualsWord(std::string_view token, std::string_view lowerWord);

// How many tokens start in `bytes`. Unless `afterSpace`, its first bytes go
// on with a token from before and do not count. Vectorised: this pass runs
// over every byte of a big file.
uint64_t CountTokens(std::string_view bytes, bool afterSpace = true);

// The token at the start of [p, end): up to the next separator.
std::string_view TokenAt(const char* p, const char* end);

// A token as shown in a message, in quotes: at most a few dozen characters,
// with bytes that are not printable text written as \xNN.
std::string Quote(std::string_view token);

// Counts line ends in pieces of input fed in order. CR LF, LF and a lone CR
// each end one line.
class LineCounter {
 public:
  void Feed(std::string_view bytes);
  uint64_t Line() const { return 1 + ends_; }

 private:
  uint64_t ends_ = 0;
  bool lastWasCr_ = false;
};

}  // namespace qm::tokens
