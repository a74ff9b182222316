// Where the window's error messages go: a critical message box in the program,
// a recorder in the tests.
#pragma once

#include <QString>

class QWidget;

namespace qm {

inline constexpr const char* kAppTitle = "Quillmere";

// The shown form of a message: see core/message_text.h.
QString WithFullStop(const QString& message);

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowError(const QString& message) = 0;
};

// A modal critical box titled with the application's title and one OK button.
class MessageBoxSink : public MessageSink {
 public:
  explicit MessageBoxSink(QWidget* parent) : parent_(parent) {}
  void ShowError(const QString& message) override;

 private:
  QWidget* parent_;
};

}  // namespace qm
