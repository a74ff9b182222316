// Stepping, picking, the playback rate and playback through the window.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

namespace {

// One edit by the user that leaves `text` in the rate box.
void TypeRate(TestWindow& w, const QString& text) {
  QLineEdit* edit = w.Win->FPSBox->lineEdit();
  if (text.isEmpty()) {
    edit->setText(QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Backspace);
  } else {
    edit->setText(text.chopped(1));
    QTest::keyClicks(edit, text.right(1));
  }
  QCOMPARE(w.Win->FPSBox->currentText(), text);
}

// Where the window shows the current frame, as it is on screen now.
uint32_t ScreenWordAtViewOrigin(TestWindow& w) {
  QImage screen = w.Win->screen()->grabWindow(w.Win->winId()).toImage();
  QPoint origin = w.Win->MainImage->mapTo(w.Win.get(), QPoint(0, 0));
  return Word(screen, origin.x(), origin.y());
}

}  // namespace

class WindowNavigationTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { locale_ = QLocale(); }
  void cleanup() { QLocale::setDefault(locale_); }

  void SteppingStopsAtBothEnds();
  void NothingToStepThrough_data();
  void NothingToStepThrough();
  void RateText_data();
  void RateText();
  void PlaybackShowsEveryFrameInTurn();
  void PlaybackLeavesTheWindowResponsive_data();
  void PlaybackLeavesTheWindowResponsive();
  void ReadoutFollowsTheFrame();
  void PlayButtonSaysPauseWhilePlaying();
  void RateBoxHandsTheKeysBack_data();
  void RateBoxHandsTheKeysBack();

 private:
  QLocale locale_;
};

void WindowNavigationTest::SteppingStopsAtBothEnds() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  struct Step {
    QToolButton* button;
    int frame;
  };
  const Step steps[] = {{w.Win->BackBtn, 0}, {w.Win->FwdBtn, 1},  {w.Win->FwdBtn, 2},
                        {w.Win->FwdBtn, 2},  {w.Win->BackBtn, 1}, {w.Win->BackBtn, 0},
                        {w.Win->BackBtn, 0}};
  for (const Step& step : steps) {
    step.button->click();
    QCOMPARE(w.Win->Cursor().Frame(), step.frame);
    QCOMPARE(w.Win->FileListBox->currentIndex(), step.frame);
    QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
    QCOMPARE(w.Win->MainImage->Image()->h, w.Win->Sequence().PictureOf(step.frame).h);
  }
  QVERIFY(w.Messages.isEmpty());
}

void WindowNavigationTest::NothingToStepThrough_data() {
  QTest::addColumn<bool>("terrainOnly");
  QTest::newRow("nothing loaded") << false;
  QTest::newRow("terrain only") << true;
}

void WindowNavigationTest::NothingToStepThrough() {
  QFETCH(bool, terrainOnly);
  GridFolder folder;
  TestWindow w;
  if (terrainOnly) w.LoadTerrain(folder.Write("dem.asc", GridText(3, 2, {1, 2, 3, 4, 5, 6})));
  Snapshot before = TakeSnapshot(w);
  w.Win->BackBtn->click();
  w.Win->FwdBtn->click();
  w.Win->PlayBtn->click();
  emit w.Win->FileListBox->activated(0);
  QCOMPARE(TakeSnapshot(w), before);
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
  QVERIFY(w.Messages.isEmpty());
  QVERIFY(w.Clock->Deadlines.empty());
}

// A long period, as at 0.1 frames/s: while frame 0 waits, the window takes
// the next command at once.
void WindowNavigationTest::PlaybackLeavesTheWindowResponsive_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<int>("frameAfter");
  QTest::newRow("play again stops on the frame shown") << "play" << 0;
  QTest::newRow("next stops, then steps") << "next" << 1;
  QTest::newRow("back stops, then steps") << "back" << 0;
  QTest::newRow("a pick stops, then shows it") << "pick" << 2;
  QTest::newRow("close ends at once") << "close" << -1;
  QTest::newRow("exit ends at once") << "exit" << -1;
}

