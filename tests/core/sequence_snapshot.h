// The whole observable state of a frame sequence, for comparing before and
// after a command. Free of any test framework, so the window tests share it.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/sequence/workspace.h"

namespace qm::testing {

inline std::vector<uint32_t> Bits(const Grid& g) {
  std::vector<uint32_t> out(g.CellCount());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::bit_cast<uint32_t>(g.Data()[i]);
  return out;
}

inline std::vector<uint32_t> Words(const FrameImage& image) {
  if (image.PixelCount() == 0) return {};
  return std::vector<uint32_t>(image.Words(), image.Words() + image.PixelCount());
}

// A frame as a test looks at it: its cells, and the picture of every cell.
struct HeldFrame {
  std::shared_ptr<const Grid> cells;
  const Grid& grid;
  FrameImage image;
};

inline std::vector<HeldFrame> Frames(const Workspace& s) {
  std::vector<HeldFrame> out;
  for (int32_t k = 0; k < s.PictureCount(); ++k) {
    FramePicture picture = s.PictureOf(k);
    out.push_back(HeldFrame{picture.h, *picture.h, ColourPicture(picture)});
  }
  return out;
}

// The whole picture a view shows.
inline FrameImage ShownImage(const ShownFrame& shown) {
  return shown.picture ? ColourPicture(*shown.picture) : FrameImage();
}

// Frame k as a view shows it.
inline ShownFrame Show(const Workspace& s, int32_t k) {
  return ShownFrame{k, std::make_shared<const FramePicture>(s.PictureOf(k))};
}

// Everything a window can see of a sequence, and of the frame it shows.
struct Snapshot {
  std::vector<std::string> fileNames;
  int32_t frameCount = 0;
  int32_t current = 0;
  bool terrainOnly = false;
  int32_t gridCols = 0, gridRows = 0, demCols = 0, demRows = 0;
  uint64_t xll = 0, yll = 0, cellSize = 0;
  uint32_t hMin = 0, hMax = 0, zMin = 0, zMax = 0;
  std::string hText, zText;
  std::vector<std::vector<uint32_t>> grids;
  std::vector<std::vector<uint32_t>> images;
  std::vector<int32_t> imageSizes;
  std::vector<uint32_t> dem;
  std::vector<std::vector<uint32_t>> maps;
  bool hasTerrain = false;
  std::vector<uint32_t> shown;

  bool operator==(const Snapshot&) const = default;
};

inline Snapshot Snap(const Workspace& s, const ShownFrame& shown = {}) {
  Snapshot out;
  out.fileNames = s.FileNames();
  out.frameCount = s.FrameCount();
  out.current = shown.frame;
  out.terrainOnly = s.TerrainOnly();
  out.gridCols = s.GridCols();
  out.gridRows = s.GridRows();
  out.demCols = s.DemCols();
  out.demRows = s.DemRows();
  out.xll = std::bit_cast<uint64_t>(s.XllCorner());
  out.yll = std::bit_cast<uint64_t>(s.YllCorner());
  out.cellSize = std::bit_cast<uint64_t>(s.CellSize());
  out.hMin = std::bit_cast<uint32_t>(s.HMin());
  out.hMax = std::bit_cast<uint32_t>(s.HMax());
  out.zMin = std::bit_cast<uint32_t>(s.ZMin());
  out.zMax = std::bit_cast<uint32_t>(s.ZMax());
  out.hText = s.HRangeText();
  out.zText = s.ZRangeText();
  for (const HeldFrame& f : Frames(s)) {
    out.grids.push_back(Bits(f.grid));
    out.images.push_back(Words(f.image));
    out.imageSizes.push_back(f.image.Width());
    out.imageSizes.push_back(f.image.Height());
  }
  for (FloodMap map : kFloodMaps) out.maps.push_back(Bits(s.Maps().Of(map)));
  out.hasTerrain = s.HasTerrain();
  if (s.DemGrid()) out.dem = Bits(*s.DemGrid());
  if (shown.picture) out.shown = Words(ShownImage(shown));
  return out;
}

}  // namespace qm::testing
