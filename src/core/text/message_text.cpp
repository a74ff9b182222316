#include "core/text/message_text.h"

namespace qm {

std::string WithFullStop(std::string_view message) {
  std::string shown(message);
  // A UTF-8 lead or continuation byte is above '.', as its character is.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

}  // namespace qm