void WindowNavigationTest::PlaybackLeavesTheWindowResponsive() {
  QFETCH(QString, command);
  QFETCH(int, frameAfter);
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  w.Clock->IdleNs = 3'600'000'000'000;  // an hour
  w.Win->PlayBtn->click();
  QTest::qWait(20);
  QVERIFY(w.Win->Playing());
  QCOMPARE(w.Win->Cursor().Frame(), 0);
  if (command == "play") w.Win->PlayBtn->click();
  if (command == "next") w.Win->FwdBtn->click();
  if (command == "back") w.Win->BackBtn->click();
  if (command == "pick") {
    w.Win->FileListBox->setCurrentIndex(2);
    emit w.Win->FileListBox->activated(2);
  }
  if (command == "close") w.Win->close();
  if (command == "exit") w.Win->Exit1->trigger();
  QVERIFY(!w.Win->Playing());
  if (frameAfter < 0) {
    QVERIFY(!w.Win->isVisible());
    return;
  }
  QTest::qWait(20);
  QCOMPARE(w.Win->Cursor().Frame(), frameAfter);
  QCOMPARE(w.Win->FileListBox->currentIndex(), frameAfter);
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
  QVERIFY(w.Clock->Deadlines.empty());  // no frame's wait ran to its end
}

// After a step, a pick, playback or a refresh, the readout gives the new
// frame's value under the resting pointer.
void WindowNavigationTest::ReadoutFollowsTheFrame() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  w.MoveMouse(0, 0);
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("H:   1.000"));
  w.Win->FwdBtn->click();
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("H:   2.000"));
  w.Win->FileListBox->setCurrentIndex(2);
  emit w.Win->FileListBox->activated(2);
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("H:   3.000"));
  w.Win->BackBtn->click();
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("H:   2.000"));
  w.Win->PlayBtn->click();
  QTRY_VERIFY(!w.Win->Playing());
  QCOMPARE(w.Win->PanelText(4), QStringLiteral("H:   3.000"));
}

void WindowNavigationTest::RateText_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<float>("rate");
  for (const char* locale : {"en_US", "de_DE"}) {
    bool comma = QLatin1String(locale) == QLatin1String("de_DE");
    auto row = [&](const char* name, const QString& text, bool accepted, float rate) {
      QTest::addRow("%s %s", locale, name)
          << QString::fromLatin1(locale) << text << accepted << rate;
    };
    row("preset", "2", true, 2.0f);
    row("preset half", "0.5", !comma, 0.5f);
    row("typed half", "0,5", comma, 0.5f);
    row("blanks and sign", " +25 ", true, 25.0f);
    row("negative", "-5", true, -5.0f);
    row("exponent", "1e1", true, 10.0f);
    row("lone separator", comma ? "," : ".", false, 0.0f);  // reads as 0, which never moves on
    row("lone sign", "-", false, 0.0f);
    row("empty", "", false, 0.0f);
    row("letters", "fast", false, 0.0f);
    row("beyond a float", "1e39", false, 0.0f);
  }
}

void WindowNavigationTest::RateText() {
  QFETCH(QString, locale);
  QFETCH(QString, text);
  QFETCH(bool, accepted);
  QFETCH(float, rate);
  QLocale::setDefault(QLocale(locale));
  TestWindow w;
  TypeRate(w, text);
  if (accepted) {
    QCOMPARE(w.Win->FrameRate(), rate);
    QVERIFY(w.Messages.isEmpty());
  } else {
    QCOMPARE(w.Win->FrameRate(), 10.0f);
    QVERIFY(w.Messages.isEmpty());
    const QString notice = w.Win->NoticeStatus->text();
    QVERIFY2(notice.startsWith(QStringLiteral("Frames/s: '%1' ").arg(text)), qPrintable(notice));
    QVERIFY2(notice.endsWith(QStringLiteral("; Play stays at 10")), qPrintable(notice));
  }
}

// Each frame is on screen and selected in the list before its wait begins;
// the waits end one period apart; playback ends on the last frame.
void WindowNavigationTest::PlaybackShowsEveryFrameInTurn() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  QVERIFY(QTest::qWaitForWindowExposed(w.Win.get()));
  w.Win->FwdBtn->click();
  TypeRate(w, QStringLiteral("5"));
  struct Seen {
    int frame, listed;
    uint32_t onScreen;
  };
  std::vector<Seen> seen;
  w.Clock->OnSleep = [&] {
    seen.push_back(
        {w.Win->Cursor().Frame(), w.Win->FileListBox->currentIndex(), ScreenWordAtViewOrigin(w)});
  };
  const int64_t start = w.Clock->Now;
  w.Win->PlayBtn->click();
  QTRY_VERIFY(!w.Win->Playing());

  QCOMPARE(seen.size(), std::size_t{3});
  QCOMPARE(w.Clock->Deadlines.size(), std::size_t{3});
  for (std::size_t k = 0; k < 3; ++k) {
    QCOMPARE(seen[k].frame, static_cast<int>(k));
    QCOMPARE(seen[k].listed, static_cast<int>(k));
    QCOMPARE(seen[k].onScreen, qm::testing::Frames(w.Win->Sequence())[k].image.Words()[0]);
    int64_t expected = start + static_cast<int64_t>(k + 1) * 200'000'000;
    QVERIFY2(std::abs(w.Clock->Deadlines[k] - expected) < 1000,
             qPrintable(QString::number(w.Clock->Deadlines[k] - expected)));
  }
  QCOMPARE(w.Win->Cursor().Frame(), 2);
  QCOMPARE(w.Win->FileListBox->currentIndex(), 2);
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
  QVERIFY(w.Messages.isEmpty());
}

