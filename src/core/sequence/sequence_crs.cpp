#include "core/sequence/sequence_crs.h"

#include <map>

#include "core/sequence/load_command.h"
#include "core/sources/gdal_on_demand.h"

namespace qm {

namespace {

std::string Differ(const NamedCrs& a, const NamedCrs& b, const char* rule) {
  return a.file + " is in " + a.crs->Name() + ", but " + b.file + " is in " + b.crs->Name() + "; " +
         rule;
}

}  // namespace

NamedCrs SharedCrs(const std::vector<std::string>& paths, const GridSources& sources) {
  NamedCrs shared;
  std::map<std::string, std::shared_ptr<const CoordinateSystem>> read;  // by WKT
  std::string last;
  for (const std::string& path : paths) {
    if (path == last) continue;  // the frames of one file
    last = path;
    const GridSource& source = sources.For(path);
    const std::string name = source.Name(path);
    NamedCrs own{nullptr, name};
    try {
      const std::string wkt = source.CrsWkt(path);
      if (wkt.empty()) continue;
      auto& crs = read[wkt];
      if (!crs) crs = ReadCoordinateSystem(wkt, name);
      own.crs = crs;
    } catch (...) {
      RethrowAsLoadError(name);
    }
    if (!shared.crs)
      shared = own;
    else if (own.crs != shared.crs && !own.crs->SameAs(*shared.crs))
      throw LoadError(Differ(own, shared, "every frame must be in one coordinate system"));
  }
  return shared;
}

void RequireSameCrs(const NamedCrs& frames, const NamedCrs& terrain) {
  if (!frames.crs || !terrain.crs || frames.crs->SameAs(*terrain.crs)) return;
  throw LoadError(Differ(frames, NamedCrs{terrain.crs, "the terrain " + terrain.file},
                         "frames and terrain must be in one coordinate system"));
}

void RequireSameRunCrs(const NamedCrs& run, const NamedCrs& open) {
  if (!run.crs || !open.crs || run.crs->SameAs(*open.crs)) return;
  throw LoadError(Differ(run, open, "every run must be in one coordinate system"));
}

}  // namespace qm
