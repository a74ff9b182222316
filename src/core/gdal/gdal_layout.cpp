#include "core/gdal/gdal_layout.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/gdal/gdal_dataset.h"
#include "core/gdal/netcdf_layout.h"
#include "core/gdal/open_datasets.h"
#include "core/raster/float_rounding.h"
#include "core/raster/read_notes.h"
#include "core/time/cf_time.h"

namespace qm {

namespace {

constexpr const char* kSubdatasets = "SUBDATASETS";

// "SUBDATASET_2_NAME=NETCDF:"f.nc":depth" -> the subdataset's name.
bool SubdatasetName(const std::string& item, std::string& name) {
  const std::size_t eq = item.find('=');
  if (eq == std::string::npos || item.compare(eq - 5, 5, "_NAME") != 0) return false;
  name = item.substr(eq + 1);
  return true;
}

// The variable a subdataset name ends in: after the last ':' or '/'.
std::string VariableOf(const std::string& subdataset) {
  const std::size_t cut = subdataset.find_last_of(":/");
  return cut == std::string::npos ? subdataset : subdataset.substr(cut + 1);
}

std::vector<std::string> SubdatasetNames(const GdalDataset& dataset) {
  std::vector<std::string> names;
  std::string name;
  for (const std::string& item : dataset.Items(kSubdatasets))
    if (SubdatasetName(item, name)) names.push_back(name);
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::string Shortest(double d) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, d);
  return {text, r.ptr};
}

std::string BandItem(const GdalDataset& dataset, int band, const std::string& key) {
  const char* value =
      GDALGetMetadataItem(GDALGetRasterBand(dataset.Handle(), band), key.c_str(), nullptr);
  return value ? value : "";
}

// "{time,level}" -> {"time", "level"}
std::vector<std::string> ListItems(std::string text) {
  std::vector<std::string> out;
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return out;
  text = text.substr(1, text.size() - 2);
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    if (comma > at) out.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

bool IsTime(const GdalDataset& dataset, const std::string& dim) {
  const std::string units = dataset.Item(dim + "#units");
  return units.find(" since ") != std::string::npos || dataset.Item(dim + "#axis") == "T" ||
         dataset.Item(dim + "#standard_name") == "time";
}

// A band's place along one extra dimension of its variable.
struct DimensionStep {
  std::string dim;
  std::string value;  // of its coordinate variable, or its index without one
  bool hasVariable = false;
  std::string count;  // of steps, "" when unknown
  std::string units;
  std::string calendar;
  bool isTime = false;
};

// `time` is set when the dimension is a time with a unit.
std::string StepLabel(const DimensionStep& s, ModelTime& time) {
  if (!s.hasVariable) {
    const std::string of = s.count.empty() ? "" : " of " + s.count;
    return s.dim + " " + s.value + of + " (no time variable)";
  }
  if (s.isTime) {
    const auto cf = CfTime(std::strtod(s.value.c_str(), nullptr), s.units, s.calendar);
    if (!cf) return "time " + s.value;
    time = *cf;
    return TimeText(time);
  }
  return s.dim + " " + s.value;
}

// From the classic NetCDF reading's metadata.
std::string DimensionLabel(const GdalDataset& dataset, int band, const std::string& dim,
                           std::size_t dims, ModelTime& time) {
  DimensionStep s;
  s.dim = dim;
  s.value = BandItem(dataset, band, "NETCDF_DIM_" + dim);
  s.hasVariable = !dataset.Item("NETCDF_DIM_" + dim + "_VALUES").empty();
  const std::vector<std::string> def = ListItems(dataset.Item("NETCDF_DIM_" + dim + "_DEF"));
  s.count = !def.empty() ? def.front() : dims == 1 ? std::to_string(dataset.BandCount()) : "";
  s.units = dataset.Item(dim + "#units");
  s.calendar = dataset.Item(dim + "#calendar");
  s.isTime = IsTime(dataset, dim);
  return StepLabel(s, time);
}

// From a multidimensional array's bands: DIM_time_INDEX, _VALUE and _UNIT.
std::string ArrayBandLabel(const GdalDataset& dataset, int band, std::size_t dims,
                           ModelTime& time) {
  std::string label;
  char** items = GDALGetMetadata(GDALGetRasterBand(dataset.Handle(), band), nullptr);
  for (char** item = items; item && *item; ++item) {
    const std::string text = *item;
    const std::size_t end = text.find("_INDEX=");
    if (text.rfind("DIM_", 0) != 0 || end == std::string::npos) continue;
    DimensionStep s;
    s.dim = text.substr(4, end - 4);
    const std::string value = BandItem(dataset, band, "DIM_" + s.dim + "_VALUE");
    s.hasVariable = !value.empty();
    s.value = s.hasVariable ? value : std::to_string(std::atoi(text.c_str() + end + 7) + 1);
    s.count = dims == 1 ? std::to_string(dataset.BandCount()) : "";
    s.units = BandItem(dataset, band, "DIM_" + s.dim + "_UNIT");
    s.isTime = s.units.find(" since ") != std::string::npos || CfUnitSeconds(s.units).has_value();
    label += (label.empty() ? "" : ", ") + StepLabel(s, time);
  }
  return label;
}

std::size_t ArrayBandDims(const GdalDataset& dataset) {
  std::size_t dims = 0;
  char** items = GDALGetMetadata(GDALGetRasterBand(dataset.Handle(), 1), nullptr);
  for (char** item = items; item && *item; ++item)
    if (std::string(*item).rfind("DIM_", 0) == 0 &&
        std::string(*item).find("_INDEX=") != std::string::npos)
      ++dims;
  return dims;
}

// A time a band of a file without dimensions states, in clear forms only:
// its description, or a metadata item named for time.
ModelTime BandTime(const GdalDataset& dataset, int band) {
  GDALRasterBandH handle = GDALGetRasterBand(dataset.Handle(), band);
  for (const char* key : {"TIME", "time", "DATETIME", "datetime"}) {
    const char* item = GDALGetMetadataItem(handle, key, nullptr);
    if (item != nullptr)
      if (const auto t = StatedTime(item)) return *t;
  }
  const char* description = GDALGetDescription(handle);
  if (description != nullptr)
    if (const auto t = StatedTime(description)) return *t;
  return {};
}

void ReadFrameLabels(const GdalDataset& dataset, GdalLayout& layout) {
  const int bands = dataset.BandCount();
  const std::vector<std::string> dims = ListItems(dataset.Item("NETCDF_DIM_EXTRA"));
  const std::size_t arrayDims = bands > 0 ? ArrayBandDims(dataset) : 0;
  for (int b = 1; b <= bands; ++b) {
    ModelTime time;
    std::string label = arrayDims > 0 ? ArrayBandLabel(dataset, b, arrayDims, time) : "";
    for (const std::string& dim : dims)
      label += (label.empty() ? "" : ", ") + DimensionLabel(dataset, b, dim, dims.size(), time);
    if (dims.empty() && arrayDims == 0) time = BandTime(dataset, b);
    if (bands == 1 && dims.empty() && arrayDims == 0)
      label.clear();
    else if (label.empty())
      label = "band " + std::to_string(b);
    layout.labels.push_back(label);
    layout.times.push_back(time);
  }
}

std::string CrsWkt(const GdalDataset& dataset) {
  OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset.Handle());
  if (srs == nullptr) return "";
  char* wkt = nullptr;
  const char* options[] = {"FORMAT=WKT2_2018", nullptr};
  if (OSRExportToWktEx(srs, &wkt, options) != OGRERR_NONE) {
    CPLFree(wkt);
    return "";
  }
  std::string out = wkt ? wkt : "";
  CPLFree(wkt);
  return out;
}

bool IsNetCdf(const GdalDataset& dataset) {
  GDALDriverH driver = GDALGetDatasetDriver(dataset.Handle());
  return driver != nullptr && std::string(GDALGetDriverShortName(driver)) == "netCDF";
}

// `source` for `variable` of a NetCDF, or the array in its axes' order when
// GDAL's positional reading takes the wrong dimensions for x and y.
std::string InAxisOrder(const std::string& path, const GdalDataset& dataset,
                        const std::string& variable, const std::string& source) {
  if (!IsNetCdf(dataset)) return source;
  const std::string reordered = ReorderedSource(path, variable);
  return reordered.empty() ? source : reordered;
}

// A store of chunked arrays: GDAL's raster view of it splits each array by
// its time steps, so it is read through the multidimensional one.
bool IsZarr(const GdalDataset& dataset) {
  GDALDriverH driver = GDALGetDatasetDriver(dataset.Handle());
  return driver != nullptr && std::string(GDALGetDriverShortName(driver)) == "Zarr";
}

void RefuseMeshOf(const std::string& path, const GdalDataset& dataset) {
  RefuseMesh(path, dataset, IsNetCdf(dataset), DisplayName(path));
}

}  // namespace

