// The order in which frame files are sorted: the user's locale, case ignored,
// numbers in names compared as numbers. The window and the export supply a
// collator (qtsupport's CollatorOrder); the core only sorts with it, stably.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/sequence/name_pattern.h"

namespace qm {

class NameOrder {
 public:
  virtual ~NameOrder() = default;
  virtual bool Less(const std::string& a, const std::string& b) const = 0;
  // Whether numbers in names compare as numbers; then the decimal steps of a
  // run compare by their value too (StepOrder).
  virtual bool ComparesNumbers() const { return false; }
};

// Byte-wise, ASCII case ignored: for tests and when no collator is at hand.
class AsciiCaseInsensitiveOrder : public NameOrder {
 public:
  bool Less(const std::string& a, const std::string& b) const override;
};

// The files of one run by the value of their step, when their names share a
// pattern around it (NamePattern) and `names` compares numbers as numbers:
// h-0.25.asc, h-0.5.asc, h-1.asc, h-1e+06.asc. Names of equal steps, names
// outside the pattern and files without one take `names`' order.
class StepOrder : public NameOrder {
 public:
  StepOrder(const std::vector<std::string>& paths, const NameOrder& names);
  bool Less(const std::string& a, const std::string& b) const override;

 private:
  std::optional<double> StepOf(const std::string& path) const;

  std::optional<NamePattern> pattern_;
  const NameOrder& names_;
};

}  // namespace qm
