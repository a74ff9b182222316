// The bar under the tool bar: the zoom as a percentage, a slider with one
// step per frame, and which frame of how many is shown.
#pragma once

#include <QToolBar>
#include <cstdint>
#include <string>

class QLabel;
class QSlider;

namespace qm {

class FrameBar : public QToolBar {
  Q_OBJECT

 public:
  explicit FrameBar(QWidget* parent = nullptr);

  // Shows frame `current` of `count` (the slider without frames is disabled),
  // the label text and the zoom, raising no FramePicked.
  void Show(int32_t count, int32_t current, const std::string& label, const std::string& zoom);

  QSlider* Slider() const { return slider_; }
  QLabel* Label() const { return label_; }
  QLabel* ZoomLabel() const { return zoom_; }

 signals:
  // The user moved the slider to `frame`.
  void FramePicked(int frame);

 private:
  QLabel* zoom_;
  QSlider* slider_;
  QLabel* label_;
};

}  // namespace qm
