#include "core/meshfiles/mesh_grid_source.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/mesh/mesh_index.h"
#include "core/mesh/pixel_elements.h"
#include "core/platform/platform.h"
#include "core/time/cf_time.h"
#include "core/time/model_time.h"
#include "core/work/thread_pool.h"

namespace qm {

// Meshes read once are kept while their files stay as they were, so that a
// refresh or a second run of the same mesh does not read it again; two, as a
// mesh of a million triangles holds some 80 MB with its index and map.
constexpr std::size_t kOpenedKept = 2;

class MeshGridSource::Opened {
 public:
  std::optional<FileIdentity> identity;
  const MeshFormat* format = nullptr;
  MeshLayout layout;
  std::unique_ptr<MeshIndex> index;
  GridHeader header;

  // The cells' map, made by the first read. Frames are read on the pool at
  // once, and every other read waits here for this one: were the map made
  // on that pool, the waiting caller could take up another frame's read and
  // wait on itself. It is made on threads of its own.
  const PixelElements& Pixels() const {
    std::call_once(pixelsMade, [&] {
      const GridHeader& h = header;
      const MeshWindow window{
          h.XllCorner, h.YllCorner + h.Rows * h.CellSize, h.CellSize, h.CellSize, h.Cols, h.Rows};
      ThreadPool own;
      pixels = PixelElements(*index, window, &own);
    });
    return pixels;
  }

 private:
  mutable std::once_flag pixelsMade;
  mutable PixelElements pixels;
};

GridHeader MeshGridHeader(const MeshBounds& bounds, double smallestCell) {
  const double width = bounds.xMax - bounds.xMin, height = bounds.yMax - bounds.yMin;
  const double longer = std::max(width, height);
  double cell = longer > 0 ? longer / kCellsAcrossMesh : 1.0;
  if (smallestCell > 0) cell = std::min(cell, smallestCell / kCellsAcrossSmallest);
  const auto count = [&](double extent) { return std::max(1.0, std::ceil(extent / cell)); };
  while (count(width) * count(height) > static_cast<double>(kMeshGridCells)) cell *= 2;
  GridHeader header;
  header.Cols = static_cast<int32_t>(count(width));
  header.Rows = static_cast<int32_t>(count(height));
  header.XllCorner = bounds.xMin;
  header.YllCorner = bounds.yMin;
  header.CellSize = cell;
  header.HasNoData = true;
  header.NoData = kMeshNoData;
  return header;
}

MeshGridSource::MeshGridSource(std::vector<std::unique_ptr<MeshFormat>> formats)
    : formats_(std::move(formats)) {}

MeshGridSource::~MeshGridSource() = default;

const MeshFormat* MeshGridSource::FormatFor(const std::string& path, std::string_view start) const {
  for (const auto& format : formats_)
    if (format->Reads(path, start)) return format.get();
  return nullptr;
}

namespace {

std::string FileStart(const std::string& path) {
  char head[256] = {};
  try {
    return std::string(head, ReadOnlyFile(path).ReadAt(0, head, sizeof head));
  } catch (const FileError&) {
    return "";
  }
}

}  // namespace

std::shared_ptr<const MeshGridSource::Opened> MeshGridSource::Open(const std::string& path) const {
  const std::optional<FileIdentity> identity = IdentityOf(path);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = opened_.find(path);
    if (found != opened_.end() && identity && found->second->identity == identity)
      return found->second;
  }
  const std::string name = Name(path);
  if (!identity) throw GridError(name + " cannot be opened");
  const MeshFormat* format = FormatFor(path, FileStart(path));
  if (format == nullptr) throw GridError(name + " is not a mesh file this viewer reads");
  auto opened = std::make_shared<Opened>();
  opened->identity = identity;
  opened->format = format;
  opened->layout = format->ReadLayout(path, name);
  if (opened->layout.mesh.TriangleCount() == 0) throw GridError(name + " holds no elements");
  opened->index = std::make_unique<MeshIndex>(opened->layout.mesh);
  opened->header =
      MeshGridHeader(opened->layout.mesh.Bounds(), opened->layout.mesh.SmallestCellSize());
  const std::lock_guard<std::mutex> lock(mutex_);
  if (opened_.size() >= kOpenedKept && opened_.find(path) == opened_.end())
    opened_.erase(opened_.begin());
  opened_[path] = opened;
  return opened;
}

GridHeader MeshGridSource::ReadHeader(const std::string& path) const {
  return Open(path)->header;
}

GridFile MeshGridSource::Read(const std::string& path, const ReadOptions& options) const {
  return ReadFrame(path, FrameKey{}, options);
}

std::string MeshGridSource::ElementAt(const std::string& path, double x, double y) const {
  const std::shared_ptr<const Opened> opened = Open(path);
  const MeshHit hit = opened->index->Locate(x, y);
  if (hit.triangle < 0) return "";
  return opened->format->ElementName(opened->layout, opened->layout.mesh.FaceOf(hit.triangle));
}

