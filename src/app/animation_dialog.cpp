#include "app/animation_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace qm {
namespace {

constexpr VideoFormat kFormats[] = {VideoFormat::Mp4, VideoFormat::WebM, VideoFormat::Gif};

QString Extension(VideoFormat format) {
  switch (format) {
    case VideoFormat::Mp4:
      return QStringLiteral("mp4");
    case VideoFormat::WebM:
      return QStringLiteral("webm");
    case VideoFormat::Gif:
      break;
  }
  return QStringLiteral("gif");
}

QSpinBox* Spin(int low, int high, int value) {
  auto* box = new QSpinBox;
  box->setRange(low, high);
  box->setValue(value);
  return box;
}

}  // namespace

QString WithClipExtension(const QString& path, VideoFormat format) {
  QString base = path;
  if (VideoFormatOfPath(path.toStdString())) base.truncate(path.lastIndexOf(QLatin1Char('.')));
  return base + QLatin1Char('.') + Extension(format);
}

std::optional<AnimationRequest> DialogAnimationAsker::Ask(const AnimationRequest& initial,
                                                          int32_t frameCount,
                                                          const ClipSizeText& sizeText) {
  QDialog dialog(parent_);
  dialog.setWindowTitle(QStringLiteral("Export Animation"));
  auto* format = new QComboBox;
  for (VideoFormat f : kFormats) format->addItem(QString::fromLatin1(VideoFormatName(f)));
  format->setCurrentIndex(static_cast<int>(initial.Format));
  auto* path = new QLineEdit(initial.Path);
  path->setMinimumWidth(320);
  auto* browse = new QPushButton(QStringLiteral("Browse\u2026"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(path);
  fileRow->addWidget(browse);
  QSpinBox* fps = Spin(1, 120, initial.Fps);
  QSpinBox* scale = Spin(1, 64, initial.Scale);
  auto* legend = new QCheckBox(QStringLiteral("Colour bar beside the frames"));
  legend->setChecked(initial.Legend);
  auto* label = new QCheckBox(QStringLiteral("Frame number and file on each frame"));
  label->setChecked(initial.Label);
  QSpinBox* first = Spin(1, frameCount, initial.First + 1);
  QSpinBox* last = Spin(1, frameCount, initial.Last + 1);
  auto* size = new QLabel;
  size->setObjectName(QStringLiteral("ClipSize"));
  size->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QStringLiteral("Format:"), format);
  form->addRow(QStringLiteral("File:"), fileRow);
  form->addRow(QStringLiteral("Frames/s:"), fps);
  form->addRow(QStringLiteral("Pixels a cell:"), scale);
  form->addRow(QString(), legend);
  form->addRow(QString(), label);
  form->addRow(QStringLiteral("From frame:"), first);
  form->addRow(QStringLiteral("To frame:"), last);
  form->addRow(QStringLiteral("Size:"), size);
  form->addRow(buttons);

  const auto chosen = [format] { return kFormats[format->currentIndex()]; };
  QObject::connect(format, &QComboBox::currentIndexChanged, &dialog, [path, chosen] {
    if (!path->text().isEmpty()) path->setText(WithClipExtension(path->text(), chosen()));
  });
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, path, chosen] {
    const QString name = QFileDialog::getSaveFileName(
        &dialog, QStringLiteral("Export Animation"), path->text(),
        QStringLiteral("%1 (*.%2)")
            .arg(QString::fromLatin1(VideoFormatName(chosen())), Extension(chosen())));
    if (!name.isEmpty()) path->setText(WithClipExtension(name, chosen()));
  });
  QObject::connect(first, &QSpinBox::valueChanged, last, [first, last] {
    if (last->value() < first->value()) last->setValue(first->value());
  });
  QObject::connect(last, &QSpinBox::valueChanged, first, [first, last] {
    if (first->value() > last->value()) first->setValue(last->value());
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, path] {
    if (!path->text().trimmed().isEmpty()) dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  const auto request = [=] {
    AnimationRequest r;
    r.Format = chosen();
    r.Path = WithClipExtension(path->text().trimmed(), r.Format);
    r.Fps = fps->value();
    r.Scale = scale->value();
    r.Legend = legend->isChecked();
    r.Label = label->isChecked();
    r.First = first->value() - 1;
    r.Last = last->value() - 1;
    return r;
  };
  const auto showSize = [=] { size->setText(sizeText(request())); };
  QObject::connect(format, &QComboBox::currentIndexChanged, size, showSize);
  QObject::connect(scale, &QSpinBox::valueChanged, size, showSize);
  QObject::connect(legend, &QCheckBox::toggled, size, showSize);
  showSize();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return request();
}

}  // namespace qm
