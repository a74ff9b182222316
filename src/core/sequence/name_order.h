// The order in which frame files are sorted: the user's locale, case ignored,
// numbers in names compared as numbers. The window and the export supply a
// collator (qtsupport's CollatorOrder); the core only sorts with it, stably.
#pragma once

#include <string>

namespace qm {

class NameOrder {
 public:
  virtual ~NameOrder() = default;
  virtual bool Less(const std::string& a, const std::string& b) const = 0;
};

// Byte-wise, ASCII case ignored: for tests and when no collator is at hand.
class AsciiCaseInsensitiveOrder : public NameOrder {
 public:
  bool Less(const std::string& a, const std::string& b) const override;
};

}  // namespace qm
