// A tool button's tip with the keys of its command: "Refresh (F5)".
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>

namespace qm {

inline QString HintWithShortcut(const QString& hint, const QAction* command) {
  const QString keys = command->shortcut().toString(QKeySequence::NativeText);
  return keys.isEmpty() ? hint : QStringLiteral("%1 (%2)").arg(hint, keys);
}

}  // namespace qm
