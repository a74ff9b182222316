#include "core/sources/file_sources.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/asc/ascii_grid_source.h"
#include "core/meshfiles/mesh_grid_source.h"
#include "core/meshfiles/sms_format.h"
#include "core/sources/classic_netcdf_check.h"
#include "core/sources/gdal_on_demand.h"
#include "core/sources/source_registry.h"

namespace qm {

namespace {

std::vector<std::unique_ptr<MeshFormat>> TextMeshFormats() {
  std::vector<std::unique_ptr<MeshFormat>> formats;
  formats.push_back(std::make_unique<SmsFormat>());
  return formats;
}

// The NetCDF and HDF5 meshes, read inside the GDAL module, which is loaded only for them.
// Any other file is known now, from the bytes already read, to need no look
// at a NetCDF header: GDAL's source would otherwise open it to see.
const GridSource* ModuleMeshes(const std::string& path, std::string_view start) {
  if (NetCdfStart(start)) return ModuleMeshSource(path, std::string(start));
  CheckClassicNetCdf(path, start);
  return nullptr;
}

// Our reader for text grids (it is many times faster than GDAL's), GDAL for
// every other raster.
struct Sources {
  MeshGridSource textMeshes{TextMeshFormats()};
  AsciiGridSource ascii;
  GdalOnDemand gdal;
  SourceRegistry registry{{&ascii, &textMeshes}, gdal, ModuleMeshes};
  Sources() { SetRemoteFiles(RemoteFilesThroughModule()); }
};

}  // namespace

const GridSources& FileSources() {
  static const Sources* sources = new Sources;  // used until the last thread ends
  return sources->registry;
}

}  // namespace qm
