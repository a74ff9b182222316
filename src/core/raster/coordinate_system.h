// A grid's coordinate system: its name for the status bar, whether two are
// the same, and longitude and latitude of a map point. Read by the GDAL
// module (PROJ), so that a program that never meets one never loads it.
#pragma once

#include <optional>
#include <string>

namespace qm {

struct LonLat {
  double Lon = 0.0;
  double Lat = 0.0;
};

class CoordinateSystem {
 public:
  virtual ~CoordinateSystem() = default;

  // "EPSG:32633" when it matches an EPSG code, else its own name.
  virtual const std::string& Name() const = 0;
  // Of two read by the same module.
  virtual bool SameAs(const CoordinateSystem& other) const = 0;
  // As a .prj beside an Esri ASCII grid holds it (ESRI's WKT).
  virtual std::string EsriWkt() const = 0;
  // None when the point lies outside what the system can turn into degrees.
  virtual std::optional<LonLat> ToLonLat(double x, double y) const = 0;
};

}  // namespace qm
