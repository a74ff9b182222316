#include "core/text/run_readout.h"

#include <cmath>

#include "core/text/number_format.h"

namespace qm {

std::string RunDepthText(const RunDepth& depth) {
  switch (depth.state) {
    case RunDepth::State::Value:
      return depth.name + " H: " + FormatFixed(depth.h, 7, 3);
    case RunDepth::State::NoData:
      return depth.name + " H: no data";
    case RunDepth::State::NoFrame:
      return depth.name + ": no frame";
    case RunDepth::State::Outside:
      return depth.name + ": outside its grid";
  }
  return depth.name;
}

std::string DifferenceReadoutText(float difference) {
  return "  B-A: " + (std::isnan(difference) ? std::string("none") : FormatFixed(difference, 7, 3));
}

std::string RunsReadoutText(std::span<const RunDepth> runs, const std::string& separator,
                            const std::string& terrain) {
  std::string text;
  for (const RunDepth& run : runs) text += (text.empty() ? "" : separator) + RunDepthText(run);
  return text + terrain;
}

}  // namespace qm
