// The window as it opens: controls, their order, texts, hints, sizes, tab
// order, status panels and glyphs.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "app/glyphs.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowPlaceAndCaption();
  void MenuItems();
  void ToolBarOrderAndWidths();
  void ButtonHints_data();
  void ButtonHints();
  void EveryToolButtonHasAName();
  void ListsAsTheyOpen();
  void TabOrder();
  void StatusPanels();
  void StatusPanelsGiveWayInOrder();
  void Glyphs_data();
  void Glyphs();
  void AppIconDrawing();
};

void WindowLayoutTest::WindowPlaceAndCaption() {
  TestWindow w;
  QCOMPARE(w.Win->windowTitle(), QStringLiteral("Quillmere"));
  QCOMPARE(w.Win->pos(), QPoint(299, 146));
  QCOMPARE(w.Win->size(), QSize(600, 500));
  QCOMPARE(w.Win->objectName(), QStringLiteral("MainWin"));
  QVERIFY(!w.Win->windowIcon().isNull());
  QCOMPARE(w.Win->ZoomSixteenths(), 16);
  QCOMPARE(w.Win->FrameRate(), 10.0f);
  QCOMPARE(w.Win->MainImage->size(), QSize(200, 200));
  QCOMPARE(w.Win->ScrollBox->widget(), w.Win->MainImage);
}

void WindowLayoutTest::MenuItems() {
  TestWindow w;
  QCOMPARE(w.Win->MainMenu->objectName(), QStringLiteral("MainMenu"));
  QList<QAction*> top = w.Win->MainMenu->actions();
  QCOMPARE(top.size(), 3);  // File, View, then Frames
  QCOMPARE(top[0]->text(), QStringLiteral("&File"));
  QCOMPARE(top[1]->text(), QStringLiteral("&View"));
  QCOMPARE(w.Win->View->actions().front(), w.Win->Follow1);
  QVERIFY(w.Win->Follow1->isCheckable());
  QCOMPARE(w.Win->File->objectName(), QStringLiteral("File"));
  QStringList names, texts;
  for (QAction* item : w.Win->File->actions()) {
    names << item->objectName();
    texts << item->text();
  }
  QCOMPARE(names,
           QStringList({"Open1", "OpenUrl1", "AddRun1", "LoadDEM", "ExportAnimation1", "Exit1"}));
  // The dialogs' items end in an ellipsis; the mnemonics stay.
  QCOMPARE(texts, QStringList({"&Open\u2026", "Open &URL\u2026", "Add &Run\u2026",
                               "&Load DEM\u2026", "Export &Animation\u2026", "E&xit"}));
}

void WindowLayoutTest::ToolBarOrderAndWidths() {
  TestWindow w;
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  struct Control {
    const char* name;
    int width;  // 0: follows its text
  };
  const Control expected[] = {{"ZoomInButton", 25}, {"ZoomOutButton", 24}, {"FileListBox", 256},
                              {"BackBtn", 24},      {"PlayBtn", 24},       {"FwdBtn", 24},
                              {"FPSBox", 56},       {"Label1", 0},         {"RefreshBtn", 20},
                              {"FollowBtn", 0}};
  QList<QAction*> actions = w.Win->MainToolBar->actions();
  QCOMPARE(actions.size(), static_cast<qsizetype>(std::size(expected)));
  QWidget* previous = nullptr;
  for (qsizetype i = 0; i < actions.size(); ++i) {
    QWidget* control = w.Win->MainToolBar->widgetForAction(actions[i]);
    QCOMPARE(control->objectName(), QString::fromLatin1(expected[i].name));
    if (expected[i].width) QCOMPARE(control->width(), expected[i].width);
    if (previous) QCOMPARE(control->x(), previous->geometry().right() + 1);
    previous = control;
  }
  QCOMPARE(w.Win->Label1->text(), QStringLiteral(" Frames/s"));
  QVERIFY(!w.Win->MainToolBar->isMovable());
}

// Each tip names the command's key; screen readers hear the command's name.
void WindowLayoutTest::ButtonHints_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("hint");
  QTest::addColumn<QString>("spoken");
  QTest::newRow("zoom in") << "ZoomInButton"
                           << "Zoom In (Ctrl++)"
                           << "Zoom In";
  QTest::newRow("zoom out") << "ZoomOutButton"
                            << "Zoom Out (Ctrl+-)"
                            << "Zoom Out";
  QTest::newRow("back") << "BackBtn"
                        << "Previous File (Left)"
                        << "Previous File";
  QTest::newRow("play") << "PlayBtn"
                        << "Play (Space)"
                        << "Play";
  QTest::newRow("forward") << "FwdBtn"
                           << "Next File (Right)"
                           << "Next File";
  QTest::newRow("refresh") << "RefreshBtn"
                           << "Refresh (F5)"
                           << "Refresh";
  QTest::newRow("file list") << "FileListBox"
                             << ""
                             << "Frame shown";
  QTest::newRow("rate box") << "FPSBox"
                            << ""
                            << "Frames per second";
  QTest::newRow("label") << "Label1"
                         << ""
                         << "";
}

