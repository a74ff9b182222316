#include "core/text/frame_label.h"

#include <string_view>

namespace qm {

std::string FrameLabel(const std::string& format, int32_t index, int32_t count,
                       const std::string& file) {
  struct Field {
    std::string_view name;
    std::string value;
  };
  const Field fields[] = {
      {"{index}", std::to_string(index + 1)}, {"{count}", std::to_string(count)}, {"{file}", file}};
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    bool put = false;
    for (const Field& f : fields) {
      if (std::string_view(format).substr(i, f.name.size()) == f.name) {
        out += f.value;
        i += f.name.size();
        put = true;
        break;
      }
    }
    if (!put) out += format[i++];
  }
  return out;
}

}  // namespace qm
