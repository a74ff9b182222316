// Feeds arbitrary bytes, as a file, to the grid sources' header reading: the
// source a path gets (our text reader, with gzip, or GDAL), the header, the
// frames a file holds and the coordinate system. Every input must be read or
// refused with a GridError or LoadError; anything else aborts. Built twice:
// as grid_source_fuzz the first byte picks the file's name (and so, for
// some, its source), as gzip_fuzz the file is always a .asc.gz and its cells
// are read too.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "core/raster/grid_source.h"
#include "core/sequence/load_command.h"
#include "core/sources/classic_netcdf_check.h"
#include "core/sources/file_sources.h"

namespace {

// A folder of this process's own, made once.
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/qm-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    return std::string(name);
  }();
  return folder;
}

std::string NameFor(const uint8_t* data, size_t size) {
#if defined(QM_FUZZ_GZIP)
  (void)data;
  (void)size;
  return "fuzz.asc.gz";
#else
  static const char* const kNames[] = {"fuzz.asc", "fuzz.asc.gz", "fuzz.tif", "fuzz.nc",
                                       "fuzz.bin"};
  return size == 0 ? kNames[0] : kNames[data[0] % 5];
#endif
}

void Look(const std::string& path) {
  const qm::GridSource& source = qm::FileSources().For(path);
  const qm::PreparedFrame prepared = source.Prepare(qm::FrameRef{path, {}, "", {}});
  (void)prepared;
  for (const std::string& variable : source.Variables(path)) {
    for (const qm::FrameRef& frame : source.FramesIn(path, variable)) (void)frame;
  }
  (void)source.FramesIn(path, "");
  (void)source.CrsWkt(path);
#if defined(QM_FUZZ_GZIP)
  (void)source.Read(path, {});
#endif
}

}  // namespace

// GDAL's block cache takes 5 % of the memory by default: bounded here so
// that only what one input takes counts against the fuzzer's limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("GDAL_CACHEMAX", "32", 1);
  return 0;
}

// What netCDF-C opens (classic, 64-bit offset and CDF-5 headers, HDF5). A
// forged header makes it ask for tens of GB, and when that is refused its own
// clean-up dereferences null: a fault of the library, found here, that would
// stop this fuzzer at once. The check of a classic header that guards the
// library is fuzzed instead; an HDF5 file is left to its maintainers.
std::string_view Head(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size < 4 ? size : 4};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if !defined(QM_FUZZ_GZIP)
  if (Head(data, size).starts_with("\x89HDF")) return -1;  // not added to the corpus
#endif
  const std::string path = Folder() + "/" + NameFor(data, size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
#if !defined(QM_FUZZ_GZIP)
    if (Head(data, size).starts_with("CDF")) {
      qm::CheckClassicNetCdf(path);
      std::remove(path.c_str());
      return 0;
    }
#endif
    Look(path);
  } catch (const qm::GridError&) {
  } catch (const qm::LoadError&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unexpected %s\n", e.what());
    std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
