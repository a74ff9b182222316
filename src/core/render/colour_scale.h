// Colour indices at speed: a single-precision estimate, four cells at a time,
// trusted only when it lies safely away from an integer; the extended formula
// decides every other cell.
#pragma once

#include <cstdint>

#include "core/platform/platform.h"

namespace qm {

class ColourScale {
 public:
  ColourScale(float lo, float hi);

#if QM_HAVE_SSE2
  // Estimates the colour indices of four values. A lane of `certain` is all
  // ones when its index is exact; other lanes (near an integer, far outside
  // the range, not finite) hold junk and need Index().
  void Estimate(__m128 x, __m128i& index, __m128i& certain) const {
    // Three roundings to float put a within 3.001 float ulps (relative) of
    // the extended result; with the rounding of a +- margin that is 4 ulps,
    // and the margin of 32 ulps is eight times that. A subnormal product is
    // off by at most 2^-150, and no integer is that near to it.
    const __m128 a = _mm_mul_ps(_mm_sub_ps(x, _mm_set1_ps(lo_)), _mm_set1_ps(scale_));
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), a);
    const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(0x1p30f));  // false for NaN
    const __m128 margin = _mm_mul_ps(magnitude, _mm_set1_ps(0x1p-19f));
    const __m128 centre = _mm_and_ps(a, small);
    const __m128 spread = _mm_and_ps(margin, small);
    const __m128i below = _mm_cvttps_epi32(_mm_sub_ps(centre, spread));
    const __m128i above = _mm_cvttps_epi32(_mm_add_ps(centre, spread));
    certain = _mm_and_si128(_mm_castps_si128(small), _mm_cmpeq_epi32(below, above));
    index = _mm_and_si128(below, _mm_set1_epi32(0xFF));
  }
#endif

  // The exact colour index; throws FloatFault like ColourIndex.
  uint32_t Index(float x) const;

 private:
  float lo_;
  float hi_;
  float scale_;
};

}  // namespace qm
