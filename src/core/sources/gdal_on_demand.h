// The GDAL module, loaded when a file first needs it: the programs start
// without GDAL, PROJ, netCDF and HDF5, and a run of text grids never loads
// them.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/platform/remote_path.h"
#include "core/raster/grid_module.h"

namespace qm {

// The module at `path`; null when it cannot be loaded or is of another
// build, with `why` set to the reason (the loader's names what is missing).
const GridModule* LoadGridModule(const std::string& path, std::string& why);

// Where the GDAL module is: beside the installed programs, or in the build
// when the program runs from there.
std::string GdalModulePath();

// The GDAL module, loaded once per process; a failure to load it is kept
// and given again to every file that needs it. Throws GridError naming `file`
// (the file's name in messages).
const GridModule& GdalModule(const std::string& file);

// The module's mesh source when it reads `path` (first bytes `start`); null
// when it does not, or when the module cannot be loaded (GDAL's source then
// says why).
const GridSource* ModuleMeshSource(const std::string& path, const std::string& start);

// `wkt` read by the GDAL module. Throws GridError naming `name`.
std::unique_ptr<const CoordinateSystem> ReadCoordinateSystem(const std::string& wkt,
                                                             const std::string& name);

// Remote files (remote_path.h) asked of their servers through the module,
// loaded for them; SetRemoteFiles takes these.
RemoteFiles RemoteFilesThroughModule();

// The names in a remote folder. Throws GridError naming it.
std::vector<std::string> ListRemoteFolder(const std::string& folder);

// The GDAL grid source, loaded on its first call. Every call the GDAL source
// answers itself is passed on (Name and IsPlainText it leaves as they are).
class GdalOnDemand : public GridSource {
 public:
  GridHeader ReadHeader(const std::string& path) const override;
  GridFile Read(const std::string& path, const ReadOptions& options) const override;
  uint64_t InputBytes(const std::string& path) const override;
  uint64_t HeldWhileReading(uint64_t inputBytes, std::size_t threads) const override;
  std::vector<FrameRef> FramesIn(const std::string& path,
                                 const std::string& variable) const override;
  std::vector<std::string> Variables(const std::string& path) const override;
  std::string StandardName(const std::string& path, const std::string& variable) const override;
  GridHeader ReadFrameHeader(const std::string& path, const FrameKey& key) const override;
  GridFile ReadFrame(const std::string& path, const FrameKey& key,
                     const ReadOptions& options) const override;
  std::string CrsWkt(const std::string& path) const override;
  // Known without loading GDAL.
  std::vector<FileFormat> Formats() const override;
  void KeepFilesOpen(bool keep) const override;
  // The module's own: it holds its own copy of the core.
  std::vector<std::string> TakeNotes() const override;

 private:
  const GridSource& Loaded(const std::string& path) const;

  mutable std::mutex mutex_;
  mutable const GridSource* source_ = nullptr;
  mutable int keeps_ = 0;  // asked for before it was loaded
};

}  // namespace qm
