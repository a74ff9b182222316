// A frame as it is shown: its H grid and the terrain with the colouring's
// parameters. Cells are coloured when they are drawn, so no frame holds an
// image of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/raster/frame_image.h"
#include "core/raster/grid.h"
#include "core/render/colouring.h"

namespace qm {

class ThreadPool;

struct FramePicture {
  FramePicture() = default;
  FramePicture(std::shared_ptr<const Grid> cells, std::shared_ptr<const Grid> terrain,
               const RenderParams& colouring, std::shared_ptr<const FrameImage> coloured = nullptr)
      : h(std::move(cells)),
        dem(std::move(terrain)),
        params(colouring),
        words(std::move(coloured)) {}

  std::shared_ptr<const Grid> h;    // the frame's H grid (zeros for the terrain-only view)
  std::shared_ptr<const Grid> dem;  // the terrain, or none
  RenderParams params;              // params.Dem is dem.get()
  // Words coloured already, of h's size, shown as they are: a map with a ramp
  // of its own. None for a frame.
  std::shared_ptr<const FrameImage> words;

  int32_t Width() const { return h ? h->Cols() : 0; }
  int32_t Height() const { return h ? h->Rows() : 0; }
  std::size_t PixelCount() const { return h ? h->CellCount() : 0; }
};

// The frame a view shows, by its place among the frames, and its picture.
struct ShownFrame {
  int32_t frame = 0;
  std::shared_ptr<const FramePicture> picture;  // none: not made yet
};

// Every cell of the picture, as an image of its size. Throws FloatFault like
// RenderFrame.
FrameImage ColourPicture(const FramePicture& picture, ThreadPool* pool = nullptr);

// The north-west cell of every `step` x `step` block, as the view shows a zoom
// below one pixel a cell: Width() / step x Height() / step words, at least one
// each way. A step of 1 is ColourPicture.
FrameImage ColourSampled(const FramePicture& picture, int32_t step);

// Colours chosen cells of one row at a time: what a view shows of a frame.
class RowColourer {
 public:
  explicit RowColourer(const FramePicture& picture);
  // Words of the cells of `row` at `columns` (ascending, all below Width()).
  void Fill(int32_t row, const int32_t* columns, std::size_t count, uint32_t* out);
  // Words of every cell of `row`; several threads may fill rows at once.
  void FillRow(int32_t row, uint32_t* out) const;

 private:
  const float* HRow(int32_t row) const;
  const float* ZRow(int32_t row) const;  // null where the terrain has no such row

  const FramePicture& picture_;
  CellColours colours_;
  std::vector<float> h_;  // gathered cells, when the columns skip some
  std::vector<float> z_;
};

}  // namespace qm
