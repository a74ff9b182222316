// The bar under the tool bar: the zoom as a percentage, a slider with one
// step per frame, and which frame of how many is shown.
#pragma once

#include <QToolBar>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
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

  // The quantities under "Show:", by title, `shown` selected; raises no
  // QuantityPicked. One quantity alone leaves the box disabled.
  void ShowQuantities(const std::vector<std::string>& titles, int shown);

  QSlider* Slider() const { return slider_; }
  QComboBox* QuantityBox() const { return quantity_; }
  QLabel* Label() const { return label_; }
  QLabel* ZoomLabel() const { return zoom_; }

 signals:
  // The user moved the slider to `frame`.
  void FramePicked(int frame);
  // The user chose the quantity at `index` of ShowQuantities' titles.
  void QuantityPicked(int index);

 private:
  QLabel* zoom_;
  QSlider* slider_;
  QLabel* label_;
  QComboBox* quantity_;
};

}  // namespace qm
