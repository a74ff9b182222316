#include "core/text/frame_label.h"

namespace qm {

std::string FrameLabel(int32_t index, int32_t count, std::string_view path, std::string_view inFile,
                       std::string_view time) {
  return FrameLabel(kDefaultFrameLabelFormat, index, count, path, inFile, time);
}

std::string FrameLabel(std::string_view format, int32_t index, int32_t count, std::string_view path,
                       std::string_view inFile, std::string_view time) {
  if (count <= 0 || index < 0 || index >= count) return {};
  const std::size_t slash = path.find_last_of('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (!inFile.empty()) name += " \u00b7 " + std::string(inFile);
  struct Field {
    std::string_view name;
    std::string value;
  };
  const Field fields[] = {{"{index}", std::to_string(index + 1)},
                          {"{count}", std::to_string(count)},
                          {"{file}", name},
                          {"{time}", std::string(time)}};
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const Field* found = nullptr;
    for (const Field& f : fields) {
      if (format.substr(i, f.name.size()) == f.name) found = &f;
    }
    if (found != nullptr) {
      out += found->value;
      i += found->name.size();
    } else {
      out += format[i++];
    }
  }
  if (format == kDefaultFrameLabelFormat && !time.empty() && time != inFile)
    out += " \u00b7 " + std::string(time);
  return out;
}

}  // namespace qm
