// The views side by side: laid out two to a row, scrolled as one, and each
// showing its run's frame for the first view's moment.
#include "app/linked_views.h"

#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <stdexcept>

#include "app/frame_view.h"
#include "app/view_grid.h"

using namespace qm;

namespace {

TimeAxis Elapsed(const std::vector<double>& seconds) {
  std::vector<ModelTime> times;
  for (double s : seconds) times.push_back(ModelTime::Elapsed(s));
  return TimeAxis(std::move(times));
}

// A run whose frame k holds k in its one cell; frame `broken` cannot be read.
ViewedRun FakeRun(const std::string& name, TimeAxis times, int* reads, int32_t broken = -1) {
  return {name,
          std::move(times),
          [reads, broken](int32_t k) {
            if (k == broken) throw std::runtime_error("frame file changed");
            ++*reads;
            auto cells = std::make_shared<Grid>(Grid::Zeros(1, 1));
            cells->Data()[0] = static_cast<float>(k);
            return FramePicture(cells, nullptr, RenderParams());
          },
          {}};
}

struct Window {
  QMainWindow main;
  QScrollArea* first = NewViewArea(QStringLiteral("ScrollBox"));
  ViewGrid* grid = nullptr;

  Window() {
    auto* view = new FrameView;
    view->setFixedSize(2000, 2000);
    first->setWidget(view);
    main.setCentralWidget(first);
    grid = new ViewGrid(&main, first);
    QObject::connect(grid, &ViewGrid::PaneAdded,
                     [this](int i) { grid->At(i).view->setFixedSize(2000, 2000); });
    main.resize(600, 400);
    main.show();
  }
};

}  // namespace

class LinkedViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void OneViewIsTheWindowsOwnArea();
  void ViewsGoTwoToARowAndScrollAsOne();
  void EachViewTakesItsRunsFrameForTheMoment();
  void AFrameThatCannotBeReadEmptiesOnlyItsView();
};

void LinkedViewsTest::OneViewIsTheWindowsOwnArea() {
  Window w;
  QCOMPARE(w.main.centralWidget(), w.first);
  QCOMPARE(w.grid->Count(), 1);
  w.grid->SetCount(2);
  w.grid->SetCount(1);
  QCOMPARE(w.main.centralWidget(), w.first);
  QVERIFY(!w.grid->isVisible());
  QCOMPARE(w.main.findChildren<FrameView*>().size(), 1);
}

void LinkedViewsTest::ViewsGoTwoToARowAndScrollAsOne() {
  Window w;
  w.grid->SetCount(9);  // four at most
  QCOMPARE(w.grid->Count(), ViewGrid::kMostViews);
  QCOMPARE(w.main.centralWidget(), w.grid);
  QTRY_VERIFY(w.grid->At(3).area->isVisible());
  const auto place = [&](int i) { return w.grid->At(i).area->geometry(); };
  QCOMPARE(place(1).top(), place(0).top());
  QVERIFY(place(1).left() > place(0).right());
  QVERIFY(place(2).top() > place(0).bottom());
  QCOMPARE(place(2).left(), place(0).left());
  for (int i = 0; i < w.grid->Count(); ++i) QVERIFY(w.grid->At(i).title->isVisible());

  // Scrolling any view, the first included, scrolls every other.
  for (int from : {2, 0}) {
    QScrollArea* moved = w.grid->At(from).area;
    moved->horizontalScrollBar()->setValue(100 + from);
    moved->verticalScrollBar()->setValue(50 + from);
    for (int i = 0; i < w.grid->Count(); ++i) {
      QCOMPARE(w.grid->At(i).area->horizontalScrollBar()->value(), 100 + from);
      QCOMPARE(w.grid->At(i).area->verticalScrollBar()->value(), 50 + from);
    }
  }
  w.grid->SetTitle(1, QStringLiteral("scheme"), QStringLiteral("No frame at or before 5 min"));
  QCOMPARE(w.grid->At(1).title->text(),
           QStringLiteral("scheme \u2014 No frame at or before 5 min"));
}

void LinkedViewsTest::EachViewTakesItsRunsFrameForTheMoment() {
  int reads = 0;
  LinkedViews views;
  views.SetRuns({FakeRun("coarse", Elapsed({0, 600}), &reads),
                 FakeRun("late", Elapsed({600, 1200}), &reads),
                 FakeRun("untimed", TimeAxis(std::vector<ModelTime>(2)), &reads)});
  const TimeAxis lead = Elapsed({0, 300, 600});
  const struct {
    int32_t leadFrame;
    int32_t frames[3];
    const char* missing[3];
  } steps[] = {
      {0, {0, -1, 0}, {"", "No frame at or before 0 s", ""}},
      {1, {0, -1, 1}, {"", "No frame at or before 5 min", ""}},
      {2, {1, 0, -1}, {"", "", "No frame 3"}},
  };
  for (const auto& step : steps) {
    views.Follow(lead, step.leadFrame, 1);
    for (int i = 0; i < 3; ++i) {
      const LinkedViews::View& v = views.At(i);
      QCOMPARE(v.shown.frame, step.frames[i]);
      QCOMPARE(v.missing, std::string(step.missing[i]));
      QCOMPARE(v.shown.picture != nullptr, step.frames[i] >= 0);
      if (v.shown.picture) QCOMPARE(v.shown.picture->h->At(0, 0), float(step.frames[i]));
    }
  }
  QCOMPARE(views.At(1).name, std::string("late"));
  // A view whose frame stays is not read again: 2 + 1 + 2 frames were shown.
  QCOMPARE(reads, 5);
}

void LinkedViewsTest::AFrameThatCannotBeReadEmptiesOnlyItsView() {
  int reads = 0;
  LinkedViews views;
  views.SetRuns({FakeRun("broken", Elapsed({0, 300}), &reads, 1),
                 FakeRun("fine", Elapsed({0, 300}), &reads)});
  const TimeAxis lead = Elapsed({0, 300});
  views.Follow(lead, 0, 1);
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, views.Follow(lead, 1, 1));
  QVERIFY(!views.At(0).shown.picture);
  QCOMPARE(views.At(0).missing, std::string("Frame 2 cannot be read"));
  QCOMPARE(views.At(1).shown.frame, 1);
  QVERIFY(views.At(1).shown.picture);
}

QTEST_MAIN(LinkedViewsTest)
#include "linked_views_test.moc"
