// Colouring a frame: water ramp over the H range, terrain greys beneath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/raster/cell_extremes.h"
#include "core/raster/frame_image.h"
#include "core/raster/grid.h"
#include "core/raster/grid_file.h"
#include "core/render/colour_scale.h"
#include "core/render/float_fault.h"

namespace qm {

class ThreadPool;

struct RenderParams {
  float HMin = 0.0f;
  float HMax = 0.0f;
  float WetThreshold = 0.001f;
  const Grid* Dem = nullptr;  // terrain, or none
  float ZMin = 0.0f;
  float ZMax = 0.0f;
  // Terrain cells equal to it hold no data and are drawn black, as
  // non-finite ones are. NaN, the default, equals no cell.
  float DemNoData = std::numeric_limits<float>::quiet_NaN();
  // H cells equal to it hold no data and are dry, whatever their value.
  float HNoData = std::numeric_limits<float>::quiet_NaN();
};

// A file's NODATA as the colouring takes it: NaN, which equals no cell, when
// the file has none.
float ColouringNoData(const GridHeader& header);
// The parameters for a frame read from a file with `header`.
RenderParams ForFrameFile(RenderParams params, const GridHeader& header);

// Colour index of x over lo..hi: (x - lo) / (hi - lo) * 255 in extended
// precision, truncated to int64, low byte kept. A flat range gives 0.
// Throws FloatFault(kInvalidOperation) when the truncation leaves int64.
int ColourIndex(float x, float lo, float hi);

// The colouring rules of one set of parameters, for any stretch of cells.
class CellColours {
 public:
  explicit CellColours(const RenderParams& params);
  // Colours `count` cells from their H and Z values; either may be null (no
  // water, no terrain there). Throws FloatFault at the first faulting cell.
  void Fill(const float* h, const float* z, uint32_t* out, std::size_t count) const;

 private:
  ColourScale water_;
  ColourScale ground_;
  float threshold_;
  float waterNoData_;
  float groundNoData_;
};

// Fills the top-left GridCols x GridRows words of `image` (its own size).
// `h` may be null: every cell is then dry. Throws FloatFault on a fault; the
// image's contents are then unspecified.
void RenderFrame(FrameImage& image, const Grid* h, const RenderParams& params,
                 ThreadPool* pool = nullptr);

}  // namespace qm
