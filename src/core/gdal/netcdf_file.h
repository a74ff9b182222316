// A NetCDF file opened read only through netCDF-C, with the few questions the
// mesh readers ask of it. Every failure throws GridError naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// The id of the file's own attributes (netCDF-C's NC_GLOBAL).
inline constexpr int kGlobal = -1;

class NetCdfFile {
 public:
  // `name` is the file's name in messages.
  NetCdfFile(const std::string& path, const std::string& name);
  ~NetCdfFile();
  NetCdfFile(const NetCdfFile&) = delete;
  NetCdfFile& operator=(const NetCdfFile&) = delete;

  const std::string& Name() const { return name_; }
  // A variable's id, or none when the file has no such variable.
  std::optional<int> Variable(const std::string& variable) const;
  // Like Variable, but a missing one is a fault: "<name> has no variable <v>".
  int NeedVariable(const std::string& variable) const;
  std::vector<std::string> VariableNames() const;
  // The lengths of a variable's dimensions, and their names.
  std::vector<std::size_t> Shape(int variable) const;
  std::vector<std::string> DimensionNames(int variable) const;
  std::string VariableName(int variable) const;

  // A text attribute of a variable (NC_GLOBAL for the file's), "" when absent.
  std::string Text(int variable, const std::string& attribute) const;
  // A number attribute's first value; none when absent or not a number.
  std::optional<double> Number(int variable, const std::string& attribute) const;

  // The whole variable, converted by netCDF-C.
  std::vector<double> Doubles(int variable) const;
  std::vector<int32_t> Ints(int variable) const;
  // `count` values from `start` of each dimension (a hyperslab), as floats.
  std::vector<float> Floats(int variable, const std::vector<std::size_t>& start,
                            const std::vector<std::size_t>& count) const;

 private:
  void Check(int status, const std::string& what) const;
  std::vector<int> Dimensions(int variable) const;

  // netCDF-C is not safe on two threads at once: a file holds it while open.
  std::unique_lock<std::recursive_mutex> lock_;
  std::string name_;
  int id_ = -1;
};

// The variable's _FillValue or missing_value, when it has one.
std::optional<double> FillValue(const NetCdfFile& file, int variable);

}  // namespace qm
