// What a frame's values mean: depth, water level, velocity x and y, speed.
// Each has its name on the command line, its title and unit in the legend and
// its rule for which cells are drawn (the cell rule itself is cell_rule.h's).
// Derived values are worked out cell by cell where they are drawn or mapped,
// never stored: speed from the velocity pair, depth from level - terrain.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

enum class Quantity : uint8_t { Depth, Level, VelocityX, VelocityY, Speed };

inline constexpr std::array<Quantity, 5> kQuantities = {
    Quantity::Depth, Quantity::Level, Quantity::VelocityX, Quantity::VelocityY, Quantity::Speed};

// "depth", "level", "vx", "vy", "speed": the name `--quantity` takes.
std::string_view QuantityName(Quantity q);
// The quantity of a name QuantityName gives (any case); none for another.
std::optional<Quantity> QuantityNamed(std::string_view name);
// "Depth", "Water level", "Velocity x", "Velocity y", "Speed".
std::string_view QuantityTitle(Quantity q);
// "m" or "m/s".
std::string_view QuantityUnit(Quantity q);

// Whether a cell of `q` is drawn in colour: depth where it is wet, every other
// quantity where it has data. NaN `noData` stands for none.
bool IsShownCell(Quantity q, float value, float noData);
// The colouring's wet threshold that draws just those cells: the wet depth,
// or minus infinity, above which every cell with data lies.
float ShownThreshold(Quantity q);

// A derived cell is NaN where an input has no data (NaN is never wet and
// never in a range). Each is worked out in double and rounded once.
//
// The length of the velocity (vx, vy).
float SpeedOf(float vx, float vy, float noDataX, float noDataY);
// The depth of water at `level` over ground at `terrain`: 0 (dry) where the
// level is at or below the ground.
float DepthFromLevel(float level, float terrain, float noDataLevel, float noDataTerrain);

// The same over whole grids of one size, into `out`.
void SpeedCells(std::span<const float> vx, std::span<const float> vy, float noDataX, float noDataY,
                std::span<float> out);
void DepthFromLevelCells(std::span<const float> level, std::span<const float> terrain,
                         float noDataLevel, float noDataTerrain, std::span<float> out);

}  // namespace qm
