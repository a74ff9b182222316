#include "core/sources/gdal_on_demand.h"

#include <filesystem>

#include "core/platform/platform.h"
#include "core/sources/classic_netcdf_check.h"

namespace qm {

namespace {

constexpr char kModuleName[] = "quillmere-gdal.so";

// The process's one attempt: the module, or why it could not be loaded.
struct Attempt {
  const GridModule* module = nullptr;
  std::string why;
};

bool Inside(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() &&
         path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

const GridModule* LoadGridModule(const std::string& path, std::string& why) {
  void* entry = LoadModuleSymbol(path, kGridModuleEntry, why);
  if (entry == nullptr) {
    why = "needs the GDAL module, which cannot be loaded: " + why;
    return nullptr;
  }
  const GridModule* module = reinterpret_cast<GridModuleEntry>(entry)(kGridModuleVersion);
  if (module == nullptr)
    why = "the GDAL module " + path + " is of another build of Quillmere; install them together";
  return module;
}

std::string GdalModulePath() {
  const std::string folder = ProgramFolder();
  // A program of the build takes the build's module, an installed one never.
  if (Inside(folder, QM_BUILD_DIR)) return QM_BUILD_MODULE_DIR "/" + std::string(kModuleName);
  return (std::filesystem::path(folder) / QM_MODULE_DIR_FROM_PROGRAM / kModuleName)
      .lexically_normal()
      .string();
}

const GridModule& GdalModule(const std::string& file) {
  static const Attempt attempt = [] {
    Attempt a;
    a.module = LoadGridModule(GdalModulePath(), a.why);
    return a;
  }();
  if (attempt.module == nullptr) throw GridError(file + ": " + attempt.why);
  return *attempt.module;
}

const GridSource* ModuleMeshSource(const std::string& path, const std::string& start) {
  try {
    CheckClassicNetCdf(path, start);
    const GridModule& module = GdalModule(DisplayName(path));
    return module.ReadsMesh(path, start) ? &module.MeshSource() : nullptr;
  } catch (const GridError&) {
    return nullptr;
  }
}

RemoteFiles RemoteFilesThroughModule() {
  RemoteFiles files;
  files.identity = [](const std::string& path) -> std::optional<FileIdentity> {
    try {
      return GdalModule(DisplayName(path)).RemoteIdentity(path);
    } catch (const GridError&) {
      return std::nullopt;
    }
  };
  files.whyMissing = [](const std::string& path) -> std::string {
    try {
      return GdalModule(DisplayName(path)).WhyRemoteMissing(path);
    } catch (const GridError& e) {
      return e.what();
    }
  };
  return files;
}

std::vector<std::string> ListRemoteFolder(const std::string& folder) {
  return GdalModule(DisplayName(folder)).ListRemoteFolder(folder);
}

std::unique_ptr<const CoordinateSystem> ReadCoordinateSystem(const std::string& wkt,
                                                             const std::string& name) {
  return GdalModule(name).ReadCrs(wkt, name);
}

const GridSource& GdalOnDemand::Loaded(const std::string& path) const {
  // GDAL and netCDF-C trust a header's sizes: a forged one could end us.
  CheckClassicNetCdf(path);
  std::lock_guard lock(mutex_);
  if (source_ == nullptr) {
    const GridSource& source = GdalModule(DisplayName(path)).Source();
    for (int i = 0; i < keeps_; ++i) source.KeepFilesOpen(true);
    source_ = &source;
  }
  return *source_;
}

GridHeader GdalOnDemand::ReadHeader(const std::string& path) const {
  return Loaded(path).ReadHeader(path);
}

GridFile GdalOnDemand::Read(const std::string& path, const ReadOptions& options) const {
  return Loaded(path).Read(path, options);
}

uint64_t GdalOnDemand::InputBytes(const std::string& path) const {
  return Loaded(path).InputBytes(path);
}

uint64_t GdalOnDemand::HeldWhileReading(uint64_t inputBytes, std::size_t threads) const {
  std::lock_guard lock(mutex_);
  // Not loaded yet: at most all of its input.
  return source_ ? source_->HeldWhileReading(inputBytes, threads) : inputBytes;
}

std::vector<FrameRef> GdalOnDemand::FramesIn(const std::string& path,
                                             const std::string& variable) const {
  return Loaded(path).FramesIn(path, variable);
}

std::vector<std::string> GdalOnDemand::Variables(const std::string& path) const {
  return Loaded(path).Variables(path);
}

std::string GdalOnDemand::StandardName(const std::string& path, const std::string& variable) const {
  return Loaded(path).StandardName(path, variable);
}

GridHeader GdalOnDemand::ReadFrameHeader(const std::string& path, const FrameKey& key) const {
  return Loaded(path).ReadFrameHeader(path, key);
}

GridFile GdalOnDemand::ReadFrame(const std::string& path, const FrameKey& key,
                                 const ReadOptions& options) const {
  return Loaded(path).ReadFrame(path, key, options);
}

std::vector<FileFormat> GdalOnDemand::Formats() const {
  return {FileFormat{"GeoTIFF", {"*.tif", "*.tiff"}}, FileFormat{"NetCDF", {"*.nc"}},
          FileFormat{"Other rasters", {"*.flt", "*.img", "*.vrt", "*.sdat", "*.sgrd", "*.grd"}}};
}

std::string GdalOnDemand::CrsWkt(const std::string& path) const {
  return Loaded(path).CrsWkt(path);
}

void GdalOnDemand::KeepFilesOpen(bool keep) const {
  std::lock_guard lock(mutex_);
  keeps_ += keep ? 1 : -1;
  if (source_ != nullptr) source_->KeepFilesOpen(keep);
}

std::vector<std::string> GdalOnDemand::TakeNotes() const {
  std::lock_guard lock(mutex_);
  return source_ ? source_->TakeNotes() : std::vector<std::string>{};
}

}  // namespace qm
