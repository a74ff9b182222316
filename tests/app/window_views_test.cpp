// Several runs side by side in the window: one view each, one cursor, one
// pointer and one hydrograph with a line per run.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/difference_legend.h"
#include "app/flood_docks.h"
#include "app/plot_view.h"
#include "app/view_grid.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

namespace {

// Frames of 2 x 1 cells named by their time in seconds, the first cell
// `depth` + `rise` x the frame's number deep.
QStringList RunFiles(const GridFolder& folder, const QString& name, const std::vector<int>& seconds,
                     double depth, double rise = 1.0) {
  QDir(folder.Folder()).mkpath(name);
  QStringList paths;
  for (std::size_t k = 0; k < seconds.size(); ++k) {
    paths << folder.Write(name + QStringLiteral("/h-%1.asc").arg(seconds[k], 4, 10, QChar('0')),
                          GridText(2, 1, {depth + rise * double(k), 0.0}));
  }
  return paths;
}

// The first cell of what view `i` shows; NaN for nothing.
float ShownDepth(TestWindow& w, int i) {
  const FramePicture* picture = w.Win->Views->At(i).view->Image();
  return picture && picture->h ? picture->h->At(0, 0) : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

class WindowViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void OneNextMovesEveryView();
  void ViewsFollowTheCursorByModelTime();
  void TheReadoutListsEveryRun();
  void TheHydrographHasALinePerRun();
  void EveryViewTakesTheZoom();
  void TheDifferenceViewShowsBMinusA();
};

void WindowViewsTest::OneNextMovesEveryView() {
  GridFolder folder;
  TestWindow w;
  w.Win->OpenAtStart(std::nullopt, RunFiles(folder, "base", {0, 1, 2}, 1.0));
  w.Win->AddRunsAtStart({RunFiles(folder, "scheme", {0, 1, 2}, 1.5)});
  QCOMPARE(w.Messages, QStringList());
  QCOMPARE(w.Win->Views->Count(), 2);
  QCOMPARE(w.Win->Views->At(0).title->text(), QStringLiteral("base"));
  QCOMPARE(w.Win->Views->At(1).title->text(), QStringLiteral("scheme"));
  QCOMPARE(ShownDepth(w, 1), 1.5f);
  for (const float base : {2.0f, 3.0f, 3.0f}) {  // the last stays on the last
    w.Win->FwdBtn->click();
    QCOMPARE(ShownDepth(w, 0), base);
    QCOMPARE(ShownDepth(w, 1), base + 0.5f);
  }
  w.Win->FirstItem->trigger();
  QCOMPARE(ShownDepth(w, 1), 1.5f);
}

void WindowViewsTest::ViewsFollowTheCursorByModelTime() {
  GridFolder folder;
  TestWindow w;
  w.Win->SetTimeSettings({1.0, std::nullopt});  // the names count seconds
  w.Win->OpenAtStart(std::nullopt, RunFiles(folder, "base", {0, 600, 1200}, 1.0));
  w.Win->AddRunsAtStart({RunFiles(folder, "late", {600, 1800}, 5.0)});
  QCOMPARE(w.Messages, QStringList());
  const struct {
    float base;
    float late;  // NaN: none yet
    const char* title;
  } steps[] = {
      {1.0f, std::numeric_limits<float>::quiet_NaN(), "late \u2014 No frame at or before 0 s"},
      {2.0f, 5.0f, "late"},
      {3.0f, 5.0f, "late"},  // 1200 s: its frame of 600 s still
  };
  for (const auto& step : steps) {
    QCOMPARE(ShownDepth(w, 0), step.base);
    const float late = ShownDepth(w, 1);
    QCOMPARE(std::isnan(late), std::isnan(step.late));
    if (!std::isnan(step.late)) QCOMPARE(late, step.late);
    QCOMPARE(w.Win->Views->At(1).title->text(), QString::fromUtf8(step.title));
    w.Win->FwdBtn->click();
  }
}

void WindowViewsTest::TheReadoutListsEveryRun() {
  GridFolder folder;
  TestWindow w;
  w.Win->OpenAtStart(std::nullopt, RunFiles(folder, "base", {0, 1}, 1.0));
  w.Win->AddRunsAtStart({RunFiles(folder, "scheme", {0, 1}, 1.5)});
  w.Win->FwdBtn->click();
  // Over the second view: the same cell, every run named.
  FrameView* second = w.Win->Views->At(1).view;
  QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), second->mapToGlobal(QPointF(0, 0)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(second, &move);
  QCOMPARE(w.Win->PanelText(2), QStringLiteral("File:    0    0"));
  // The pointer is a cross in every view but the one it is over.
  QCOMPARE(w.Win->MainImage->PointerMark(), std::optional<QPoint>(QPoint(0, 0)));
  QCOMPARE(second->PointerMark(), std::nullopt);
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("base H:   2.000  scheme H:   2.500"));
  w.MoveMouse(w.Win->MainImage->width() - 1, 0);  // the second cell
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("base H:   0.000  scheme H:   0.000"));
}

