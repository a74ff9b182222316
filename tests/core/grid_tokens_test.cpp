#include "core/asc/grid_tokens.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qm::tokens {
namespace {

// What the token reads as: from_chars on the text after its sign.
float Reference(const std::string& token) {
  const bool negative = token[0] == '-';
  const std::size_t start = token[0] == '-' || token[0] == '+';
  float v = 0;
  const auto r = std::from_chars(token.data() + start, token.data() + token.size(), v);
  EXPECT_EQ(std::errc(), r.ec) << token;
  return negative ? -v : v;
}

void ExpectReadsAsReference(const std::string& token) {
  float got = 0;
  const char* end = token.data() + token.size();
  ASSERT_EQ(end, ParseReal(token.data(), end, got)) << token;
  const float want = Reference(token);
  EXPECT_EQ(0, std::memcmp(&got, &want, sizeof got)) << token << ": " << got << " vs " << want;
}

// The short-decimal path must round exactly like from_chars. Varied lengths,
// point positions and signs, plus the values around 2^24 where floats stop
// holding every integer.
TEST(ParseReal, ShortDecimalsRoundLikeFromChars) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 2'000'000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 11);
    std::string t = rng() % 4 == 0 ? "-" : rng() % 8 == 0 ? "+" : "";
    const int point = static_cast<int>(rng() % static_cast<uint64_t>(digits + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + rng() % 10);
    }
    if (point == digits) t += '.';
    ExpectReadsAsReference(t);
  }
  for (uint32_t n = (1u << 24) - 40; n < (1u << 24) + 40; ++n) {
    const std::string s = std::to_string(n);
    for (std::size_t p = 0; p <= s.size(); ++p)
      ExpectReadsAsReference(s.substr(0, p) + "." + s.substr(p));
  }
  for (const char* t : {"0.1", "0.3", "9999999.9", "1677721.7", "0.0000000001", "123456789",
                        "7.463", "0.000", "-0", "5.", ".5", "16777217", "33554431.", "0.16777217"})
    ExpectReadsAsReference(t);
}

TEST(ParseReal, WordsSignsAndRange) {
  struct Case {
    const char* text;
    std::size_t used;  // 0: no number
    float value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {"inf", 3, inf},
      {"-INF", 4, -inf},
      {"+Infinity", 9, inf},
      {"infinit", 3, inf},
      {"nan", 3, NAN},
      {"-nAn", 4, -NAN},
      {"1e39", 4, inf},
      {"-1e39", 5, -inf},
      {"1e-46", 5, 0.0f},
      {"-1e-46", 6, -0.0f},
      {"0.0001e-42", 10, 0.0f},
      {"123e-50", 7, 0.0f},
      {"0.01e41", 7, inf},
      {"1e999999999999999999", 20, inf},
      {"1e-40", 5, 1e-40f},
      {"2e", 1, 2},
      {"0x1", 1, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {"+-1", 0, 0},
      {".", 0, 0},
      {"e5", 0, 0},
      {"in", 0, 0},
  };
  for (const Case& c : cases) {
    float v = 12345;
    const char* end = c.text + std::strlen(c.text);
    const char* next = *c.text ? ParseReal(c.text, end, v) : nullptr;
    if (c.used == 0) {
      EXPECT_EQ(nullptr, next) << c.text;
      continue;
    }
    ASSERT_NE(nullptr, next) << c.text;
    EXPECT_EQ(c.used, static_cast<std::size_t>(next - c.text)) << c.text;
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(v) && std::signbit(v) == std::signbit(c.value)) << c.text;
    else
      EXPECT_EQ(0, std::memcmp(&v, &c.value, sizeof v)) << c.text << ": " << v;
  }
}

TEST(ParseCount, DecimalOnly) {
  struct Case {
    const char* text;
    CountStatus status;
    int32_t value;
  };
  const std::vector<Case> cases = {
      {"010", CountStatus::Ok, 10},
      {"+7", CountStatus::Ok, 7},
      {"-0", CountStatus::Ok, 0},
      {"2147483647", CountStatus::Ok, 2147483647},
      {"0000000000000000000042", CountStatus::Ok, 42},
      {"2147483648", CountStatus::TooLarge, 0},
      {"99999999999999999999999", CountStatus::TooLarge, 0},
      {"-3", CountStatus::Negative, 0},
      {"0x10", CountStatus::NotWhole, 0},
      {"1e3", CountStatus::NotWhole, 0},
      {"+", CountStatus::NotWhole, 0},
      {"", CountStatus::NotWhole, 0},
      {"4.0", CountStatus::NotWhole, 0},
  };
  for (const Case& c : cases) {
    int32_t v = -1;
    EXPECT_EQ(c.status, ParseCount(c.text, v)) << c.text;
    if (c.status == CountStatus::Ok) {
      EXPECT_EQ(c.value, v) << c.text;
    }
  }
}

// Every byte value, in runs of varied length, counted as the scalar rule would.
TEST(CountTokens, AgreesWithTheSeparatorTable) {
  std::mt19937_64 rng(99);
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    const std::size_t size = rng() % 200;
    for (std::size_t i = 0; i < size; ++i)
      s += rng() % 3 == 0 ? " \t\n\v\f\r"[rng() % 6] : static_cast<char>(rng() % 256);
    uint64_t expected = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
      expected += !IsSpace(s[i]) && (i == 0 || IsSpace(s[i - 1]));
    ASSERT_EQ(expected, CountTokens(s)) << ::testing::PrintToString(s);
  }
}

TEST(LineCounter, CountsEachKindOfLineEndOnceAcrossPieces) {
  struct Case {
    std::vector<std::string> pieces;
    uint64_t line;
  };
  const std::vector<Case> cases = {
      {{"a b"}, 1},        {{"a\nb\n"}, 3},   {{"a\r\nb"}, 2},     {{"a\r", "\nb"}, 2},
      {{"a\r", "b\r"}, 3}, {{"\r\r\n\n"}, 4}, {{"", "\r", ""}, 2}, {{"\n\r"}, 3},
  };
  for (const Case& c : cases) {
    LineCounter lines;
    for (const std::string& p : c.pieces) lines.Feed(p);
    EXPECT_EQ(c.line, lines.Line()) << ::testing::PrintToString(c.pieces);
  }
}

}  // namespace
}  // namespace qm::tokens
