/*
 * Adapts the text helper to QString and shows errors in a modal box, with the message exactly as
 * given.
 */
#include "app/error_display.h"

#include <QMessageBox>

#include "core/text/message_text.h"

namespace qm {

QString WithFullStop(const QString& message) {
  // The std::string argument selects the overload from core/text, so this does not call itself.
  return QString::fromStdString(WithFullStop(message.toStdString()));
}

void MessageBoxSink::ShowError(const QString& message) {
  QMessageBox::critical(parent_, QString::fromUtf8(kAppTitle), message);
}

}  // namespace qm
