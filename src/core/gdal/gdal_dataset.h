// One raster opened through GDAL for reading, with GDAL's own complaints
// turned into our messages instead of lines on the terminal.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qm {

// Keeps GDAL quiet on this thread while it lives; LastError() is what it
// said last.
class GdalQuiet {
 public:
  GdalQuiet();
  ~GdalQuiet();
  GdalQuiet(const GdalQuiet&) = delete;
  GdalQuiet& operator=(const GdalQuiet&) = delete;
  static std::string LastError();  // "" when GDAL said nothing
};

class GdalDataset {
 public:
  // Opens `source` (a path, or a GDAL subdataset name) read-only. Throws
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
};

// Registers GDAL's drivers once per process.
void EnsureGdal();

}  // namespace qm
