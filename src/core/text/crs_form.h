// How a coordinate system is written down, told by its text alone, so that
// only a parser for that form ever sees it: text that names a file or an
// address is never handed to a call that would open or fetch it.
#pragma once

#include <string_view>

namespace qm {

enum class CrsForm {
  Wkt,      // PROJCS[...], GEOGCRS[...]: OGC's or Esri's WKT
  Proj,     // +proj=utm +zone=33 ...
  ArcInfo,  // the older Arc/Info lines: "Projection UTM", "Zone 33", ...
  Unknown,
};

// A PROJ string that takes definitions from files (+init=...) or grids by
// path or address counts as Unknown.
CrsForm CrsFormOf(std::string_view text);

}  // namespace qm
