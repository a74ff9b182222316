#include "core/gdal/hec_ras_format.h"

#include <array>
#include <cstdio>

#include "core/gdal/hdf5_file.h"
#include "core/raster/grid_file.h"
#include "core/text/ascii_case.h"
#include "core/time/model_time.h"

namespace qm {

namespace {

const std::string kAreas = "Geometry/2D Flow Areas";
const std::string kSeries =
    "Results/Unsteady/Output/Output Blocks/Base Output/Unsteady Time Series";
constexpr int kMostFacePoints = 8;
constexpr double kDay = 86400;

std::vector<std::string> FlowAreas(const Hdf5File& file) {
  std::vector<std::string> areas;
  for (const std::string& member : file.Members(kAreas))
    if (file.Has(kAreas + "/" + member + "/FacePoints Coordinate")) areas.push_back(member);
  return areas;
}

std::string Output(const std::string& area, const char* what) {
  return kSeries + "/2D Flow Areas/" + area + "/" + what;
}

std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what;
}

// The steps' times: from the time stamps as dates where they all read as
// such, else the output's days since the start.
void ReadTimes(const Hdf5File& file, MeshLayout& layout) {
  const std::vector<double> days = file.Doubles(kSeries + "/Time");
  layout.steps = static_cast<int32_t>(days.size());
  const std::string stamps = kSeries + "/Time Date Stamp";
  if (file.Has(stamps)) {
    std::vector<double> dates;
    for (const std::string& text : file.Texts(stamps))
      if (const auto seconds = HecTimeStamp(text)) dates.push_back(*seconds);
    if (dates.size() == days.size()) {
      layout.times = std::move(dates);
      layout.timeUnits = "seconds since 1970-01-01 00:00:00";
      return;
    }
  }
  layout.times = days;
  layout.timeUnits = "days";
}

// One area's cells added to the mesh being built. Throws GridError.
struct MeshParts {
  std::vector<double> x, y;
  std::vector<int32_t> nodes;
  std::vector<uint8_t> sizes;
  std::vector<float> bed;
  std::vector<int32_t> valueOfFace;
  int32_t values = 0;  // every area's cells before this one, virtual ones included
};

void AddArea(const Hdf5File& file, const std::string& area, const std::string& series,
             std::size_t steps, MeshParts& parts) {
  const std::string& name = file.Name();
  const std::string group = kAreas + "/" + area;
  const std::string where = " of 2D flow area " + area;
  const std::vector<std::size_t> pointShape = file.Shape(group + "/FacePoints Coordinate");
  const std::vector<std::size_t> cellShape = file.Shape(group + "/Cells FacePoint Indexes");
  if (pointShape.size() != 2 || pointShape[1] != 2)
    throw GridError(name + ": FacePoints Coordinate" + where + " is not an x and y per point");
  if (cellShape.size() != 2)
    throw GridError(name + ": Cells FacePoint Indexes" + where + " is not a table of cells");
  const std::size_t points = pointShape[0], cells = cellShape[0], width = cellShape[1];
  const std::vector<std::size_t> centres = file.Shape(group + "/Cells Center Coordinate");
  const std::vector<float> lowest = file.Floats(group + "/Cells Minimum Elevation");
  if (centres.empty() || centres[0] != cells || lowest.size() != cells)
    throw GridError(name + where + " has " + Count(cells, "cells") + " of face points, " +
                    Count(centres.empty() ? 0 : centres[0], "cell centres") + " and " +
                    Count(lowest.size(), "minimum elevations"));
  const std::vector<std::size_t> shape = file.Shape(series);
  if (shape.size() != 2 || shape[0] != steps)
    throw GridError(name + ": " + series + " has " + Count(shape.empty() ? 0 : shape[0], "steps") +
                    " but Time has " + Count(steps, "steps"));
  if (shape[1] != cells)
    throw GridError(name + ": " + series + " holds " + Count(shape[1], "values") +
                    " a step, but the area has " + Count(cells, "cells"));
  const std::vector<double> xy = file.Doubles(group + "/FacePoints Coordinate");
  const std::vector<int32_t> table = file.Ints(group + "/Cells FacePoint Indexes");
  const auto base = static_cast<int32_t>(parts.x.size());
  for (std::size_t p = 0; p < points; ++p) {
    parts.x.push_back(xy[2 * p]);
    parts.y.push_back(xy[2 * p + 1]);
  }
  for (std::size_t c = 0; c < cells; ++c) {
    std::size_t used = 0;
    while (used < width && table[c * width + used] >= 0) ++used;
    if (used < 3) continue;
    if (used > kMostFacePoints)
      throw GridError(name + ": cell " + std::to_string(c + 1) + where + " has " +
                      Count(used, "face points") + "; at most " + std::to_string(kMostFacePoints) +
                      " are read");
    for (std::size_t k = 0; k < used; ++k) {
      const int32_t point = table[c * width + k];
      if (static_cast<std::size_t>(point) >= points)
        throw GridError(name + ": cell " + std::to_string(c + 1) + where +
                        " points at face point " + std::to_string(point) +
                        ", which the area does not have (it has " + std::to_string(points) + ")");
      parts.nodes.push_back(base + point);
    }
    parts.sizes.push_back(static_cast<uint8_t>(used));
    parts.bed.push_back(lowest[c]);
    parts.valueOfFace.push_back(parts.values + static_cast<int32_t>(c));
  }
  parts.values += static_cast<int32_t>(cells);
}

}  // namespace

