#include "core/render/colouring.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/platform/platform.h"
#include "core/raster/no_data.h"
#include "core/render/colour_ramp.h"
#include "core/render/colour_scale.h"
#include "core/work/thread_pool.h"

namespace qm {

float ColouringNoData(const GridHeader& header) {
  return NoDataOrNaN(NoDataCell(header));
}

RenderParams ForFrameFile(RenderParams params, const GridHeader& header) {
  params.HNoData = ColouringNoData(header);
  return params;
}

namespace {

struct Scales {
  ColourScale water;
  ColourScale ground;
  float threshold;
  float waterNoData;
  float groundNoData;
};

// One stretch of a row. h and z are null where the grid does not cover it.
struct Span {
  const float* h;
  const float* z;
  uint32_t* out;
  std::size_t count;
};

void FillExact(const Span& span, const Scales& scales);

#if QM_HAVE_SSE2
Span Part(const Span& span, std::size_t from, std::size_t count) {
  return {span.h ? span.h + from : nullptr, span.z ? span.z + from : nullptr, span.out + from,
          count};
}

__m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// One channel of RampColours.
template <int kSign, int kShift>
__m128i RampChannel(__m128i word, __m128i index) {
  if constexpr (kSign > 0) return _mm_add_epi32(word, _mm_slli_epi32(index, kShift));
  if constexpr (kSign < 0) return _mm_sub_epi32(word, _mm_slli_epi32(index, kShift));
  return word;
}

// RampColour of four indices.
template <ColourRamp kRamp>
__m128i RampColours(__m128i index) {
  __m128i word = _mm_set1_epi32(static_cast<int>(kRamp.base));
  word = RampChannel<kRamp.red, 16>(word, index);
  word = RampChannel<kRamp.green, 8>(word, index);
  return RampChannel<kRamp.blue, 0>(word, index);
}

// Four cells at a time from estimates; a quad with an uncertain cell, and the
// last few cells, take the exact formula.
template <bool kHasH, bool kHasZ>
void FillSpan(const Span& span, const Scales& scales) {
  // Local copies: the stores below may alias anything, which would make the
  // compiler reload every constant per quad.
  const ColourScale waterScale = scales.water;
  const ColourScale groundScale = scales.ground;
  const __m128 threshold = _mm_set1_ps(scales.threshold);
  const __m128 waterNoData = _mm_set1_ps(scales.waterNoData);
  const __m128 groundNoData = _mm_set1_ps(scales.groundNoData);
  const std::size_t quads = span.count & ~std::size_t{3};
  for (std::size_t j = 0; j < quads; j += 4) {
    __m128i word = _mm_setzero_si128();
    __m128i needsExact = _mm_setzero_si128();
    if constexpr (kHasZ) {
      const __m128 z = _mm_loadu_ps(span.z + j);
      __m128i g, certain;
      groundScale.Estimate(z, g, certain);
      const __m128i hasGround = _mm_castps_si128(HasDataMask(z, groundNoData));
      word = _mm_and_si128(hasGround, RampColours<kTerrainRamp>(g));
      needsExact = _mm_andnot_si128(certain, hasGround);
    }
    if constexpr (kHasH) {
      const __m128 h = _mm_loadu_ps(span.h + j);
      __m128i c, certain;
      waterScale.Estimate(h, c, certain);
      const __m128i wet = _mm_castps_si128(WetMask(h, threshold, waterNoData));
      word = Select(wet, RampColours<kWaterRamp>(c), word);
      needsExact = Select(wet, _mm_andnot_si128(certain, wet), needsExact);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(span.out + j), word);
    if (_mm_movemask_epi8(needsExact) != 0) FillExact(Part(span, j, 4), scales);
  }
  FillExact(Part(span, quads, span.count - quads), scales);
}
#endif

// The same words, each index taken exactly; throws at the first faulting cell.
void FillExact(const Span& span, const Scales& scales) {
  for (std::size_t j = 0; j < span.count; ++j) {
    uint32_t word = 0;
    if (span.h && IsWetCell(span.h[j], scales.threshold, scales.waterNoData)) {
      word = WaterColour(scales.water.Index(span.h[j]));
    } else if (span.z && HasData(span.z[j], scales.groundNoData)) {
      word = TerrainGrey(scales.ground.Index(span.z[j]));
    }
    span.out[j] = word;
  }
}

void FillSpan(const Span& span, const Scales& scales) {
  if (span.count == 0) return;
#if QM_HAVE_SSE2
  if (span.h && span.z) return FillSpan<true, true>(span, scales);
  if (span.h) return FillSpan<true, false>(span, scales);
  if (span.z) return FillSpan<false, true>(span, scales);
#else
  if (span.h || span.z) return FillExact(span, scales);
#endif
  std::fill_n(span.out, span.count, 0u);
}

// How many leading cells of image row `row` the grid covers.
std::size_t Covered(const Grid* grid, int32_t row, int32_t width) {
  if (!grid || row >= grid->Rows()) return 0;
  return static_cast<std::size_t>(std::min(width, grid->Cols()));
}

const float* GridRow(const Grid* grid, int32_t row) {
  return grid->Data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(grid->Cols());
}

void FillRow(FrameImage& image, int32_t row, const Grid* h, const Grid* dem, const Scales& scales) {
  const std::size_t width = static_cast<std::size_t>(image.Width());
  const std::size_t hCount = Covered(h, row, image.Width());
  const std::size_t zCount = Covered(dem, row, image.Width());
  const float* hRow = hCount ? GridRow(h, row) : nullptr;
  const float* zRow = zCount ? GridRow(dem, row) : nullptr;
  uint32_t* out = image.Row(row);
  // Split the row where either grid stops covering it.
  std::size_t cuts[] = {0, std::min(hCount, zCount), std::max(hCount, zCount), width};
  for (int k = 0; k < 3; ++k) {
    const std::size_t from = cuts[k];
    const std::size_t to = cuts[k + 1];
    if (to <= from) continue;
    FillSpan({from < hCount ? hRow + from : nullptr, from < zCount ? zRow + from : nullptr,
              out + from, to - from},
             scales);
  }
}

}  // namespace

CellColours::CellColours(const RenderParams& params)
    : water_(params.HMin, params.HMax),
      ground_(params.ZMin, params.ZMax),
      threshold_(params.WetThreshold),
      waterNoData_(params.HNoData),
      groundNoData_(params.DemNoData) {}

void CellColours::Fill(const float* h, const float* z, uint32_t* out, std::size_t count) const {
  FillSpan({h, z, out, count}, Scales{water_, ground_, threshold_, waterNoData_, groundNoData_});
}

void RenderFrame(FrameImage& image, const Grid* h, const RenderParams& params, ThreadPool* pool) {
  const Scales scales{ColourScale(params.HMin, params.HMax), ColourScale(params.ZMin, params.ZMax),
                      params.WetThreshold, params.HNoData, params.DemNoData};
  const int32_t rows = image.Height();
  if (rows <= 0 || image.Width() <= 0) return;
  auto fillRows = [&](int32_t from, int32_t to) {
    for (int32_t r = from; r < to; ++r) FillRow(image, r, h, params.Dem, scales);
  };
  if (!pool || pool->Size() <= 1) return fillRows(0, rows);
  // Bands in row order: the pool rethrows the lowest band's error, which is
  // the first faulting cell in row-major order.
  const int32_t bands = std::min<int32_t>(rows, static_cast<int32_t>(pool->Size()) * 4);
  pool->ParallelFor(static_cast<std::size_t>(bands), [&](std::size_t b) {
    const auto band = static_cast<int64_t>(b);
    fillRows(static_cast<int32_t>(band * rows / bands),
             static_cast<int32_t>((band + 1) * rows / bands));
  });
}

}  // namespace qm