void WindowLayoutTest::ButtonHints() {
  QFETCH(QString, name);
  QFETCH(QString, hint);
  QFETCH(QString, spoken);
  TestWindow w;
  auto* control = w.Win->findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->toolTip(), hint);
  QCOMPARE(control->accessibleName(), spoken);
  if (auto* button = qobject_cast<QToolButton*>(control)) {
    QVERIFY(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly);
    QVERIFY(!button->icon().isNull());
  }
}

// Every tool button of the window, the docks' and the bars' own included.
void WindowLayoutTest::EveryToolButtonHasAName() {
  TestWindow w;
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  const QList<QToolButton*> buttons = w.Win->findChildren<QToolButton*>();
  QVERIFY(buttons.size() >= 10);
  for (const QToolButton* button : buttons)
    QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
}

void WindowLayoutTest::ListsAsTheyOpen() {
  TestWindow w;
  QVERIFY(!w.Win->FileListBox->isEditable());
  QCOMPARE(w.Win->FileListBox->count(), 0);
  QVERIFY(w.Win->FPSBox->isEditable());
  QStringList presets;
  for (int i = 0; i < w.Win->FPSBox->count(); ++i) presets << w.Win->FPSBox->itemText(i);
  QCOMPARE(presets, QStringList({"50", "25", "10", "5", "2", "1", "0.5", "0.2", "0.1"}));
  QCOMPARE(w.Win->FPSBox->currentText(), QStringLiteral("10"));
  QCOMPARE(w.Win->FPSBox->currentIndex(), 2);
}

void WindowLayoutTest::TabOrder() {
  TestWindow w;
  const QStringList named = {"ZoomInButton", "ZoomOutButton", "FileListBox", "FwdBtn",   "BackBtn",
                             "PlayBtn",      "FPSBox",        "RefreshBtn",  "ScrollBox"};
  QStringList order;
  QWidget* at = w.Win->ZoomInButton;
  do {
    if (named.contains(at->objectName()) && !order.contains(at->objectName()) &&
        (at->focusPolicy() & Qt::TabFocus)) {
      order << at->objectName();
    }
    at = at->nextInFocusChain();
  } while (at != w.Win->ZoomInButton);
  QCOMPARE(order, named);
}

void WindowLayoutTest::StatusPanels() {
  TestWindow w;
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  const int widths[] = {120, 120, 80, 150};
  QList<QLabel*> panels;
  for (int i = 0; i < kStatusPanels; ++i) {
    panels << w.Win->StatusBar->findChild<QLabel*>(QStringLiteral("Panel%1").arg(i));
    QVERIFY(panels.back());
    QVERIFY(w.Win->PanelText(i).isEmpty());
  }
  for (int i = 0; i < 4; ++i) QCOMPARE(panels[i]->width(), widths[i]);
  for (int i = 1; i < kStatusPanels; ++i) QVERIFY(panels[i]->x() > panels[i - 1]->x());
  // The fifth runs on to the bar's end, the others keep their widths.
  int fifth = panels[4]->width();
  w.Win->resize(800, 500);
  QTRY_COMPARE(panels[4]->width(), fifth + 200);
  QCOMPARE(panels[3]->width(), 150);

  // Typical texts are shown whole, the fifth at the window's first size.
  w.Win->resize(600, 500);
  const char* texts[] = {"H Range: 101.25   245.50", "Z Range: 101.25   245.50", "File:   50   22",
                         "Map:   501250.0  4109450.0", "H:   0.500  Z: 123.250"};
  for (int i = 0; i < kStatusPanels; ++i) {
    panels[i]->setText(QString::fromLatin1(texts[i]));
    QTRY_VERIFY2(panels[i]->sizeHint().width() <= panels[i]->width(), texts[i]);
  }
}