std::optional<double> HecTimeStamp(const std::string& text) {
  static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
  char month[4] = {};
  if (std::sscanf(text.c_str(), "%2d%3c%4d %2d:%2d:%2d%n", &day, month, &year, &hour, &minute,
                  &second, &used) != 6 ||
      static_cast<std::size_t>(used) != text.size())
    return std::nullopt;
  std::size_t m = 0;
  while (m < kMonths.size() && AsciiLower(month) != kMonths[m]) ++m;
  if (m == kMonths.size() || hour > 24 || (hour == 24 && (minute || second))) return std::nullopt;
  char iso[32];
  std::snprintf(iso, sizeof iso, "%04d-%02zu-%02d %02d:%02d:%02d", year, m + 1, day,
                hour == 24 ? 0 : hour, minute, second);
  const std::optional<ModelTime> time = StatedTime(iso);
  if (!time || time->kind != ModelTime::Kind::Date) return std::nullopt;
  return time->seconds + (hour == 24 ? kDay : 0);
}

bool HecRasFormat::Reads(const std::string& path, std::string_view start) const {
  if (!NameEnds(path, ".hdf") || !Hdf5Start(start)) return false;
  try {
    const Hdf5File file(path, path);
    return file.Has(kSeries + "/Time") && !FlowAreas(file).empty();
  } catch (const GridError&) {
    return false;
  }
}

MeshLayout HecRasFormat::ReadLayout(const std::string& path, const std::string& name) const {
  const Hdf5File file(path, name);
  const std::vector<std::string> areas = FlowAreas(file);
  if (areas.empty()) throw GridError(name + " holds no 2D flow area");
  MeshLayout layout;
  ReadTimes(file, layout);
  // Depth where every area has it (newer versions write it), else the level.
  layout.level = false;
  for (const std::string& area : areas)
    if (!file.Has(Output(area, "Depth"))) layout.level = true;
  MeshParts parts;
  for (const std::string& area : areas) {
    const std::string series = Output(area, layout.level ? "Water Surface" : "Depth");
    if (!file.Has(series)) throw GridError(name + " has no dataset " + series);
    layout.partNames.push_back(area);
    layout.partFirst.push_back(parts.values);
    AddArea(file, area, series, layout.times.size(), parts);
    layout.valuePaths.push_back(series);
  }
  try {
    layout.mesh =
        Mesh(std::move(parts.x), std::move(parts.y), parts.nodes, parts.sizes, kMostFacePoints);
  } catch (const MeshFault& fault) {
    throw GridError(name + ": " + fault.what());
  }
  layout.at = MeshValuesAt::Faces;
  layout.bed = std::move(parts.bed);
  layout.valueOfFace = std::move(parts.valueOfFace);
  return layout;
}

std::string HecRasFormat::ElementName(const MeshLayout& layout, int32_t face) const {
  const int32_t value = layout.valueOfFace[static_cast<std::size_t>(face)];
  std::size_t part = 0;
  while (part + 1 < layout.partFirst.size() && layout.partFirst[part + 1] <= value) ++part;
  return "cell " + std::to_string(value - layout.partFirst[part]) + " of " + layout.partNames[part];
}

MeshStep HecRasFormat::ReadDepth(const std::string& path, const std::string& name,
                                 const MeshLayout& layout, int32_t step) const {
  const Hdf5File file(path, name);
  std::vector<float> all;
  for (const std::string& series : layout.valuePaths) {
    const std::vector<std::size_t> shape = file.Shape(series);
    if (shape.size() != 2 || static_cast<int32_t>(shape[0]) <= step)
      throw GridError(name + ": " + series + " has no step " + std::to_string(step + 1));
    const std::vector<float> row =
        file.Floats(series, {static_cast<std::size_t>(step), 0}, {1, shape[1]});
    all.insert(all.end(), row.begin(), row.end());
  }
  MeshStep out;
  out.values.resize(layout.valueOfFace.size());
  for (std::size_t f = 0; f < out.values.size(); ++f) {
    const auto at = static_cast<std::size_t>(layout.valueOfFace[f]);
    if (at >= all.size()) throw GridError(name + " has changed since it was opened");
    out.values[f] = all[at] - (layout.level ? layout.bed[f] : 0.0f);
  }
  return out;
}

}  // namespace qm
