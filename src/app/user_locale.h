// The user's regional settings, read in one place so that tests can set them
// with QLocale::setDefault.
#pragma once

#include <QLocale>
#include <QString>

namespace qm {

inline QLocale UserLocale() {
  return QLocale();
}

inline QString UserDecimalSeparator() {
  return UserLocale().decimalPoint();
}

}  // namespace qm