std::vector<std::string> GdalVariables(const std::string& path) {
  const DatasetLease dataset = BorrowDataset(path, path, DisplayName(path));
  RefuseMeshOf(path, *dataset);
  if (IsZarr(*dataset)) {
    std::vector<std::string> arrays = GridArrays(path);
    return arrays.size() > 1 ? arrays : std::vector<std::string>{};
  }
  if (dataset->BandCount() > 0 || !BandStack(*dataset).empty()) return {};
  std::vector<std::string> variables;
  for (const std::string& name : SubdatasetNames(*dataset)) variables.push_back(VariableOf(name));
  return variables;
}

std::string GdalStandardName(const std::string& path, const std::string& variable) {
  // The NetCDF driver gives a variable's attributes as "<variable>#<name>".
  const DatasetLease dataset = BorrowDataset(GdalSourceOf(path, variable), path, DisplayName(path));
  return dataset->Item(variable + "#standard_name");
}

GridHeader GdalHeader(const GdalDataset& dataset, int band, const std::string& name, bool& flip) {
  GridHeader h;
  h.Cols = dataset.Cols();
  h.Rows = dataset.Rows();
  double gt[6] = {0, 1, 0, 0, 0, 1};
  flip = false;
  if (GDALGetGeoTransform(dataset.Handle(), gt) != CE_None) {
    // No georeference: cells count from the lower-left corner.
    NoteOnce(name +
             " has no georeference (or coordinates not evenly spaced): map positions count "
             "its cells from the lower-left corner");
    h.CellSize = 1.0;
  } else {
    if (gt[2] != 0 || gt[4] != 0)
      throw GridError(name + ": the grid is rotated (geotransform " + Shortest(gt[2]) + ", " +
                      Shortest(gt[4]) + "); only north-up grids are supported");
    if (!(gt[1] > 0) || !std::isfinite(gt[1]) || !(gt[5] != 0) || !std::isfinite(gt[5]) ||
        !std::isfinite(gt[0]) || !std::isfinite(gt[3]))
      throw GridError(name + ": the geotransform has cells of width " + Shortest(gt[1]) +
                      " and height " + Shortest(std::fabs(gt[5])) +
                      "; only grids whose columns run east are supported");
    flip = gt[5] > 0;
    const double south = flip ? gt[3] : gt[3] + h.Rows * gt[5];
    h.XllCorner = gt[0];
    h.YllCorner = south;
    h.CellSize = gt[1];
    const double height = std::fabs(gt[5]);
    if (height != h.CellSize) h.CellHeight = height;
  }
  // Showing the real part alone would be a silently wrong picture.
  const GDALDataType type = GDALGetRasterDataType(GDALGetRasterBand(dataset.Handle(), band));
  if (GDALDataTypeIsComplex(type))
    throw GridError(name + ": the cells are complex numbers (" + GDALGetDataTypeName(type) +
                    "); only real values can be shown");
  int has = 0;
  const double noData = GDALGetRasterNoDataValue(GDALGetRasterBand(dataset.Handle(), band), &has);
  h.HasNoData = has != 0;
  h.NoData = has ? RoundToFloat(noData) : 0.0f;
  return h;
}

