/*
 * Reads counts and the words for non-finite numbers, counts tokens and lines, and quotes tokens
 * for messages. ParseReal in the header turns here for nan and infinity, and to tell overflow from
 * underflow when from_chars reports a number out of range. CountTokens and LineCounter can take
 * text piece by piece: the caller of CountTokens passes on whether the piece before ended in a
 * separator, while LineCounter itself remembers a trailing CR.
 */
#include "core/asc/grid_tokens.h"

#include <algorithm>
#include <cstdio>

#include "core/platform/platform.h"

namespace qm::tokens {

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether [p, end) starts with `lowerWord`, in any case.
bool StartsWithWord(const char* p, const char* end, std::string_view lowerWord) {
  if (static_cast<std::size_t>(end - p) < lowerWord.size()) return false;
  return EqualsWord(std::string_view(p, lowerWord.size()), lowerWord);
}

template <class T>
const char* NonFinite(const char* p, const char* end, bool negative, T& out) {
  T value;
  const char* next = nullptr;
  // The longer word goes first: tested after "inf", "infinity" would end after three letters and
  // leave "inity" unread.
  if (StartsWithWord(p, end, "infinity")) {
    next = p + 8;
    value = std::numeric_limits<T>::infinity();
  } else if (StartsWithWord(p, end, "inf")) {
    next = p + 3;
    value = std::numeric_limits<T>::infinity();
  } else if (StartsWithWord(p, end, "nan")) {
    next = p + 3;
    value = std::numeric_limits<T>::quiet_NaN();
  } else {
    return nullptr;
  }
  out = negative ? -value : value;
  return next;
}

// The length of the UTF-8 sequence at `p` when it is well formed, else 0.
std::size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
  // Bytes that cannot lead a sequence, 0x80 to 0xC1, give 0. Those above 0xF4 fall into the 3-byte
  // case here and are refused on the next line.
  std::size_t n = *p >= 0xF0 && *p <= 0xF4 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC2 ? 2 : 0;
  if (n == 0 || *p > 0xF4 || static_cast<std::size_t>(end - p) < n) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

bool MagnitudeAtLeastOne(const char* first, const char* last) {
  // The decimal exponent of the first significant digit, plus the exponent.
  bool seenPoint = false;
  bool found = false;
  int64_t intDigits = 0;
  int64_t fracZeros = 0;
  const char* p = first;
  for (; p < last && (IsDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      seenPoint = true;
    } else if (!found && *p != '0') {
      found = true;
    }
    if (IsDigit(*p) && !seenPoint && found) ++intDigits;
    if (IsDigit(*p) && seenPoint && !found) ++fracZeros;
  }
  // 1234e40 has four integer digits, so 3 + 40 = 43 means overflow. 0.001e-50 has two zeros after
  // the point, so -3 - 50 = -53 means underflow.
  const int64_t leading = intDigits > 0 ? intDigits - 1 : -(fracZeros + 1);
  int64_t exponent = 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+')) ++p;
    // The cap keeps a very long exponent from overflowing int64_t; at 10^12 the next step still
    // fits.
    for (; p < last && IsDigit(*p); ++p)
      exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), 1'000'000'000'000);
    if (negative) exponent = -exponent;
  }
  return leading + exponent >= 0;
}

const char* ParseNonFinite(const char* p, const char* end, bool negative, float& out) {
  return NonFinite(p, end, negative, out);
}

const char* ParseNonFinite(const char* p, const char* end, bool negative, double& out) {
  return NonFinite(p, end, negative, out);
}

CountStatus ParseCount(std::string_view token, int32_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    i = 1;
  }
  // An empty token or a lone sign has no digits.
  if (i == token.size()) return CountStatus::NotWhole;
  uint64_t value = 0;
  for (; i < token.size(); ++i) {
    if (!IsDigit(token[i])) return CountStatus::NotWhole;
    // The cap lies above INT32_MAX, so a capped value still ends as TooLarge, and ten times it
    // fits in 64 bits. The loop runs on to the end, so 99999999999x is NotWhole rather than
    // TooLarge.
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(token[i] - '0'), 1ull << 40);
  }
  // -0 passes as zero, and a negative number of any size is Negative, not TooLarge.
  if (negative && value != 0) return CountStatus::Negative;
  if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    return CountStatus::TooLarge;
  out = static_cast<int32_t>(value);
  return CountStatus::Ok;
}