// While playing, the button, its tip and name and the menu item say what a
// press does now; however playback ends, they say Play again.
void WindowNavigationTest::PlayButtonSaysPauseWhilePlaying() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  const QImage playGlyph = w.Win->PlayBtn->icon().pixmap(16).toImage();
  struct Look {
    QString tip, name, item;
    bool playGlyphShown;
    bool operator==(const Look&) const = default;
  };
  const auto look = [&] {
    return Look{w.Win->PlayBtn->toolTip(), w.Win->PlayBtn->accessibleName(),
                w.Win->PlayItem->text(), w.Win->PlayBtn->icon().pixmap(16).toImage() == playGlyph};
  };
  const Look playing{"Pause (Space)", "Pause", "&Pause", false};
  const Look stopped{"Play (Space)", "Play", "&Play", true};
  QVERIFY(look() == stopped);
  std::vector<Look> seen;
  w.Clock->OnSleep = [&] { seen.push_back(look()); };
  w.Win->PlayBtn->click();
  QTRY_VERIFY(!w.Win->Playing());  // to the end
  QCOMPARE(seen.size(), std::size_t{3});
  for (const Look& l : seen) QVERIFY(l == playing);
  QVERIFY(look() == stopped);
  const struct {
    const char* what;
    std::function<void()> stop;
  } stops[] = {{"Pause", [&] { w.Win->PlayBtn->click(); }},
               {"the menu", [&] { w.Win->PlayItem->trigger(); }},
               {"a step", [&] { w.Win->FwdBtn->click(); }}};
  for (const auto& stop : stops) {
    w.Clock->OnSleep = nullptr;
    w.Clock->IdleNs = 10'000'000'000;  // waits in the event loop: still playing
    w.Win->PlayBtn->click();
    QVERIFY2(w.Win->Playing(), stop.what);
    QVERIFY2(look() == playing, stop.what);
    stop.stop();
    QVERIFY2(!w.Win->Playing(), stop.what);
    QVERIFY2(look() == stopped, stop.what);
  }
}

void WindowNavigationTest::RateBoxHandsTheKeysBack_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");  // in the box afterwards
  QTest::addColumn<float>("rate");
  QTest::newRow("Enter on a rate") << int(Qt::Key_Return) << "25"
                                   << "25" << 25.0f;
  QTest::newRow("Escape on a rate") << int(Qt::Key_Escape) << "25"
                                    << "25" << 25.0f;
  QTest::newRow("Enter on 0") << int(Qt::Key_Return) << "0"
                              << "10" << 10.0f;
  QTest::newRow("Escape on letters") << int(Qt::Key_Escape) << "ab"
                                     << "10" << 10.0f;
}

// Enter or Escape in the Frames/s box gives the keys back to the view: Space
// then plays and the arrows step. The box then shows the rate in use.
void WindowNavigationTest::RateBoxHandsTheKeysBack() {
  QFETCH(int, key);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(float, rate);
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  w.Win->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.Win.get()));
  QLineEdit* edit = w.Win->FPSBox->lineEdit();
  w.Win->FPSBox->setFocus();
  QTRY_VERIFY(edit->hasFocus());
  edit->selectAll();
  QTest::keyClicks(edit, typed);
  QTest::keyClick(edit, static_cast<Qt::Key>(key));
  QTRY_VERIFY(w.Win->ScrollBox->hasFocus());
  QCOMPARE(w.Win->FPSBox->currentText(), shown);
  QCOMPARE(w.Win->FrameRate(), rate);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QCOMPARE(w.Win->Cursor().Frame(), 1);
  w.Clock->IdleNs = 10'000'000'000;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QVERIFY(w.Win->Playing());
  QCOMPARE(w.Win->Cursor().Frame(), 0);
}

QTEST_MAIN(WindowNavigationTest)
#include "window_navigation_test.moc"
