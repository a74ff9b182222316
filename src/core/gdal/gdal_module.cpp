// The entry of the GDAL module: the GDAL grid source and PROJ's coordinate
// systems behind the seam the programs load on first use.
#include "core/gdal/coordinate_system.h"
#include "core/gdal/gdal_grid_source.h"
#include "core/gdal/hec_ras_format.h"
#include "core/gdal/remote_files.h"
#include "core/gdal/sww_format.h"
#include "core/gdal/ugrid_format.h"
#include "core/gdal/xmdf_format.h"
#include "core/meshfiles/mesh_grid_source.h"
#include "core/platform/remote_path.h"
#include "core/raster/grid_module.h"

namespace qm {

namespace {

// The meshes in NetCDF and HDF5 files, whose libraries the module brings.
std::vector<std::unique_ptr<MeshFormat>> BinaryMeshes() {
  std::vector<std::unique_ptr<MeshFormat>> formats;
  formats.push_back(std::make_unique<SwwFormat>());
  formats.push_back(std::make_unique<XmdfFormat>());
  formats.push_back(std::make_unique<HecRasFormat>());
  formats.push_back(std::make_unique<UgridFormat>());
  return formats;
}

class GdalGridModule final : public GridModule {
 public:
  const GridSource& Source() const override { return source_; }
  const GridSource& MeshSource() const override { return meshes_; }
  bool ReadsMesh(const std::string& path, const std::string& start) const override {
    return meshes_.FormatFor(path, start) != nullptr;
  }
  std::unique_ptr<const CoordinateSystem> ReadCrs(const std::string& wkt,
                                                  const std::string& name) const override {
    return std::make_unique<const ProjCoordinateSystem>(wkt, name);
  }
  std::optional<FileIdentity> RemoteIdentity(const std::string& path) const override {
    return qm::RemoteIdentity(path);
  }
  std::string WhyRemoteMissing(const std::string& path) const override {
    return WhyRemoteFileMissing(path);
  }
  std::vector<std::string> ListRemoteFolder(const std::string& folder) const override {
    return ReadRemoteFolder(folder);
  }

 private:
  GdalGridSource source_;
  MeshGridSource meshes_{BinaryMeshes()};
};

}  // namespace

}  // namespace qm

extern "C" __attribute__((visibility("default"))) const qm::GridModule* quillmere_grid_module(
    int version) {
  static const qm::GdalGridModule module;
  // The module's own copy of the core asks the server through GDAL directly.
  qm::SetRemoteFiles({&qm::RemoteIdentity, &qm::WhyRemoteFileMissing});
  return version == qm::kGridModuleVersion ? &module : nullptr;
}