// Long texts in a window that narrows: the window keeps the size it is
// given, the panels never overlap, the H and Z under the pointer stay whole,
// and the coordinate system and lon/lat give way before any panel of the
// design; a panel cut short tells its whole text in its tip.
void WindowLayoutTest::StatusPanelsGiveWayInOrder() {
  TestWindow w;
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  const char* texts[] = {"H Range: -9999.00   1171.42", "Z Range: 1122.80   1171.42",
                         "File: 12345 67890", "Map: 4109450000.0 4109450000.0",
                         "H: -9999.000  Z: -9999.000"};
  QList<StatusPanel*> panels;
  for (int i = 0; i < kStatusPanels; ++i) {
    panels << w.Win->StatusBar->findChild<StatusPanel*>(QStringLiteral("Panel%1").arg(i));
    w.Win->SetPanel(i, texts[i]);
  }
  StatusPanel* crs = w.Win->CrsStatus;
  StatusPanel* lonLat = w.Win->LonLatStatus;
  crs->setText(QStringLiteral("EPSG:32633"));
  lonLat->setText(QStringLiteral("Lon 15.00012 Lat 42.00009"));
  crs->show();
  lonLat->show();
  const QList<StatusPanel*> all = panels + QList<StatusPanel*>{crs, lonLat};
  for (const int width : {1400, 900, 600, 300}) {
    w.Win->resize(width, 500);
    QTest::qWait(20);
    QTRY_COMPARE(w.Win->width(), width);
    const StatusLine* line = w.Win->StatusPanels;
    int end = 0;
    for (StatusPanel* p : all) {
      if (p->width() == 0) continue;
      QVERIFY2(p->x() >= end, qPrintable(p->text()));
      end = p->x() + p->width();
    }
    QVERIFY(end <= line->width());
    QVERIFY2(panels[4]->width() >= panels[4]->sizeHint().width(),
             qPrintable(QString::number(width)));
    bool designCut = false;
    for (int i = 0; i < 4; ++i) designCut |= panels[i]->width() < panels[i]->sizeHint().width();
    if (designCut) {
      QCOMPARE(crs->width(), 0);
      QCOMPARE(lonLat->width(), 0);
    }
    for (StatusPanel* p : all) {
      const bool cut = p->width() < p->sizeHint().width();
      QVERIFY2(p->Elided() == cut, qPrintable(p->text()));
    }
    if (width == 1400) {
      for (StatusPanel* p : all) QVERIFY2(!p->Elided() && p->width() > 0, qPrintable(p->text()));
    }
  }
  // At 600 the map position is cut short: its tip has the whole text.
  w.Win->resize(600, 500);
  QTRY_VERIFY(panels[3]->Elided() || panels[3]->width() == 0);
  StatusPanel* cut = panels[3]->width() > 0 ? panels[3] : panels[1];
  if (cut->Elided()) {
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), cut->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(cut, &tip);
    QTRY_COMPARE(QToolTip::text(), cut->text());
  }
}

void WindowLayoutTest::Glyphs_data() {
  QTest::addColumn<int>("glyph");
  QTest::addColumn<bool>("redAcross");
  QTest::addColumn<bool>("redDown");
  QTest::newRow("zoom in") << int(Glyph::ZoomIn) << true << true;
  QTest::newRow("zoom out") << int(Glyph::ZoomOut) << true << false;
  QTest::newRow("back") << int(Glyph::Back) << false << false;
  QTest::newRow("play") << int(Glyph::Play) << false << false;
  QTest::newRow("forward") << int(Glyph::Forward) << false << false;
  QTest::newRow("refresh") << int(Glyph::Refresh) << false << false;
  QTest::newRow("pause") << int(Glyph::Pause) << false << false;
}

// Transparent where olive would be, black drawing, and the red sign only on
// the magnifiers: a plus has red both across and down the lens.
void WindowLayoutTest::Glyphs() {
  QFETCH(int, glyph);
  QFETCH(bool, redAcross);
  QFETCH(bool, redDown);
  QImage image = GlyphImage(static_cast<Glyph>(glyph));
  QCOMPARE(image.size(), QSize(16, 16));
  QCOMPARE(qAlpha(image.pixel(0, 15)), 0);
  int black = 0, olive = 0, redRows = 0, redColumns = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      QRgb p = image.pixel(x, y);
      if (qAlpha(p) && (p & 0xffffffu) == 0) ++black;
      if (qAlpha(p) && qRed(p) == 128 && qGreen(p) == 128 && qBlue(p) == 0) ++olive;
    }
  }
  for (int i = 0; i < 16; ++i) {
    int across = 0, down = 0;
    for (int j = 0; j < 16; ++j) {
      across += image.pixel(j, i) == qRgb(255, 0, 0);
      down += image.pixel(i, j) == qRgb(255, 0, 0);
    }
    redRows += across == 5;
    redColumns += down == 5;
  }
  QVERIFY(black > 10);
  QCOMPARE(olive, 0);
  QCOMPARE(redRows > 0, redAcross);
  QCOMPARE(redColumns > 0, redDown);
}

void WindowLayoutTest::AppIconDrawing() {
  QImage icon = AppIconImage();
  QCOMPARE(icon.size(), QSize(32, 32));
  QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
  QCOMPARE(qAlpha(icon.pixel(15, 4)), 0);  // inside the outline: transparent
  int outline = 0, blue = 0;
  for (int i = 0; i < 32; ++i) outline += icon.pixel(i, 3) == qRgb(0, 0, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) blue += icon.pixel(x, y) == qRgb(0, 0, 255);
  }
  QCOMPARE(outline, 26);
  QVERIFY(blue > 100);
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