bool EqualsWord(std::string_view token, std::string_view lowerWord) {
  return token.size() == lowerWord.size() &&
         std::equal(token.begin(), token.end(), lowerWord.begin(),
                    [](char a, char b) { return Lower(a) == b; });
}

namespace {

#if QM_HAVE_SSE2
// Without a popcount instruction in the baseline, a few shifts beat a call.
uint64_t Popcount(uint64_t x) {
  // Sums bits in pairs, then in fours, then in bytes; the multiplication adds the eight byte
  // counts into the top byte, which holds the largest sum, 64.
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return (x * 0x0101010101010101u) >> 56;
}

// Bit i set when byte i of the 16 is a separator: ' ' or 9 to 13, as kSpace.
uint64_t SpaceMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // The subtraction wraps, so byte 8 becomes 255 and, compared as unsigned, fails the test for at
  // most 4. A space becomes 23 and fails it too, hence its own comparison.
  const __m128i low = _mm_sub_epi8(v, _mm_set1_epi8(9));  // 9..13 become 0..4
  const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                     _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low));
  return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(space)));
}
#endif

}  // namespace

uint64_t CountTokens(std::string_view bytes, bool afterSpace) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  uint64_t n = 0;
#if QM_HAVE_SSE2
  for (; end - p >= 64; p += 64) {
    const uint64_t mask =
        SpaceMask(p) | SpaceMask(p + 16) << 16 | SpaceMask(p + 32) << 32 | SpaceMask(p + 48) << 48;
    // A token starts at a non-separator whose previous byte is a separator; the shift brings that
    // byte's bit into place, and `afterSpace` fills bit 0. With " 12 3" at the front, mask bits 0
    // and 3 move to 1 and 4, and both are starts.
    n += Popcount(~mask & ((mask << 1) | (afterSpace ? 1u : 0u)));
    afterSpace = (mask >> 63) != 0;
  }
#endif
  // Takes the last bytes short of a block of 64, or the whole text without SSE2.
  for (; p < end; ++p) {
    const bool space = IsSpace(*p);
    n += !space && afterSpace;
    afterSpace = space;
  }
  return n;
}

std::string_view TokenAt(const char* p, const char* end) {
  const char* q = p;
  while (q < end && !IsSpace(*q)) ++q;
  return {p, static_cast<std::size_t>(q - p)};
}

std::string Quote(std::string_view token) {
  constexpr std::size_t kShown = 40;
  std::string out = "'";
  const auto* p = reinterpret_cast<const unsigned char*>(token.data());
  const auto* end = p + token.size();
  std::size_t shown = 0;
  // The limit counts characters shown: a whole UTF-8 sequence or one \xNN escape is one, so
  // neither is cut in the middle.
  while (p < end && shown < kShown) {
    if (*p >= 0x20 && *p < 0x7F) {
      out += static_cast<char>(*p++);
    } else if (std::size_t n = Utf8Length(p, end); n > 0) {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", *p++);
      out += hex;
    }
    ++shown;
  }
  if (p < end) out += "...";
  return out + "'";
}

void LineCounter::Feed(std::string_view bytes) {
  // An empty piece must leave lastWasCr_ alone, and has no first or last byte to look at.
  if (bytes.empty()) return;
  uint64_t lf = 0, cr = 0, pairs = 0;
  // A CR LF split between pieces was already counted at its CR. For "a\r" then "\nb" the second
  // piece adds 1 LF and takes off 1 pair, so ends_ stays 1.
  if (lastWasCr_ && bytes[0] == '\n') ++pairs;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    lf += c == '\n';
    cr += c == '\r';
    pairs += c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
  }
  ends_ += lf + cr - pairs;
  lastWasCr_ = bytes.back() == '\r';
}

}  // namespace qm::tokens
