#include "app/variable_chooser.h"

#include <QInputDialog>

namespace qm {

std::optional<QString> DialogVariableChooser::Choose(const QString& file,
                                                     const QStringList& variables) {
  bool ok = false;
  const QString choice = QInputDialog::getItem(
      parent_, QStringLiteral("Choose a Variable"),
      QStringLiteral("%1 holds several variables. Show:").arg(file), variables, 0, false, &ok);
  if (!ok) return std::nullopt;
  return choice;
}

}  // namespace qm