std::optional<FrameKey> MeshGridSource::TerrainIn(const std::string& path) const {
  const MeshLayout& layout = Open(path)->layout;
  if (!layout.bedIsGround ||
      layout.bed.size() != static_cast<std::size_t>(layout.mesh.ValueCount(layout.at)))
    return std::nullopt;
  FrameKey key;
  key.variable = kMeshBed;
  return key;
}

std::vector<Quantity> MeshGridSource::QuantitiesIn(const std::string& path) const {
  if (!Open(path)->layout.velocity) return {};
  return {Quantity::VelocityX, Quantity::VelocityY};
}

uint64_t MeshGridSource::InputBytes(const std::string& path) const {
  const std::optional<FileIdentity> identity = IdentityOf(path);
  if (!identity) throw GridError(Name(path) + " cannot be opened");
  return identity->size;
}

uint64_t MeshGridSource::HeldWhileReading(uint64_t inputBytes, std::size_t) const {
  // One step's values beside the grid: a share of the file, at most.
  return std::min<uint64_t>(inputBytes, 64 << 20);
}

std::vector<FrameRef> MeshGridSource::FramesIn(const std::string& path,
                                               const std::string& variable) const {
  const std::shared_ptr<const Opened> opened = Open(path);
  const MeshLayout& layout = opened->layout;
  std::vector<FrameRef> frames(static_cast<std::size_t>(layout.steps));
  for (std::size_t s = 0; s < frames.size(); ++s) {
    FrameRef& frame = frames[s];
    frame.path = path;
    frame.key.index = static_cast<int32_t>(s);
    frame.key.variable = variable;
    if (s < layout.times.size())
      if (const auto time = CfTime(layout.times[s], layout.timeUnits, layout.calendar))
        frame.time = *time;
    frame.label = frame.time.Known()  ? TimeText(frame.time)
                  : frames.size() > 1 ? "step " + std::to_string(s + 1)
                                      : "";
  }
  return frames;
}

namespace {

bool IsBed(const FrameKey& key) {
  return key.variable == kMeshBed;
}

void RequireFrame(const std::string& name, const MeshLayout& layout, const FrameKey& key) {
  if (IsBed(key) ? layout.bed.empty() : key.index < 0 || key.index >= layout.steps)
    throw GridError(name + (IsBed(key) ? std::string(" has no bed elevation")
                                       : " has no step " + std::to_string(key.index + 1)));
}

// A step's velocity x or y; the other quantities are the run's to derive.
MeshStep ReadQuantity(const MeshFormat& format, const std::string& path, const std::string& name,
                      const MeshLayout& layout, const FrameKey& key) {
  const std::optional<Quantity> q = QuantityNamed(key.quantity);
  if (!q || (*q != Quantity::VelocityX && *q != Quantity::VelocityY) || !layout.velocity)
    throw GridError(name + " holds no " + key.quantity);
  std::array<std::vector<float>, 2> both = format.ReadVelocity(path, name, layout, key.index);
  return {std::move(both[*q == Quantity::VelocityY ? 1 : 0]), {}};
}

}  // namespace

GridHeader MeshGridSource::ReadFrameHeader(const std::string& path, const FrameKey& key) const {
  const std::shared_ptr<const Opened> opened = Open(path);
  RequireFrame(Name(path), opened->layout, key);
  return opened->header;
}

GridFile MeshGridSource::ReadFrame(const std::string& path, const FrameKey& key,
                                   const ReadOptions& options) const {
  const std::shared_ptr<const Opened> opened = Open(path);
  const std::string name = Name(path);
  const MeshLayout& layout = opened->layout;
  RequireFrame(name, layout, key);
  if (options.cancel != nullptr && options.cancel->load()) throw ReadCancelled();
  const MeshStep step = IsBed(key) ? MeshStep{layout.bed, {}}
                        : key.quantity.empty()
                            ? opened->format->ReadDepth(path, name, layout, key.index)
                            : ReadQuantity(*opened->format, path, name, layout, key);
  if (step.values.size() != static_cast<std::size_t>(layout.mesh.ValueCount(layout.at)))
    throw GridError(name + ": step " + std::to_string(key.index + 1) + " holds " +
                    std::to_string(step.values.size()) + " values, not one per " +
                    (layout.at == MeshValuesAt::Nodes ? "node" : "element"));
  GridFile file;
  file.header = opened->header;
  file.grid = Grid(file.header.Cols, file.header.Rows);
  opened->Pixels().Interpolate(layout.mesh, layout.at, step.values, kMeshNoData, file.grid.Data(),
                               step.active, options.pool);
  AddProgress(options.bytesDone, InputBytes(path));
  return file;
}

}  // namespace qm
