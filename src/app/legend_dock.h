// The legend beside the image: the depth ramp and the terrain greys with the
// ranges they stand for, in a dock the user can hide.
#pragma once

#include <QDockWidget>
#include <QWidget>

#include "core/text/legend_text.h"

namespace qm {

class LegendView : public QWidget {
  Q_OBJECT

 public:
  explicit LegendView(QWidget* parent = nullptr);

  // Repaints only when the ranges change; screen readers hear them in words.
  void SetRanges(const LegendRanges& ranges);
  const LegendRanges& Ranges() const { return ranges_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LegendRanges ranges_;
};

class LegendDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit LegendDock(QWidget* parent = nullptr);
  LegendView* View() const { return view_; }

 private:
  LegendView* view_;
};

}  // namespace qm
