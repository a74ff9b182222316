// One raster opened through GDAL for reading, with GDAL's own complaints
// turned into our messages instead of lines on the terminal.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// HDF5 prints its error stack on the terminal, for each thread unless that
// thread turned it off; the NetCDF-4 library turns it off only on the first
// thread that opens a file, and looks for attributes that most files lack.
// Turns it off on the calling thread, once.
void QuietHdf5OnThisThread();

// Keeps GDAL quiet on this thread while it lives; LastError() is what it
// said last. Its warnings meanwhile are noted (NoteOnce) as "<name>: ...".
class GdalQuiet {
 public:
  explicit GdalQuiet(std::string name = "");
  ~GdalQuiet();
  GdalQuiet(const GdalQuiet&) = delete;
  GdalQuiet& operator=(const GdalQuiet&) = delete;
  static std::string LastError();  // "" when GDAL said nothing

 private:
  std::string name_;  // "" when its warnings name no file
};

// A source that opens array `variable` of the file `path` through GDAL's
// multidimensional API with its dimensions `xDim` and `yDim` (from 0) as
// the raster's x and y, and every other one as bands.
std::string ArraySource(const std::string& path, const std::string& variable, std::size_t xDim,
                        std::size_t yDim);

class GdalDataset {
 public:
  // Opens `source` (a path, a GDAL subdataset name or an ArraySource) read-only. Throws
  // GridError "<name>: <what GDAL says>" when GDAL cannot open it as a raster.
  GdalDataset(const std::string& source, const std::string& name);
  ~GdalDataset();
  GdalDataset(const GdalDataset&) = delete;
  GdalDataset& operator=(const GdalDataset&) = delete;

  void* Handle() const { return handle_; }
  int Cols() const;
  int Rows() const;
  int BandCount() const;
  // A dataset-level metadata item, or "" when there is none.
  std::string Item(const std::string& key) const;
  // The items of a metadata domain ("SUBDATASETS"), "KEY=VALUE" each.
  std::vector<std::string> Items(const char* domain) const;

 private:
  void* handle_ = nullptr;
  void* owner_ = nullptr;  // the multidimensional dataset of an ArraySource
};

// Registers GDAL's drivers once per process.
void EnsureGdal();

}  // namespace qm
