#include "app/frame_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

namespace qm {

FrameBar::FrameBar(QWidget* parent)
    : QToolBar(QStringLiteral("FrameBar"), parent),
      zoom_(new QLabel),
      slider_(new QSlider(Qt::Horizontal)),
      label_(new QLabel),
      quantity_(new QComboBox) {
  setObjectName(QStringLiteral("FrameBar"));
  setMovable(false);
  setFloatable(false);
  setContextMenuPolicy(Qt::PreventContextMenu);

  zoom_->setObjectName(QStringLiteral("ZoomLabel"));
  zoom_->setAccessibleName(QStringLiteral("Zoom"));
  zoom_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  zoom_->setMinimumWidth(zoom_->fontMetrics().horizontalAdvance(QStringLiteral("1600 %  ")));
  zoom_->setToolTip(QStringLiteral("Zoom"));

  slider_->setObjectName(QStringLiteral("FrameSlider"));
  slider_->setAccessibleName(QStringLiteral("Frame"));
  slider_->setRange(0, 0);
  slider_->setSingleStep(1);
  slider_->setPageStep(1);
  slider_->setTracking(true);  // every position shows its frame while dragging
  slider_->setFocusPolicy(Qt::StrongFocus);
  slider_->setEnabled(false);

  label_->setObjectName(QStringLiteral("FrameLabel"));
  label_->setTextFormat(Qt::PlainText);
  label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(
      QStringLiteral("Frame 0000 of 0000 \u00b7 h-0000.asc")));

  quantity_->setObjectName(QStringLiteral("QuantityBox"));
  quantity_->setAccessibleName(QStringLiteral("Show"));
  quantity_->setToolTip(QStringLiteral("The quantity the frames show"));
  quantity_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  quantity_->setEnabled(false);
  // No taller than the slider: the bar, and the view under it, keep their height.
  quantity_->setMaximumHeight(std::max(slider_->sizeHint().height(), label_->sizeHint().height()));
  auto* show = new QLabel(QStringLiteral("Show:"));
  show->setBuddy(quantity_);

  addWidget(zoom_);
  addSeparator();
  addWidget(slider_);
  addSeparator();
  addWidget(label_);
  addSeparator();
  addWidget(show);
  addWidget(quantity_);
  connect(slider_, &QSlider::valueChanged, this, &FrameBar::FramePicked);
  connect(quantity_, &QComboBox::activated, this, &FrameBar::QuantityPicked);
}

void FrameBar::Show(int32_t count, int32_t current, const std::string& label,
                    const std::string& zoom) {
  {
    const QSignalBlocker quiet(slider_);
    slider_->setRange(0, std::max(0, count - 1));
    slider_->setValue(std::max(0, current));
    slider_->setEnabled(count > 0);
  }
  label_->setText(QString::fromStdString(label));
  label_->setAccessibleName(label_->text());
  zoom_->setText(QString::fromStdString(zoom));
}

void FrameBar::ShowQuantities(const std::vector<std::string>& titles, int shown) {
  QStringList texts;
  for (const std::string& title : titles) texts << QString::fromStdString(title);
  const QSignalBlocker quiet(quantity_);
  QStringList now;
  for (int i = 0; i < quantity_->count(); ++i) now << quantity_->itemText(i);
  if (now != texts) {
    quantity_->clear();
    quantity_->addItems(texts);
  }
  quantity_->setCurrentIndex(shown);
  quantity_->setEnabled(texts.size() > 1);
}

}  // namespace qm
