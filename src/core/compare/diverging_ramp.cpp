#include "core/compare/diverging_ramp.h"

#include <algorithm>
#include <cmath>

#include "core/text/legend_text.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

uint32_t Toward(uint32_t end, uint32_t step) {
  uint32_t word = 0;
  for (int shift : {16, 8, 0}) {
    const uint32_t c = (end >> shift) & 0xFF;
    word |= (255 - (255 - c) * step / 255) << shift;
  }
  return word;
}

}  // namespace

uint32_t DivergingColour(float d, const DifferenceRange& range) {
  const float size = std::fabs(d);
  if (!(size > range.Tolerance)) return 0xFFFFFF;
  const uint32_t end = d < 0 ? kShallowerEnd : kDeeperEnd;
  if (!(range.Limit > range.Tolerance)) return end;
  const float x = std::min(size, range.Limit);  // beyond the bar: its end
  return Toward(end, static_cast<uint32_t>(ColourIndex(x, range.Tolerance, range.Limit)));
}

FrameImage ColourDifference(const Grid& difference, const DifferenceRange& range,
                            const RenderParams& terrain, ThreadPool* pool) {
  FrameImage image(difference.Cols(), difference.Rows());
  RenderFrame(image, nullptr, terrain, pool);  // the terrain beneath
  ParallelForOn(pool, static_cast<std::size_t>(difference.Rows()), [&](std::size_t row) {
    const std::size_t cols = static_cast<std::size_t>(difference.Cols());
    const float* d = difference.Data() + row * cols;
    uint32_t* out = image.Row(static_cast<int32_t>(row));
    for (std::size_t c = 0; c < cols; ++c)
      if (!std::isnan(d[c])) out[c] = DivergingColour(d[c], range);
  });
  return image;
}

std::string DifferenceLegendText(const DifferenceRange& range) {
  return "Difference B - A from -" + LegendValueText(range.Limit) + " (blue, shallower) to +" +
         LegendValueText(range.Limit) + " (red, deeper); white within \u00B1" +
         LegendValueText(range.Tolerance) + ".";
}

}  // namespace qm