void WindowViewsTest::TheHydrographHasALinePerRun() {
  GridFolder folder;
  TestWindow w;
  w.Win->OpenAtStart(std::nullopt, RunFiles(folder, "base", {0, 1, 2}, 1.0));
  w.Win->AddRunsAtStart({RunFiles(folder, "scheme", {0, 1}, 1.5)});
  w.Win->flood_->TogglePinAt(QPoint(0, 0));
  const PlotView* plot = w.Win->flood_->HydrographPlot();
  QCOMPARE(plot->Series().size(), std::size_t{2});
  QCOMPARE(plot->Series()[0].y, (std::vector<double>{1, 2, 3}));
  QCOMPARE(plot->Series()[1].y, (std::vector<double>{1.5, 2.5}));
  QVERIFY(plot->Series()[0].style != plot->Series()[1].style);
  QCOMPARE(plot->Series()[0].colour, plot->Series()[1].colour);  // one cell, one colour
  QCOMPARE(plot->Legend().size(), std::size_t{2});
  QCOMPARE(plot->Legend()[0].name, QStringLiteral("base"));
  QCOMPARE(plot->Legend()[1].name, QStringLiteral("scheme"));
}

void WindowViewsTest::EveryViewTakesTheZoom() {
  GridFolder folder;
  TestWindow w;
  w.Win->OpenAtStart(std::nullopt, RunFiles(folder, "base", {0}, 1.0));
  w.Win->AddRunsAtStart(
      {RunFiles(folder, "scheme", {0}, 1.5), RunFiles(folder, "third", {0}, 2.0)});
  QCOMPARE(w.Win->Views->Count(), 3);
  for (int i = 0; i < 4; ++i) w.Win->ZoomInButton->click();
  w.Win->show();
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(w.Win->Views->At(i).view->ZoomSixteenths(), w.Win->ZoomSixteenths());
    QCOMPARE(w.Win->Views->At(i).view->size(), w.Win->MainImage->size());
  }
}

void WindowViewsTest::TheDifferenceViewShowsBMinusA() {
  GridFolder folder;
  TestWindow w;
  w.Win->OpenAtStart(std::nullopt, RunFiles(folder, "base", {0, 1}, 1.0));
  QVERIFY(!w.Win->Difference1->isEnabled());  // one run: nothing to compare
  w.Win->AddRunsAtStart({RunFiles(folder, "scheme", {0, 1}, 1.5, 2.0)});
  QVERIFY(w.Win->Difference1->isEnabled());
  w.Win->Difference1->trigger();
  QCOMPARE(w.Win->Views->Count(), 3);
  QCOMPARE(w.Win->Views->At(2).title->text(), QStringLiteral("scheme \u2212 base"));
  const auto* legend = w.Win->findChild<DifferenceLegend*>();
  QVERIFY(legend);
  w.Win->show();
  QVERIFY(legend->isVisible());
  QCOMPARE(legend->Range().Limit, 0.5f);
  QCOMPARE(ShownDepth(w, 2), 0.5f);
  QVERIFY(std::isnan(w.Win->Views->At(2).view->Image()->h->At(0, 1)));  // dry in both
  w.MoveMouse(0, 0);
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("base H:   1.000  scheme H:   1.500  B-A:   0.500"));
  w.Win->FwdBtn->click();  // the difference follows the frames shown
  QCOMPARE(ShownDepth(w, 2), 1.5f);
  QCOMPARE(legend->Range().Limit, 1.5f);
  w.Win->Difference1->trigger();
  QCOMPARE(w.Win->Views->Count(), 2);
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("base H:   2.000  scheme H:   3.500"));
}

QTEST_MAIN(WindowViewsTest)
#include "window_views_test.moc"
