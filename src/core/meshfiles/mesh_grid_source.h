// Mesh files through the grid seam: each time step drawn onto a grid of
// square cells over the mesh, every cell the value at its centre (a node
// value interpolated over its triangle, a face value as it is), NODATA where
// no element is. The cells are a quarter of the mesh's smallest element's
// size, so that its smallest elements are drawn as more than a pixel, and
// at most a 512th of the mesh's longer side, so that a mesh of a few large
// elements is drawn smoothly too; doubled until the grid stays within
// kMeshGridCells.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "core/meshfiles/mesh_format.h"
#include "core/raster/grid_source.h"

namespace qm {

inline constexpr int64_t kMeshGridCells = int64_t{1} << 22;
inline constexpr double kCellsAcrossSmallest = 4;
inline constexpr double kCellsAcrossMesh = 512;
inline constexpr float kMeshNoData = -9999.0f;
inline constexpr char kMeshBed[] = "bed";

// The grid a mesh of these bounds and smallest cell is drawn on.
GridHeader MeshGridHeader(const MeshBounds& bounds, double smallestCell);

class MeshGridSource : public GridSource {
 public:
  // The formats in the order they are asked whether they read a file.
  explicit MeshGridSource(std::vector<std::unique_ptr<MeshFormat>> formats);
  ~MeshGridSource() override;

  // The reader of `path` from its name and first bytes, or none.
  const MeshFormat* FormatFor(const std::string& path, std::string_view start) const;

  bool Identify(const std::string& path, std::string_view start) const override {
    return FormatFor(path, start) != nullptr;
  }
  GridHeader ReadHeader(const std::string& path) const override;
  GridFile Read(const std::string& path, const ReadOptions& options) const override;
  uint64_t InputBytes(const std::string& path) const override;
  std::string ElementAt(const std::string& path, double x, double y) const override;
  // The bed, as the frame of variable kMeshBed.
  std::optional<FrameKey> TerrainIn(const std::string& path) const override;
  // Velocity x and y, where the format reads them.
  std::vector<Quantity> QuantitiesIn(const std::string& path) const override;
  uint64_t HeldWhileReading(uint64_t inputBytes, std::size_t threads) const override;
  std::vector<FrameRef> FramesIn(const std::string& path,
                                 const std::string& variable) const override;
  GridHeader ReadFrameHeader(const std::string& path, const FrameKey& key) const override;
  GridFile ReadFrame(const std::string& path, const FrameKey& key,
                     const ReadOptions& options) const override;

  class Opened;
  // The mesh of `path` as read, its index and pixels; read again when the
  // file has changed. Throws GridError.
  std::shared_ptr<const Opened> Open(const std::string& path) const;

 private:
  std::vector<std::unique_ptr<MeshFormat>> formats_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<const Opened>> opened_;
};

}  // namespace qm
