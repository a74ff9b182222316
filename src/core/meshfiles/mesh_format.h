// What a mesh reader gives: the mesh, where its values sit, and per time step
// the water depth there. One reader per format; MeshGridSource draws them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/mesh/mesh.h"

namespace qm {

struct MeshLayout {
  Mesh mesh;
  MeshValuesAt at = MeshValuesAt::Nodes;  // where the depths sit
  int32_t steps = 0;
  // The steps' times as the file holds them, in CF's `units` ("seconds",
  // "hours since 2020-01-01") and calendar; empty when the file gives none.
  std::vector<double> times;
  std::string timeUnits, calendar;
  // The bed elevation per node or face, where the file has one that stays put.
  std::vector<float> bed;
  bool bedIsGround = false;  // the bed is the ground's elevation, to draw as the terrain
  // Where each step starts in a text file of many, for the reader's own use.
  std::vector<uint64_t> stepAt;
  // Where a binary file holds the values, for the reader's own use: one
  // dataset per part of the mesh (a HEC-RAS 2D flow area), and each
  // element's value among the parts' values in turn (empty: its own number).
  std::vector<std::string> valuePaths;
  std::vector<int32_t> valueOfFace;
  // The parts' names, and where each starts among the values.
  std::vector<std::string> partNames;
  std::vector<int32_t> partFirst;
  bool level = false;     // the values are a level: the depth is the value less the bed
  bool velocity = false;  // ReadVelocity gives each step's velocity at the same places
  bool vector = false;    // two values a place, drawn as the vector's length
  std::string crsWkt;
};

// One step's values, one per node or face, NaN where the file holds none;
// with the elements the step leaves out (dry, inactive), if it says.
struct MeshStep {
  std::vector<float> values;
  std::vector<uint8_t> active;  // one per element, 0 for one left out; empty: all are in
};

class MeshFormat {
 public:
  virtual ~MeshFormat() = default;
  // Whether this reader reads `path`, from its name and first bytes.
  virtual bool Reads(const std::string& path, std::string_view start) const = 0;
  // The mesh and its time steps. Throws GridError naming `name` and the fault.
  virtual MeshLayout ReadLayout(const std::string& path, const std::string& name) const = 0;
  // One step's depths, at the nodes or faces as the layout says. Throws GridError.
  virtual MeshStep ReadDepth(const std::string& path, const std::string& name,
                             const MeshLayout& layout, int32_t step) const = 0;
  // One step's velocity x and y (east, north), at the places of its depths,
  // NaN where the file holds none. Throws GridError.
  virtual std::array<std::vector<float>, 2> ReadVelocity(const std::string& path,
                                                         const std::string& name,
                                                         const MeshLayout& layout,
                                                         int32_t step) const;
  // An element as the readout names it: "element 12", counted from 1 in
  // the file's order.
  virtual std::string ElementName(const MeshLayout& layout, int32_t face) const;
};

// Whether `path` ends in `end` (lower case), letters of either case.
bool NameEnds(const std::string& path, std::string_view end);
// Whether `start` opens a NetCDF file, classic or NetCDF-4 (HDF5).
bool NetCdfStart(std::string_view start);
// Whether `start` opens an HDF5 file (a NetCDF-4 file is one too).
bool Hdf5Start(std::string_view start);

}  // namespace qm
