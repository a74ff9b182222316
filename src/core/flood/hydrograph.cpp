#include "core/flood/hydrograph.h"

#include "core/flood/csv_text.h"
#include "core/flood/frame_cells.h"
#include "core/raster/grid_file.h"

namespace qm {

std::vector<float> HydrographAt(const FrameCells& frames, int32_t cols, CellIndex cell) {
  const std::size_t index = static_cast<std::size_t>(cell.row) * static_cast<std::size_t>(cols) +
                            static_cast<std::size_t>(cell.col);
  std::vector<float> h(static_cast<std::size_t>(frames.FrameCount()));
  for (int32_t k = 0; k < frames.FrameCount(); ++k)
    h[static_cast<std::size_t>(k)] = ValueAt(frames, k, index);
  return h;
}

std::string HydrographCsv(const std::vector<std::string>& fileNames,
                          const std::vector<Hydrograph>& series, const TimeAxis& times) {
  const bool timed = times.Known();
  std::string out = timed ? "frame,time,file" : "frame,file";
  for (const Hydrograph& s : series) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely of "_" + a temporary.
    std::string cell;
    if (series.size() > 1) {
      cell += '_';
      cell += std::to_string(s.cell.col);
      cell += '_';
      cell += std::to_string(s.cell.row);
    }
    out += ",h";
    out += cell;
    if (s.speed.empty()) continue;
    out += ",speed";
    out += cell;
    out += ",hr";
    out += cell;
  }
  out += '\n';
  for (std::size_t k = 0; k < fileNames.size(); ++k) {
    out += std::to_string(k + 1) + ",";
    if (timed) out += times.Csv(static_cast<int32_t>(k)) + ",";
    out += CsvField(DisplayName(fileNames[k]));
    for (const Hydrograph& s : series) {
      out += ',';
      if (k < s.h.size()) out += CsvNumber(s.h[k]);
      if (s.speed.empty()) continue;
      out += ',';
      if (k < s.speed.size()) out += CsvNumber(s.speed[k]);
      out += ',';
      if (k < s.hr.size()) out += CsvNumber(s.hr[k]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace qm
