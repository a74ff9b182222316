// A grid's coordinate system, read by PROJ through GDAL's OSR: its name for
// the status bar, whether two are the same, and longitude and latitude of a
// map point.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qm {

struct LonLat {
  double Lon = 0.0;
  double Lat = 0.0;
};

class CoordinateSystem {
 public:
  // Throws GridError "<name>: ..." when PROJ cannot make sense of `wkt`.
  CoordinateSystem(const std::string& wkt, const std::string& name);
  ~CoordinateSystem();
  CoordinateSystem(const CoordinateSystem&) = delete;
  CoordinateSystem& operator=(const CoordinateSystem&) = delete;

  // "EPSG:32633" when it matches an EPSG code, else its own name.
  const std::string& Name() const { return name_; }
  bool SameAs(const CoordinateSystem& other) const;
  // As a .prj beside an Esri ASCII grid holds it (ESRI's WKT).
  std::string EsriWkt() const;
  // None when the point lies outside what the system can turn into degrees.
  std::optional<LonLat> ToLonLat(double x, double y) const;

 private:
  void* srs_ = nullptr;
  void* toDegrees_ = nullptr;  // none when PROJ has no way to degrees
  std::string name_;
};

}  // namespace qm
