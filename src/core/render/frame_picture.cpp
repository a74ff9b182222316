#include "core/render/frame_picture.h"

#include <algorithm>
#include <vector>

namespace qm {

FrameImage ColourPicture(const FramePicture& picture, ThreadPool* pool) {
  FrameImage image(picture.Width(), picture.Height());
  if (picture.words) {
    std::copy_n(picture.words->Words(), image.PixelCount(), image.Words());
    return image;
  }
  RenderFrame(image, picture.h.get(), picture.params, pool);
  return image;
}

RowColourer::RowColourer(const FramePicture& picture)
    : picture_(picture), colours_(picture.params) {}

FrameImage ColourSampled(const FramePicture& picture, int32_t step) {
  if (step <= 1) return ColourPicture(picture);
  FrameImage image(std::max(1, picture.Width() / step), std::max(1, picture.Height() / step));
  std::vector<int32_t> columns(static_cast<std::size_t>(image.Width()));
  for (std::size_t x = 0; x < columns.size(); ++x) columns[x] = static_cast<int32_t>(x) * step;
  RowColourer colourer(picture);
  for (int32_t y = 0; y < image.Height(); ++y)
    colourer.Fill(y * step, columns.data(), columns.size(), image.Row(y));
  return image;
}

void RowColourer::Fill(int32_t row, const int32_t* columns, std::size_t count, uint32_t* out) {
  if (count == 0) return;
  if (picture_.words) {
    const uint32_t* words = picture_.words->Row(row);
    for (std::size_t i = 0; i < count; ++i) out[i] = words[columns[i]];
    return;
  }
  const Grid* dem = picture_.params.Dem;
  const float* hRow = HRow(row);
  const float* zRow = ZRow(row);
  // The terrain may be narrower than the frame: it covers a leading run of columns.
  const std::size_t zCount =
      zRow ? static_cast<std::size_t>(std::lower_bound(columns, columns + count, dem->Cols()) -
                                      columns)
           : 0;
  const bool contiguous = columns[count - 1] - columns[0] == static_cast<int32_t>(count - 1);
  const float* hs = nullptr;
  const float* zs = nullptr;
  if (contiguous) {
    if (hRow) hs = hRow + columns[0];
    if (zRow) zs = zRow + columns[0];
  } else {
    if (hRow) {
      h_.resize(count);
      for (std::size_t i = 0; i < count; ++i) h_[i] = hRow[columns[i]];
      hs = h_.data();
    }
    if (zCount) {
      z_.resize(zCount);
      for (std::size_t i = 0; i < zCount; ++i) z_[i] = zRow[columns[i]];
      zs = z_.data();
    }
  }
  colours_.Fill(hs, zCount ? zs : nullptr, out, zCount);
  colours_.Fill(hs ? hs + zCount : nullptr, nullptr, out + zCount, count - zCount);
}

void RowColourer::FillRow(int32_t row, uint32_t* out) const {
  const auto width = static_cast<std::size_t>(picture_.Width());
  if (picture_.words) {
    std::copy_n(picture_.words->Row(row), width, out);
    return;
  }
  const float* hRow = HRow(row);
  const float* zRow = ZRow(row);
  const std::size_t zCount =
      zRow ? std::min(width, static_cast<std::size_t>(picture_.params.Dem->Cols())) : 0;
  colours_.Fill(hRow, zCount ? zRow : nullptr, out, zCount);
  colours_.Fill(hRow ? hRow + zCount : nullptr, nullptr, out + zCount, width - zCount);
}

const float* RowColourer::HRow(int32_t row) const {
  const Grid* h = picture_.h.get();
  return h ? h->Data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(h->Cols())
           : nullptr;
}

const float* RowColourer::ZRow(int32_t row) const {
  const Grid* dem = picture_.params.Dem;
  if (!dem || row >= dem->Rows()) return nullptr;
  return dem->Data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(dem->Cols());
}

}  // namespace qm
