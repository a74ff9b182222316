#include "core/text/frame_label.h"

namespace qm {

std::string FrameLabel(int32_t index, int32_t count, std::string_view path) {
  if (count <= 0 || index < 0 || index >= count) return {};
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return "Frame " + std::to_string(index + 1) + " of " + std::to_string(count) + " \u00b7 " +
         std::string(name);
}

}  // namespace qm