namespace {

// The array of a Zarr store asked for, or its only one.
std::string ZarrSource(const std::string& path, const std::string& variable, std::string& chosen) {
  const std::string name = DisplayName(path);
  const std::vector<std::string> arrays = GridArrays(path);
  if (arrays.empty())
    throw GridError(name + ": the store holds no array of two dimensions or more");
  if (variable.empty()) {
    if (arrays.size() > 1)
      throw GridError(name + " holds several variables (" + Joined(arrays) +
                      "): choose one with --variable NAME");
    return ArrayGridSource(path, arrays.front());
  }
  if (std::find(arrays.begin(), arrays.end(), variable) == arrays.end())
    throw GridError(name + " has no variable '" + variable + "' (it holds " + Joined(arrays) + ")");
  chosen = variable;
  return ArrayGridSource(path, variable);
}

// What GDAL opens for `variable` of `path`: the path, or for a file of
// several variables the one asked for; `chosen` is the variable read.
std::string SourceOf(const std::string& path, const std::string& variable, std::string& chosen) {
  const std::string name = DisplayName(path);
  chosen.clear();
  const DatasetLease dataset = BorrowDataset(path, path, name);
  RefuseMeshOf(path, *dataset);
  if (IsZarr(*dataset)) return ZarrSource(path, variable, chosen);
  if (dataset->BandCount() == 0) {
    const std::vector<std::string> subdatasets = SubdatasetNames(*dataset);
    std::vector<std::string> variables;
    for (const std::string& s : subdatasets) variables.push_back(VariableOf(s));
    if (subdatasets.empty()) throw GridError(name + ": the file holds no raster");
    if (variable.empty())
      throw GridError(name + " holds several variables (" + Joined(variables) +
                      "): choose one with --variable NAME");
    std::size_t i = 0;
    while (i < variables.size() && variables[i] != variable) ++i;
    if (i == variables.size())
      throw GridError(name + " has no variable '" + variable + "' (it holds " + Joined(variables) +
                      ")");
    chosen = variable;
    return InAxisOrder(path, *dataset, variable, subdatasets[i]);
  }
  const std::string own = BandItem(*dataset, 1, "NETCDF_VARNAME");
  if (!variable.empty()) {
    if (own != variable)
      throw GridError(name + " has no variable '" + variable + "'" +
                      (own.empty() ? "" : " (it holds " + own + ")"));
    chosen = variable;
  }
  return own.empty() ? path : InAxisOrder(path, *dataset, own, path);
}

}  // namespace

