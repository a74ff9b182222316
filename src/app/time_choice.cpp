#include "app/time_choice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "core/time/time_options.h"

namespace qm {
namespace {

// The choices in the list's order: frame numbers, then a unit each, then a step.
struct Unit {
  const char* text;
  const char* unit;  // as --time-unit takes it; none for the step
};
constexpr std::array<Unit, 6> kChoices{{{"Frame numbers only", ""},
                                        {"Numbers in names are seconds", "s"},
                                        {"Numbers in names are minutes", "min"},
                                        {"Numbers in names are hours", "h"},
                                        {"Numbers in names are days", "d"},
                                        {"Numbers in names count steps of", ""}}};
constexpr int kStepChoice = 5;

}  // namespace

TimeChoice::TimeChoice(QWidget* parent)
    : QWidget(parent), kind_(new QComboBox(this)), step_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("TimeChoice"));
  kind_->setObjectName(QStringLiteral("TimeKind"));
  step_->setObjectName(QStringLiteral("TimeStep"));
  for (const Unit& u : kChoices) kind_->addItem(QString::fromLatin1(u.text));
  step_->setPlaceholderText(QStringLiteral("300s, 5min, 0.5h"));
  step_->setEnabled(false);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Model time:"), this);
  label->setBuddy(kind_);
  layout->addWidget(label);
  layout->addWidget(kind_, 1);
  layout->addWidget(step_);
  connect(kind_, &QComboBox::currentIndexChanged, this,
          [this](int index) { step_->setEnabled(index == kStepChoice); });
}

void TimeChoice::SetSettings(const TimeSettings& settings) {
  int index = 0;
  if (settings.stepSeconds) {
    index = kStepChoice;
    step_->setText(QString::number(*settings.stepSeconds) + QStringLiteral("s"));
  }
  for (int i = 1; i < kStepChoice && settings.unitSeconds; ++i) {
    const std::optional<double> seconds =
        TimeUnitSeconds(kChoices[static_cast<std::size_t>(i)].unit);
    if (seconds == settings.unitSeconds) index = i;
  }
  kind_->setCurrentIndex(index);
  step_->setEnabled(index == kStepChoice);
}

std::optional<TimeSettings> TimeChoice::Settings(QString& problem) const {
  TimeSettings settings;
  const int index = kind_->currentIndex();
  std::string wrong;
  if (index == kStepChoice)
    wrong = TakeTimeStep(step_->text().trimmed().toStdString(), settings);
  else if (index > 0)
    wrong = TakeTimeUnit(kChoices[static_cast<std::size_t>(index)].unit, settings);
  if (wrong.empty()) return settings;
  problem = QStringLiteral(
                "The model time's step needs a length of time such as 300s, 5min or "
                "0.5h, not '%1'")
                .arg(step_->text());
  return std::nullopt;
}

}  // namespace qm
