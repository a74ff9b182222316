#include "qtsupport/collator_order.h"

#include <QFile>
#include <QLocale>

namespace qm {

CollatorOrder::CollatorOrder() : collator_(QLocale::system()) {
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
  collator_.setNumericMode(false);
  collator_.setIgnorePunctuation(false);
}

bool CollatorOrder::Less(const std::string& a, const std::string& b) const {
  return collator_.compare(QFile::decodeName(QByteArray::fromStdString(a)),
                           QFile::decodeName(QByteArray::fromStdString(b))) < 0;
}

}  // namespace qm
