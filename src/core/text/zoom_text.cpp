#include "core/text/zoom_text.h"

#include "core/text/status_text.h"

namespace qm {

std::string ZoomPercentText(int32_t zoomSixteenths) {
  // zoom / 16 * 100 is zoom * 6.25: hundredths are exact.
  std::string text = FormatFixed(static_cast<double>(zoomSixteenths) * 6.25, 0, 2);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + " %";
}

}  // namespace qm
