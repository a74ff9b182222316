#include "app/error_display.h"

#include <QMessageBox>

namespace qm {

QString WithFullStop(const QString& message) {
  if (message.isEmpty() || message.back().unicode() <= u'.') return message;
  return message + u'.';
}

void MessageBoxSink::ShowError(const QString& message) {
  QMessageBox::critical(parent_, QString::fromUtf8(kAppTitle), message);
}

}  // namespace qm
