#include "core/text/status_text.h"

#include "core/text/number_format.h"

namespace qm {

std::string RangeText(std::string_view prefix, float lo, float hi) {
  return std::string(prefix) + FormatFixed(lo, 5, 2) + "   " + FormatFixed(hi, 5, 2);
}

}  // namespace qm
