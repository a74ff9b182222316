#include "core/gdal/netcdf_file.h"

#include <netcdf.h>

#include <numeric>

#include "core/gdal/gdal_dataset.h"
#include "core/raster/grid_file.h"

namespace qm {

namespace {

std::recursive_mutex& NetCdfLibrary() {
  static std::recursive_mutex library;
  return library;
}

}  // namespace

NetCdfFile::NetCdfFile(const std::string& path, const std::string& name)
    : lock_(NetCdfLibrary()), name_(name) {
  QuietHdf5OnThisThread();
  const int status = nc_open(path.c_str(), NC_NOWRITE, &id_);
  if (status != NC_NOERR) {
    id_ = -1;
    throw GridError(name_ + " cannot be read as NetCDF: " + nc_strerror(status));
  }
}

NetCdfFile::~NetCdfFile() {
  if (id_ >= 0) nc_close(id_);
}

void NetCdfFile::Check(int status, const std::string& what) const {
  if (status != NC_NOERR) throw GridError(name_ + ": " + what + ": " + nc_strerror(status));
}

std::optional<int> NetCdfFile::Variable(const std::string& variable) const {
  int id = -1;
  if (nc_inq_varid(id_, variable.c_str(), &id) != NC_NOERR) return std::nullopt;
  return id;
}

int NetCdfFile::NeedVariable(const std::string& variable) const {
  const std::optional<int> id = Variable(variable);
  if (!id) throw GridError(name_ + " has no variable " + variable);
  return *id;
}

std::vector<std::string> NetCdfFile::VariableNames() const {
  int count = 0;
  Check(nc_inq_nvars(id_, &count), "its variables");
  std::vector<std::string> names;
  for (int v = 0; v < count; ++v) names.push_back(VariableName(v));
  return names;
}

std::string NetCdfFile::VariableName(int variable) const {
  char name[NC_MAX_NAME + 1] = {};
  Check(nc_inq_varname(id_, variable, name), "a variable's name");
  return name;
}

std::vector<int> NetCdfFile::Dimensions(int variable) const {
  int count = 0;
  Check(nc_inq_varndims(id_, variable, &count), "the dimensions of " + VariableName(variable));
  std::vector<int> dims(static_cast<std::size_t>(count));
  Check(nc_inq_vardimid(id_, variable, dims.data()), "the dimensions of " + VariableName(variable));
  return dims;
}

std::vector<std::size_t> NetCdfFile::Shape(int variable) const {
  std::vector<std::size_t> shape;
  for (int dim : Dimensions(variable)) {
    std::size_t length = 0;
    Check(nc_inq_dimlen(id_, dim, &length), "a dimension's length");
    shape.push_back(length);
  }
  return shape;
}

std::vector<std::string> NetCdfFile::DimensionNames(int variable) const {
  std::vector<std::string> names;
  for (int dim : Dimensions(variable)) {
    char name[NC_MAX_NAME + 1] = {};
    Check(nc_inq_dimname(id_, dim, name), "a dimension's name");
    names.push_back(name);
  }
  return names;
}

std::string NetCdfFile::Text(int variable, const std::string& attribute) const {
  nc_type type = NC_NAT;
  std::size_t length = 0;
  if (nc_inq_att(id_, variable, attribute.c_str(), &type, &length) != NC_NOERR || type != NC_CHAR)
    return "";
  std::string text(length, '\0');
  Check(nc_get_att_text(id_, variable, attribute.c_str(), text.data()), "attribute " + attribute);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::optional<double> NetCdfFile::Number(int variable, const std::string& attribute) const {
  nc_type type = NC_NAT;
  std::size_t length = 0;
  if (nc_inq_att(id_, variable, attribute.c_str(), &type, &length) != NC_NOERR || length == 0 ||
      type == NC_CHAR || type == NC_STRING)
    return std::nullopt;
  std::vector<double> values(length);
  if (nc_get_att_double(id_, variable, attribute.c_str(), values.data()) != NC_NOERR)
    return std::nullopt;
  return values[0];
}

namespace {

std::size_t CountOf(const std::vector<std::size_t>& shape) {
  return std::accumulate(shape.begin(), shape.end(), std::size_t{1}, std::multiplies<>());
}

}  // namespace

std::vector<double> NetCdfFile::Doubles(int variable) const {
  std::vector<double> values(CountOf(Shape(variable)));
  Check(nc_get_var_double(id_, variable, values.data()), "reading " + VariableName(variable));
  return values;
}

std::vector<int32_t> NetCdfFile::Ints(int variable) const {
  std::vector<int32_t> values(CountOf(Shape(variable)));
  Check(nc_get_var_int(id_, variable, values.data()), "reading " + VariableName(variable));
  return values;
}

std::vector<float> NetCdfFile::Floats(int variable, const std::vector<std::size_t>& start,
                                      const std::vector<std::size_t>& count) const {
  std::vector<float> values(CountOf(count));
  Check(nc_get_vara_float(id_, variable, start.data(), count.data(), values.data()),
        "reading " + VariableName(variable));
  return values;
}

std::optional<double> FillValue(const NetCdfFile& file, int variable) {
  if (auto fill = file.Number(variable, "_FillValue")) return fill;
  return file.Number(variable, "missing_value");
}

}  // namespace qm
