#include "core/gdal/gdal_dataset.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <mutex>
#include <string>

#include "core/raster/grid_file.h"

namespace qm {

void EnsureGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    // GDAL 3.6's NDF driver (a Landsat format no flood model writes) crashes
    // on a 70-byte file named *.nc that the fuzzer found; it is left out,
    // with any the user already skips.
    const char* skipped = CPLGetConfigOption("GDAL_SKIP", nullptr);
    const std::string skip = skipped && *skipped ? std::string(skipped) + " NDF" : "NDF";
    CPLSetConfigOption("GDAL_SKIP", skip.c_str());
    GDALAllRegister();
  });
}

GdalQuiet::GdalQuiet() {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  CPLErrorReset();
}

GdalQuiet::~GdalQuiet() {
  CPLPopErrorHandler();
}

std::string GdalQuiet::LastError() {
  const char* text = CPLGetLastErrorMsg();
  return text ? text : "";
}

GdalDataset::GdalDataset(const std::string& source, const std::string& name) {
  EnsureGdal();
  const GdalQuiet quiet;
  handle_ =
      GDALOpenEx(source.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (handle_ == nullptr) {
    std::string why = GdalQuiet::LastError();
    if (why.empty()) why = "not a grid file that the ASCII reader or GDAL can read";
    throw GridError(name + ": " + why);
  }
}

GdalDataset::~GdalDataset() {
  GDALClose(handle_);
}

int GdalDataset::Cols() const {
  return GDALGetRasterXSize(handle_);
}

int GdalDataset::Rows() const {
  return GDALGetRasterYSize(handle_);
}

int GdalDataset::BandCount() const {
  return GDALGetRasterCount(handle_);
}

std::string GdalDataset::Item(const std::string& key) const {
  const char* value = GDALGetMetadataItem(handle_, key.c_str(), nullptr);
  return value ? value : "";
}

std::vector<std::string> GdalDataset::Items(const char* domain) const {
  std::vector<std::string> out;
  for (char** item = GDALGetMetadata(handle_, domain); item && *item; ++item)
    out.emplace_back(*item);
  return out;
}

}  // namespace qm
