// The legend of a difference view: the diverging ramp from -limit (blue,
// shallower) through the white band of the tolerance to +limit (red,
// deeper), with its ends and zero marked.
#pragma once

#include <QWidget>

#include "core/compare/diverging_ramp.h"

namespace qm {

class DifferenceLegend : public QWidget {
  Q_OBJECT

 public:
  explicit DifferenceLegend(QWidget* parent = nullptr);

  void SetRange(const DifferenceRange& range);
  const DifferenceRange& Range() const { return range_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DifferenceRange range_;
};

}  // namespace qm
