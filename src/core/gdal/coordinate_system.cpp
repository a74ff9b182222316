#include "core/gdal/coordinate_system.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <ogr_srs_api.h>

#include "core/gdal/gdal_dataset.h"
#include "core/raster/grid_file.h"
#include "core/text/crs_form.h"

namespace qm {

namespace {

// The EPSG code PROJ finds for it with full confidence, or its name.
std::string NameOf(OGRSpatialReferenceH srs) {
  const char* authority = OSRGetAuthorityName(srs, nullptr);
  const char* code = OSRGetAuthorityCode(srs, nullptr);
  if (authority && code) return std::string(authority) + ":" + code;
  int count = 0;
  int* confidence = nullptr;
  OGRSpatialReferenceH* matches = OSRFindMatches(srs, nullptr, &count, &confidence);
  std::string name;
  if (matches && count > 0 && confidence[0] >= 90) {
    authority = OSRGetAuthorityName(matches[0], nullptr);
    code = OSRGetAuthorityCode(matches[0], nullptr);
    if (authority && code) name = std::string(authority) + ":" + code;
  }
  OSRFreeSRSArray(matches);
  CPLFree(confidence);
  if (!name.empty()) return name;
  const char* own = OSRGetName(srs);
  return own && *own ? own : "an unnamed coordinate system";
}

// Each form by its own parser only: the one that takes any input also
// takes file names and addresses, and would open or fetch them.
bool Import(OGRSpatialReferenceH srs, const std::string& text) {
  switch (CrsFormOf(text)) {
    case CrsForm::Wkt: {
      char* wkt = const_cast<char*>(text.c_str());
      return OSRImportFromWkt(srs, &wkt) == OGRERR_NONE;
    }
    case CrsForm::Proj:
      return OSRImportFromProj4(srs, text.c_str()) == OGRERR_NONE;
    case CrsForm::ArcInfo: {
      char** lines = CSLTokenizeStringComplex(text.c_str(), "\r\n", FALSE, FALSE);
      const bool read = lines && OSRImportFromESRI(srs, lines) == OGRERR_NONE;
      CSLDestroy(lines);
      return read;
    }
    case CrsForm::Unknown:
      break;
  }
  return false;
}

}  // namespace

ProjCoordinateSystem::ProjCoordinateSystem(const std::string& wkt, const std::string& name) {
  EnsureGdal();
  const GdalQuiet quiet;
  srs_ = OSRNewSpatialReference(nullptr);
  auto srs = static_cast<OGRSpatialReferenceH>(srs_);
  if (!Import(srs, wkt)) {
    std::string why = GdalQuiet::LastError();
    OSRDestroySpatialReference(srs);
    throw GridError(name + ": PROJ cannot read this coordinate system" +
                    (why.empty() ? std::string() : ": " + why));
  }
  OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  name_ = NameOf(srs);
  OGRSpatialReferenceH degrees = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(degrees, 4326);
  OSRSetAxisMappingStrategy(degrees, OAMS_TRADITIONAL_GIS_ORDER);
  toDegrees_ = OCTNewCoordinateTransformation(srs, degrees);
  OSRDestroySpatialReference(degrees);
}

std::string ProjCoordinateSystem::EsriWkt() const {
  const char* const options[] = {"FORMAT=WKT1_ESRI", nullptr};
  char* text = nullptr;
  std::string wkt;
  if (OSRExportToWktEx(static_cast<OGRSpatialReferenceH>(srs_), &text, options) == OGRERR_NONE &&
      text)
    wkt = text;
  CPLFree(text);
  return wkt;
}

ProjCoordinateSystem::~ProjCoordinateSystem() {
  if (toDegrees_)
    OCTDestroyCoordinateTransformation(static_cast<OGRCoordinateTransformationH>(toDegrees_));
  OSRDestroySpatialReference(static_cast<OGRSpatialReferenceH>(srs_));
}

bool ProjCoordinateSystem::SameAs(const CoordinateSystem& other) const {
  const auto* proj = dynamic_cast<const ProjCoordinateSystem*>(&other);
  return proj && OSRIsSame(static_cast<OGRSpatialReferenceH>(srs_),
                           static_cast<OGRSpatialReferenceH>(proj->srs_)) != 0;
}

std::optional<LonLat> ProjCoordinateSystem::ToLonLat(double x, double y) const {
  if (!toDegrees_) return std::nullopt;
  const GdalQuiet quiet;
  double z = 0.0;
  if (!OCTTransform(static_cast<OGRCoordinateTransformationH>(toDegrees_), 1, &x, &y, &z))
    return std::nullopt;
  return LonLat{x, y};
}

}  // namespace qm
