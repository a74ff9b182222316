#include "core/gdal/netcdf_layout.h"

#include <cpl_string.h>
#include <gdal.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "core/platform/platform.h"
#include "core/raster/grid_file.h"

namespace qm {

namespace {

// "SUBDATASET_2_DESC=[4x3] volumes (32-bit integer)" -> {"[4x3]", "volumes"}
std::optional<std::pair<std::string, std::string>> ShapeAndVariable(const std::string& item) {
  const std::size_t eq = item.find('=');
  if (eq == std::string::npos || eq < 5 || item.compare(eq - 5, 5, "_DESC") != 0)
    return std::nullopt;
  const std::string desc = item.substr(eq + 1);
  const std::size_t shapeEnd = desc.find("] ");
  if (desc.empty() || desc.front() != '[' || shapeEnd == std::string::npos) return std::nullopt;
  const std::size_t nameEnd = desc.find(' ', shapeEnd + 2);
  return std::pair{
      desc.substr(0, shapeEnd + 1),
      desc.substr(shapeEnd + 2,
                  nameEnd == std::string::npos ? std::string::npos : nameEnd - (shapeEnd + 2))};
}

// The number of "Band12", or none for any other name.
std::optional<int> BandNumber(const std::string& variable) {
  if (variable.size() < 5 || variable.compare(0, 4, "Band") != 0 || variable[4] < '0' ||
      variable[4] > '9')
    return std::nullopt;
  int number = 0;
  const char* end = variable.data() + variable.size();
  const auto [stop, error] = std::from_chars(variable.data() + 4, end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What was found in a file as it is now, by what was asked of it.
struct Findings {
  std::mutex mutex;
  std::map<std::string, std::string> found;
};

std::string IdentityTextOf(const std::string& path) {
  const std::optional<FileIdentity> identity = IdentityOf(path);
  return identity ? IdentityText(*identity) : "";
}

// `look` at `path`, or what it found before while the file is unchanged.
std::string Remembered(const std::string& path, const std::string& question,
                       const std::function<std::string()>& look) {
  static Findings* findings = new Findings;  // used until the last thread ends
  const std::string key = path + '\n' + question + '\n' + IdentityTextOf(path);
  {
    std::lock_guard lock(findings->mutex);
    const auto it = findings->found.find(key);
    if (it != findings->found.end()) return it->second;
  }
  std::string answer = look();
  std::lock_guard lock(findings->mutex);
  if (findings->found.size() > 4096) findings->found.clear();
  findings->found.emplace(key, answer);
  return answer;
}

// The multidimensional view of a file, for one look at it.
class Multidimensional {
 public:
  explicit Multidimensional(const std::string& path)
      : dataset_(GDALOpenEx(path.c_str(), GDAL_OF_MULTIDIM_RASTER | GDAL_OF_READONLY, nullptr,
                            nullptr, nullptr)),
        root_(dataset_ ? GDALDatasetGetRootGroup(dataset_) : nullptr) {}
  ~Multidimensional() {
    if (root_) GDALGroupRelease(root_);
    if (dataset_) GDALClose(dataset_);
  }
  Multidimensional(const Multidimensional&) = delete;
  Multidimensional& operator=(const Multidimensional&) = delete;

  GDALGroupH Root() const { return root_; }

 private:
  GDALDatasetH dataset_;
  GDALGroupH root_;
};

std::string AttributeText(GDALMDArrayH array, const char* name) {
  GDALAttributeH attribute = GDALMDArrayGetAttribute(array, name);
  if (attribute == nullptr) return "";
  const char* text = GDALAttributeReadAsString(attribute);
  std::string out = text ? text : "";
  GDALAttributeRelease(attribute);
  return out;
}

// UGRID names its mesh by a variable of cf_role mesh_topology, and each
// variable on it by `mesh` and `location` attributes.
bool HoldsUgrid(const std::string& path) {
  const GdalQuiet quiet;
  const Multidimensional file(path);
  if (file.Root() == nullptr) return false;
  char** names = GDALGroupGetMDArrayNames(file.Root(), nullptr);
  bool mesh = false;
  for (char** name = names; name && *name && !mesh; ++name) {
    GDALMDArrayH array = GDALGroupOpenMDArray(file.Root(), *name, nullptr);
    if (array == nullptr) continue;
    mesh = AttributeText(array, "cf_role") == "mesh_topology" ||
           (!AttributeText(array, "mesh").empty() && !AttributeText(array, "location").empty());
    GDALMDArrayRelease(array);
  }
  CSLDestroy(names);
  return mesh;
}

// ANUGA keeps its triangles as three point numbers each in `volumes`.
bool HoldsTriangles(const GdalDataset& root) {
  for (const std::string& item : root.Items("SUBDATASETS")) {
    const auto shaped = ShapeAndVariable(item);
    if (shaped && shaped->second == "volumes" && EndsWith(shaped->first, "x3]")) return true;
  }
  return false;
}

char AxisOf(GDALDimensionH dim) {
  const char* type = GDALDimensionGetType(dim);
  const std::string t = type ? type : "";
  if (t == "HORIZONTAL_X") return 'X';
  if (t == "HORIZONTAL_Y") return 'Y';
  return 0;
}

// The places of x and y among the dimensions of `array`; none when either
// is unknown or found twice.
std::optional<std::pair<std::size_t, std::size_t>> XyPlaces(GDALMDArrayH array) {
  std::size_t count = 0;
  GDALDimensionH* dims = GDALMDArrayGetDimensions(array, &count);
  std::optional<std::size_t> x, y;
  bool twice = false;
  for (std::size_t i = 0; i < count; ++i) {
    const char axis = AxisOf(dims[i]);
    std::optional<std::size_t>& place = axis == 'X' ? x : y;
    if (axis == 0) continue;
    twice = twice || place.has_value();
    place = i;
  }
  GDALReleaseDimensions(dims, count);
  if (!x || !y || twice) return std::nullopt;
  return std::pair{*x, *y};
}

}  // namespace

void RefuseMesh(const std::string& path, const GdalDataset& root, bool netCdf,
                const std::string& name) {
  const bool mesh =
      HoldsTriangles(root) ||
      (netCdf && Remembered(path, "mesh", [&] { return HoldsUgrid(path) ? "yes" : ""; }) == "yes");
  if (mesh) throw GridError(name + " holds an unstructured mesh, not a grid");
}

std::vector<std::string> GridArrays(const std::string& path) {
  const GdalQuiet quiet;
  const Multidimensional file(path);
  std::vector<std::string> out;
  if (file.Root() == nullptr) return out;
  char** names = GDALGroupGetMDArrayNames(file.Root(), nullptr);
  for (char** name = names; name && *name; ++name) {
    GDALMDArrayH array = GDALGroupOpenMDArray(file.Root(), *name, nullptr);
    if (array == nullptr) continue;
    if (GDALMDArrayGetDimensionCount(array) >= 2) out.emplace_back(*name);
    GDALMDArrayRelease(array);
  }
  CSLDestroy(names);
  return out;
}

std::string ArrayGridSource(const std::string& path, const std::string& array) {
  const GdalQuiet quiet;
  const Multidimensional file(path);
  GDALMDArrayH opened =
      file.Root() ? GDALGroupOpenMDArray(file.Root(), array.c_str(), nullptr) : nullptr;
  if (opened == nullptr) return ArraySource(path, array, 1, 0);
  const std::size_t n = GDALMDArrayGetDimensionCount(opened);
  const auto places = XyPlaces(opened);
  GDALMDArrayRelease(opened);
  return places ? ArraySource(path, array, places->first, places->second)
                : ArraySource(path, array, n - 1, n - 2);
}

std::vector<std::string> BandStack(const GdalDataset& root) {
  std::vector<std::pair<int, std::string>> bands;
  std::string shape;
  for (const std::string& item : root.Items("SUBDATASETS")) {
    const auto shaped = ShapeAndVariable(item);
    if (!shaped) continue;
    const std::optional<int> number = BandNumber(shaped->second);
    if (!number || (!shape.empty() && shaped->first != shape)) return {};
    shape = shaped->first;
    bands.emplace_back(*number, shaped->second);
  }
  if (bands.size() < 2) return {};
  std::stable_sort(bands.begin(), bands.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (auto& [number, name] : bands) names.push_back(std::move(name));
  return names;
}

std::string ReorderedSource(const std::string& path, const std::string& variable) {
  return Remembered(path, "axes of " + variable, [&] {
    const GdalQuiet quiet;
    const Multidimensional file(path);
    GDALMDArrayH array =
        file.Root() ? GDALGroupOpenMDArray(file.Root(), variable.c_str(), nullptr) : nullptr;
    if (array == nullptr) return std::string();
    const auto places = XyPlaces(array);
    const std::size_t n = GDALMDArrayGetDimensionCount(array);
    GDALMDArrayRelease(array);
    if (!places || n < 2 || (places->first == n - 1 && places->second == n - 2))
      return std::string();
    return ArraySource(path, variable, places->first, places->second);
  });
}

}  // namespace qm
