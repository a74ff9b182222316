#include "qtsupport/collator_order.h"

#include <QFile>
#include <QLocale>

namespace qm {

namespace {

// The C locale (no locale set) collates by code points, without a numeric
// mode or case folding; its names then take the common Latin order.
QLocale CollationLocale() {
  const QLocale system = QLocale::system();
  return system.language() == QLocale::C ? QLocale(QLocale::English) : system;
}

QCollator CaseIgnoring(bool numeric) {
  QCollator c(CollationLocale());
  c.setCaseSensitivity(Qt::CaseInsensitive);
  c.setNumericMode(numeric);
  c.setIgnorePunctuation(false);
  return c;
}

}  // namespace

CollatorOrder::CollatorOrder() : numeric_(CaseIgnoring(true)), text_(CaseIgnoring(false)) {}

// Ties go on to the text order and then to the bytes, so the order never
// depends on the order the names were chosen in.
bool CollatorOrder::Less(const std::string& a, const std::string& b) const {
  const QString x = QFile::decodeName(QByteArray::fromStdString(a));
  const QString y = QFile::decodeName(QByteArray::fromStdString(b));
  if (const int c = numeric_.compare(x, y)) return c < 0;
  if (const int c = text_.compare(x, y)) return c < 0;
  return a < b;
}

}  // namespace qm
