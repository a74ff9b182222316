#include "core/compare/run_depths.h"

#include <limits>

#include "core/raster/cell_rule.h"

namespace qm {

Grid FrameDepths(const Workspace& run, int32_t k) {
  const FramePicture picture = run.PictureOf(k);
  const Grid& h = *picture.h;
  const float noData = picture.params.HNoData;
  Grid out(h.Cols(), h.Rows());
  for (std::size_t i = 0; i < h.CellCount(); ++i) {
    const float v = h.Data()[i];
    out.Data()[i] = HasData(v, noData) ? v : std::numeric_limits<float>::quiet_NaN();
  }
  return out;
}

}  // namespace qm
