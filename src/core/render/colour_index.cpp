#include <cstdint>
#include <limits>

#include "core/platform/platform.h"
#include "core/render/colouring.h"

namespace qm {

#ifndef QM_PORTABLE
static_assert(kX87LongDouble,
              "colour indices need long double with a 64-bit significand (x87 extended); "
              "QM_PORTABLE=ON builds with the long double there is");
#endif

int ColourIndex(float x, float lo, float hi) {
  // A flat range is valid data: everything takes the first colour.
  if (hi == lo) return 0;
  const long double numerator = static_cast<long double>(x) - static_cast<long double>(lo);
  const long double denominator = static_cast<long double>(hi) - static_cast<long double>(lo);
  const long double s = numerator / denominator * 255.0L;
  // Truncation is defined only strictly inside (-2^63 - 1, 2^63); NaN fails both tests.
  constexpr long double kLimit = 0x1p63L;
  if (!(s < kLimit && s > -kLimit - 1.0L)) throw FloatFault(kInvalidOperation);
  const auto truncated = static_cast<int64_t>(s);
  return static_cast<int>(static_cast<uint64_t>(truncated) & 0xFFu);
}

}  // namespace qm
