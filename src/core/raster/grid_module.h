// What a grid module gives: a grid source and the coordinate systems that
// go with it, in a shared library loaded when a file first needs it. The
// programs then start without the libraries behind it (GDAL's, about a
// hundred, take most of a start-up to bind).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/raster/coordinate_system.h"
#include "core/raster/grid_source.h"

namespace qm {

class GridModule {
 public:
  virtual ~GridModule() = default;
  virtual const GridSource& Source() const = 0;
  // The NetCDF and HDF5 meshes (.sww, UGRID, XMDF, HEC-RAS) drawn as grids, and whether it
  // reads `path`, from its name and first bytes `start`.
  virtual const GridSource& MeshSource() const = 0;
  virtual bool ReadsMesh(const std::string& path, const std::string& start) const = 0;
  // Throws GridError "<name>: ..." when `wkt` names no system it can read.
  virtual std::unique_ptr<const CoordinateSystem> ReadCrs(const std::string& wkt,
                                                          const std::string& name) const = 0;
  // Files on a server (remote_path.h): a file's version, why it cannot be
  // had, and the names in a folder (throws GridError naming the folder).
  virtual std::optional<FileIdentity> RemoteIdentity(const std::string& path) const = 0;
  virtual std::string WhyRemoteMissing(const std::string& path) const = 0;
  virtual std::vector<std::string> ListRemoteFolder(const std::string& folder) const = 0;
};

// The module's one export, with C linkage: its GridModule, or null when the
// module was built for another `version` of this seam. Raise the version
// whenever a type that crosses it changes.
inline constexpr char kGridModuleEntry[] = "quillmere_grid_module";
inline constexpr int kGridModuleVersion = 6;
using GridModuleEntry = const GridModule* (*)(int version);

}  // namespace qm
