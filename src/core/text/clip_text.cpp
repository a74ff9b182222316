#include "core/text/clip_text.h"

#include "core/text/memory_size.h"

namespace qm {

std::string ClipWritingText(std::string_view name) {
  std::string text = "Writing ";
  text.append(name);
  return text;
}

std::string ClipWrittenText(std::string_view name, uint64_t bytes) {
  std::string text = "Wrote ";
  text.append(name);
  text += ", " + FormatBytes(bytes);
  return text;
}

std::string ClipFailedText(std::string_view name, std::string_view why) {
  while (!why.empty() && (why.back() == '.' || why.back() == '\n')) why.remove_suffix(1);
  std::string text(name);
  text += " was not written: ";
  text.append(why);
  return text;
}

std::string ClipCancelledText(std::string_view name) {
  std::string text = "Export cancelled: ";
  text.append(name);
  text += " was not written";
  return text;
}

}  // namespace qm
