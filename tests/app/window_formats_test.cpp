// Files of many frames and coordinate systems in the window: the variable
// question, the frame list's model times, and the status bar's system and
// longitude/latitude.
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QtTest>

#include "app/file_chooser.h"
#include "app/frame_bar.h"
#include "window_test_support.h"

namespace qm::test {

namespace {

const QString kGdalFixtures = QStringLiteral(QM_GDAL_FIXTURES);

// A 2 x 2 grid in UTM zone 33N, with its .prj beside it.
QString UtmGrid(const GridFolder& folder) {
  const QString grid = folder.Write(QStringLiteral("utm.asc"),
                                    GridText(2, 2, {0.5, 0.5, 0.5, 0.5}, 500000, 4649776, 10));
  QFile::copy(kGdalFixtures + QStringLiteral("/utm33.prj"), folder.Path(QStringLiteral("utm.prj")));
  return grid;
}

}  // namespace

class WindowFormatsTest : public QObject {
  Q_OBJECT

 private slots:
  void AsksForTheVariableAndListsModelTimes() {
    TestWindow w;
    const QString nc = kGdalFixtures + QStringLiteral("/two-variables.nc");
    // Cancelled: nothing opens and nothing changes.
    w.Open({nc});
    QCOMPARE(w.Variables->Asked, QStringList{QStringLiteral("depth,velocity")});
    QCOMPARE(w.ListItems(), QStringList());
    QVERIFY(w.Messages.isEmpty());

    w.Variables->Answers.push_back(QStringLiteral("depth"));
    w.Open({nc});
    const QStringList items = w.ListItems();
    QCOMPARE(items.size(), 3);
    QVERIFY(items[1].endsWith(QStringLiteral(" \u00b7 2020-01-01 02:30")));
    QCOMPARE(w.Win->Sequence().FrameCount(), 3);
    // The label beside the slider names the model time too.
    QLabel* label = w.Win->FrameSliderBar->Label();
    QCOMPARE(label->text(),
             QStringLiteral("Frame 1 of 3 \u00b7 two-variables.nc \u00b7 2020-01-01 00:00"));
    w.Win->FwdBtn->click();
    QCOMPARE(label->text(),
             QStringLiteral("Frame 2 of 3 \u00b7 two-variables.nc \u00b7 2020-01-01 02:30"));
    // The same variable is kept for the next Open without asking again.
    w.Open({nc});
    QCOMPARE(w.Variables->Asked.size(), 2);
  }

  void StatusBarNamesTheSystemAndLonLat() {
    TestWindow w;
    GridFolder folder;
    w.Open({UtmGrid(folder)});
    w.MoveMouse(1, 1);
    auto* crs = w.Win->StatusBar->findChild<QLabel*>(QStringLiteral("CrsStatus"));
    auto* lonLat = w.Win->StatusBar->findChild<QLabel*>(QStringLiteral("LonLatStatus"));
    QVERIFY(crs && lonLat);
    QVERIFY(!crs->isHidden());
    QCOMPARE(crs->text(), QStringLiteral("EPSG:32633"));
    QVERIFY2(lonLat->text().startsWith(QStringLiteral("Lon 15.00012 Lat 42.00009")),
             qPrintable(lonLat->text()));
    QVERIFY(!lonLat->isHidden());
    w.MoveMouse(-1, 1);  // no cell: no lon/lat, the system stays
    QVERIFY(lonLat->isHidden());
    QVERIFY(!crs->isHidden());

    const QString plain =
        folder.Write(QStringLiteral("plain.asc"), GridText(2, 2, {0.5, 0.5, 0.5, 0.5}));
    w.Open({plain});
    w.MoveMouse(1, 1);
    QVERIFY(crs->isHidden());
    QVERIFY(lonLat->isHidden());
  }

  // In a window wide enough, the readout and the system beside it are shown
  // whole, side by side, within the bar.
  void StatusTextsStayWholeBesideTheSystem() {
    TestWindow w;
    GridFolder folder;
    w.Open({UtmGrid(folder)});
    w.Win->resize(1200, 500);
    w.MoveMouse(1, 1);
    QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
    QList<QLabel*> labels;
    for (int i = 0; i < kStatusPanels; ++i)
      labels << w.Win->StatusBar->findChild<QLabel*>(QStringLiteral("Panel%1").arg(i));
    labels << w.Win->StatusBar->findChild<QLabel*>(QStringLiteral("CrsStatus"));
    labels << w.Win->StatusBar->findChild<QLabel*>(QStringLiteral("LonLatStatus"));
    QTest::qWait(50);
    for (int i = 0; i < labels.size(); ++i) {
      QVERIFY(labels[i]);
      QTRY_VERIFY2(labels[i]->sizeHint().width() <= labels[i]->width(),
                   qPrintable(labels[i]->text()));
      if (i > 0)
        QVERIFY2(labels[i]->x() >= labels[i - 1]->x() + labels[i - 1]->width(),
                 qPrintable(labels[i]->text()));
    }
    QVERIFY(labels.back()->x() + labels.back()->width() <= w.Win->StatusBar->width());
  }

  // The open dialogs first list every file the readers take, whatever its
  // format; the folder's other files wait behind "All files".
  void DialogsListEveryReadableGrid() {
    const QString first = GridFileFilters().section(QStringLiteral(";;"), 0, 0);
    const QString patterns = first.section(u'(', 1).chopped(1);
    const auto listed = [&patterns](const QString& name) {
      for (const QString& glob : patterns.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(glob),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch()) return true;
      }
      return false;
    };
    for (const char* name : {"h-0001.asc", "H-0001.ASC", "res.wd", "out.txt", "h-0001.asc.gz",
                             "depth.tif", "depth.tiff", "flood.nc", "dem.dem", "h.max"})
      QVERIFY2(listed(QString::fromLatin1(name)), name);
    for (const char* name : {"h-0001.prj", "notes.pdf", "h-0001.asc.aux.xml"})
      QVERIFY2(!listed(QString::fromLatin1(name)), name);
  }
};

}  // namespace qm::test

QTEST_MAIN(qm::test::WindowFormatsTest)
#include "window_formats_test.moc"