std::string GdalSourceOf(const std::string& path, const std::string& variable) {
  std::string chosen;
  return SourceOf(path, variable, chosen);
}

DatasetLease OpenFirstRaster(const std::string& path) {
  std::string first;
  {
    DatasetLease dataset = BorrowDataset(path, path, DisplayName(path));
    if (dataset->BandCount() > 0) return dataset;
    if (IsZarr(*dataset)) {
      const std::vector<std::string> arrays = GridArrays(path);
      if (arrays.empty()) throw GridError(DisplayName(path) + ": the store holds no raster");
      first = ArrayGridSource(path, arrays.front());
    }
    if (first.empty()) {
      const std::vector<std::string> subdatasets = SubdatasetNames(*dataset);
      if (subdatasets.empty()) throw GridError(DisplayName(path) + ": the file holds no raster");
      first = subdatasets.front();
    }
  }  // given back before the next is asked for
  return BorrowDataset(first, path, DisplayName(path));
}

std::vector<std::string> GdalBandStack(const std::string& path) {
  const DatasetLease dataset = BorrowDataset(path, path, DisplayName(path));
  return dataset->BandCount() > 0 ? std::vector<std::string>{} : BandStack(*dataset);
}

std::string GdalCrsWkt(const GdalDataset& dataset) {
  return CrsWkt(dataset);
}

GdalLayout ReadGdalLayout(const std::string& path, const std::string& variable) {
  GdalLayout layout;
  layout.source = SourceOf(path, variable, layout.variable);
  const DatasetLease dataset = BorrowDataset(layout.source, path, DisplayName(path));
  bool flip = false;
  layout.header = GdalHeader(*dataset, 1, DisplayName(path), flip);
  ReadFrameLabels(*dataset, layout);
  layout.crsWkt = CrsWkt(*dataset);
  return layout;
}

}  // namespace qm
