#include "core/raster/quantity.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "core/raster/cell_rule.h"
#include "core/raster/float_rounding.h"

namespace qm {

namespace {

struct QuantityText {
  std::string_view name;
  std::string_view title;
  std::string_view unit;
};

constexpr std::array<QuantityText, kQuantities.size()> kTexts = {{
    {"depth", "Depth", "m"},
    {"level", "Water level", "m"},
    {"vx", "Velocity x", "m/s"},
    {"vy", "Velocity y", "m/s"},
    {"speed", "Speed", "m/s"},
}};

const QuantityText& TextOf(Quantity q) {
  return kTexts[static_cast<std::size_t>(q)];
}

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

}  // namespace

std::string_view QuantityName(Quantity q) {
  return TextOf(q).name;
}
std::string_view QuantityTitle(Quantity q) {
  return TextOf(q).title;
}
std::string_view QuantityUnit(Quantity q) {
  return TextOf(q).unit;
}

std::optional<Quantity> QuantityNamed(std::string_view name) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (Quantity q : kQuantities) {
    const std::string_view known = QuantityName(q);
    if (known.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(name[i]) == known[i];
    if (same) return q;
  }
  return std::nullopt;
}

float ShownThreshold(Quantity q) {
  return q == Quantity::Depth ? kWetDepth : -std::numeric_limits<float>::infinity();
}

bool IsShownCell(Quantity q, float value, float noData) {
  return IsWetCell(value, ShownThreshold(q), noData);
}

float SpeedOf(float vx, float vy, float noDataX, float noDataY) {
  if (!HasData(vx, noDataX) || !HasData(vy, noDataY)) return kNone;
  const double x = vx;
  const double y = vy;
  return RoundToFloat(std::sqrt(x * x + y * y));
}

float DepthFromLevel(float level, float terrain, float noDataLevel, float noDataTerrain) {
  if (!HasData(level, noDataLevel) || !HasData(terrain, noDataTerrain)) return kNone;
  const double depth = static_cast<double>(level) - static_cast<double>(terrain);
  return depth > 0.0 ? RoundToFloat(depth) : 0.0f;
}

void SpeedCells(std::span<const float> vx, std::span<const float> vy, float noDataX, float noDataY,
                std::span<float> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = SpeedOf(vx[i], vy[i], noDataX, noDataY);
}

void DepthFromLevelCells(std::span<const float> level, std::span<const float> terrain,
                         float noDataLevel, float noDataTerrain, std::span<float> out) {
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = DepthFromLevel(level[i], terrain[i], noDataLevel, noDataTerrain);
}

}  // namespace qm
