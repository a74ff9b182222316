// File names in the user's locale order, case ignored, with runs of digits
// compared as numbers (h_3600 before h_10800), as the model wrote its steps.
#pragma once

#include <QCollator>

#include "core/sequence/name_order.h"

namespace qm {

class CollatorOrder : public NameOrder {
 public:
  CollatorOrder();
  bool Less(const std::string& a, const std::string& b) const override;
  bool ComparesNumbers() const override { return true; }

 private:
  QCollator numeric_;
  QCollator text_;  // breaks ties the numbers leave (h-010 and h-10)
};

}  // namespace qm
