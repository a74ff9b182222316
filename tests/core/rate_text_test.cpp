#include "core/text/rate_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace qm {
namespace {

constexpr std::optional<float> kRefused;

TEST(ParseRate, AcceptsExactlyTheNumberFormUnderEitherSeparator) {
  struct Case {
    const char* text;
    std::optional<float> point, comma;
  };
  const Case cases[] = {
      // The presets of the rate box.
      {"50", 50.0f, 50.0f},
      {"25", 25.0f, 25.0f},
      {"10", 10.0f, 10.0f},
      {"5", 5.0f, 5.0f},
      {"2", 2.0f, 2.0f},
      {"1", 1.0f, 1.0f},
      {"0.5", 0.5f, kRefused},
      {"0.2", 0.2f, kRefused},
      {"0.1", 0.1f, kRefused},
      {"0,5", kRefused, 0.5f},
      // Typed texts.
      {"", kRefused, kRefused},
      {"0", 0.0f, 0.0f},
      {"-5", -5.0f, -5.0f},
      {"+2", 2.0f, 2.0f},
      {".", 0.0f, kRefused},
      {",", kRefused, 0.0f},
      {"-.", -0.0f, kRefused},
      {"+", kRefused, kRefused},
      {"-", kRefused, kRefused},
      {"  2  ", 2.0f, 2.0f},
      {"\t2", kRefused, kRefused},
      {"2\n", kRefused, kRefused},
      {"- 2", kRefused, kRefused},
      {"1 5", kRefused, kRefused},
      {".5", 0.5f, kRefused},
      {"5.", 5.0f, kRefused},
      {"1e3", 1000.0f, 1000.0f},
      {"1E+2", 100.0f, 100.0f},
      {"25e-1", 2.5f, 2.5f},
      {"2.5e-1", 0.25f, kRefused},
      {"1e", 1.0f, 1.0f},
      {"e5", kRefused, kRefused},
      {".e1", 0.0f, kRefused},
      {"1.5.2", kRefused, kRefused},
      {"1,5,2", kRefused, kRefused},
      {"0x10", kRefused, kRefused},
      {"inf", kRefused, kRefused},
      {"nan", kRefused, kRefused},
      {"ten", kRefused, kRefused},
      // Beyond the float range: too large, or so small its period overflows.
      {"34e37", 3.4e38f, 3.4e38f},
      {"35e37", kRefused, kRefused},
      {"-1e39", kRefused, kRefused},
      {"1e999", kRefused, kRefused},
      {"1e-39", kRefused, kRefused},
      {"1e-400", kRefused, kRefused},
      {"2e-38", 2e-38f, 2e-38f},
      {"0e-400", 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseRate(c.text, "."), c.point) << "'" << c.text << "' with .";
    EXPECT_EQ(ParseRate(c.text, ","), c.comma) << "'" << c.text << "' with ,";
  }
  EXPECT_TRUE(std::signbit(*ParseRate("-0", ".")));
}

TEST(ParseRate, MultiByteSeparator) {
  const char* momayyez = "\xD9\xAB";  // U+066B ARABIC DECIMAL SEPARATOR
  EXPECT_EQ(ParseRate("0\xD9\xAB"
                      "5",
                      momayyez),
            0.5f);
  EXPECT_EQ(ParseRate("\xD9\xAB", momayyez), 0.0f);
  EXPECT_EQ(ParseRate("0\xD9"
                      "5",
                      momayyez),
            kRefused);
  EXPECT_EQ(ParseRate("0.5", momayyez), kRefused);
}

TEST(InvalidRateMessage, QuotesTheTextAsTyped) {
  EXPECT_EQ(InvalidRateMessage(""), "'' is not a valid floating point value");
  EXPECT_EQ(InvalidRateMessage("0.5"), "'0.5' is not a valid floating point value");
}

// Zero and text that is no number cannot play; the message names what was
// typed and the rate that stays.
TEST(UnusableRateText, SaysWhyAndWhatStays) {
  struct Case {
    const char* typed;
    std::optional<float> rate;
    float kept;
    bool usable;
    const char* text;
  };
  const Case cases[] = {
      {"0", 0.0f, 10.0f, false,
       "Frames/s: '0' cannot be played (it never moves on); Play stays at 10"},
      {"-0", -0.0f, 0.5f, false,
       "Frames/s: '-0' cannot be played (it never moves on); Play stays at 0.5"},
      {"ab", std::nullopt, 2.5f, false,
       "Frames/s: 'ab' is not a valid floating point value; Play stays at 2.5"},
      {"", std::nullopt, 10.0f, false,
       "Frames/s: '' is not a valid floating point value; Play stays at 10"},
      {"-5", -5.0f, 10.0f, true, nullptr},
      {"0.1", 0.1f, 10.0f, true, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsableRate(c.rate), c.usable) << c.typed;
    if (c.text) {
      EXPECT_EQ(UnusableRateText(c.typed, c.rate, c.kept), c.text) << c.typed;
    }
  }
}

}  // namespace
}  // namespace qm
