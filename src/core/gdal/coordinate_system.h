// A coordinate system read by PROJ through GDAL's OSR.
#pragma once

#include <optional>
#include <string>

#include "core/raster/coordinate_system.h"

namespace qm {

class ProjCoordinateSystem final : public CoordinateSystem {
 public:
  // Throws GridError "<name>: ..." when PROJ cannot make sense of `wkt`.
  ProjCoordinateSystem(const std::string& wkt, const std::string& name);
  ~ProjCoordinateSystem() override;
  ProjCoordinateSystem(const ProjCoordinateSystem&) = delete;
  ProjCoordinateSystem& operator=(const ProjCoordinateSystem&) = delete;

  const std::string& Name() const override { return name_; }
  bool SameAs(const CoordinateSystem& other) const override;
  std::string EsriWkt() const override;
  std::optional<LonLat> ToLonLat(double x, double y) const override;

 private:
  void* srs_ = nullptr;
  void* toDegrees_ = nullptr;  // none when PROJ has no way to degrees
  std::string name_;
};

}  // namespace qm
