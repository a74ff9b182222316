// File names in the user's locale order, case ignored, compared as text
// (never as numbers).
#pragma once

#include <QCollator>

#include "core/sequence/name_order.h"

namespace qm {

class CollatorOrder : public NameOrder {
 public:
  CollatorOrder();
  bool Less(const std::string& a, const std::string& b) const override;

 private:
  QCollator collator_;
};

}  // namespace qm
