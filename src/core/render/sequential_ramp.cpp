/*
 * Builds a 256-entry colour table at compile time by interpolating between nine stops, so that a
 * lookup is a single array read.
 */
#include "core/render/sequential_ramp.h"

#include <array>

namespace qm {
namespace {

struct Rgb {
  uint32_t r, g, b;
};

// Nine stops at even spacing; the indices between are interpolated.
constexpr std::array<Rgb, 9> kStops{{{0x44, 0x01, 0x54},
                                     {0x47, 0x2c, 0x7a},
                                     {0x3b, 0x51, 0x8b},
                                     {0x2c, 0x71, 0x8e},
                                     {0x21, 0x90, 0x8d},
                                     {0x27, 0xad, 0x81},
                                     {0x5c, 0xc8, 0x63},
                                     {0xaa, 0xdc, 0x32},
                                     {0xfd, 0xe7, 0x25}}};

// Weighted mean of a and b in integers; adding span / 2 rounds to the nearest value. t must not
// exceed span, or the unsigned subtraction wraps.
constexpr uint32_t Mix(uint32_t a, uint32_t b, uint32_t t, uint32_t span) {
  return (a * (span - t) + b * t + span / 2) / span;
}

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  constexpr uint32_t kSpan = 255;  // index units across all eight gaps, times 8
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t scaled = i * 8;  // position in stops, times 255
    // Index 32 gives 256 / 255 = 1 with t = 1, just past stop 1. Index 255 would give stop 8,
    // which has no successor; held at 7, its t is 255 and the mix lands exactly on the last stop.
    const uint32_t stop = scaled / kSpan < 8 ? scaled / kSpan : 7;
    const uint32_t t = scaled - stop * kSpan;
    const Rgb& a = kStops[stop];
    const Rgb& b = kStops[stop + 1];
    table[i] =
        (Mix(a.r, b.r, t, kSpan) << 16) | (Mix(a.g, b.g, t, kSpan) << 8) | Mix(a.b, b.b, t, kSpan);
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t SequentialColour(uint32_t index) {
  return kTable[index & 0xFFu];
}

}  // namespace qm
