#include "core/gdal/grass_nulls.h"

#include <cstddef>
#include <fstream>
#include <limits>

namespace qm {

void MarkGrassNulls(const std::string& path, Grid& grid) {
  std::ifstream in(path, std::ios::binary);
  std::string token;
  std::size_t cell = 0;
  const std::size_t cells = grid.CellCount();
  while (cell < cells && in >> token) {
    if (cell == 0 && token.back() == ':') {  // a header entry and its value
      in >> token;
      continue;
    }
    if (token == "*") grid.Data()[cell] = std::numeric_limits<float>::quiet_NaN();
    ++cell;
  }
}

}  // namespace qm
