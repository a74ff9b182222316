// Which actions run the handlers, and what reaches the error display.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

class WindowEventsTest : public QObject {
  Q_OBJECT

 private slots:
  void SelectionFromCodeRunsNoHandler();
  void ListPickWithKeys();
  void RateEditsOneEventPerKey();
  void RatePickFromList();
  void FullStopRule_data();
  void FullStopRule();
  void EmptyRateText();
  void RateZeroIsRefusedAtOnce();
};

void WindowEventsTest::SelectionFromCodeRunsNoHandler() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  Snapshot before = TakeSnapshot(w);
  w.Win->FileListBox->setCurrentIndex(2);
  w.Win->FPSBox->setCurrentIndex(0);
  w.Win->FPSBox->setEditText(QStringLiteral("nonsense"));
  QCOMPARE(w.Win->Cursor().Frame(), 0);
  QCOMPARE(w.Win->FrameRate(), 10.0f);
  QVERIFY(w.Messages.isEmpty());
  Snapshot after = TakeSnapshot(w);
  after.ListIndex = before.ListIndex;
  QCOMPARE(after, before);
}

void WindowEventsTest::ListPickWithKeys() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  QTest::keyClick(w.Win->FileListBox, Qt::Key_Down);
  QCOMPARE(w.Win->Cursor().Frame(), 1);
  QCOMPARE(w.Win->MainImage->Image(), w.Win->Cursor().Picture());
  // The list ends with the flood maps: showing one leaves the frame current.
  QTest::keyClick(w.Win->FileListBox, Qt::Key_End);
  QCOMPARE(w.Win->FileListBox->currentText(), QStringLiteral("Duration (frames)"));
  QCOMPARE(w.Win->Cursor().Frame(), 1);
  QTest::keyClick(w.Win->FileListBox, Qt::Key_Up);
  QTest::keyClick(w.Win->FileListBox, Qt::Key_Up);
  QTest::keyClick(w.Win->FileListBox, Qt::Key_Up);
  QCOMPARE(w.Win->Cursor().Frame(), 2);
}

void WindowEventsTest::RateEditsOneEventPerKey() {
  TestWindow w;
  QLineEdit* edit = w.Win->FPSBox->lineEdit();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_2);
  QCOMPARE(w.Win->FrameRate(), 2.0f);
  QTest::keyClick(edit, Qt::Key_5);
  QCOMPARE(w.Win->FrameRate(), 25.0f);
  QTest::keyClicks(edit, QStringLiteral("x"));
  QCOMPARE(w.Win->FrameRate(), 25.0f);
  // Said at once in the status bar; no box interrupts the typing.
  QCOMPARE(w.Win->NoticeStatus->text(),
           QStringLiteral("Frames/s: '25x' is not a valid floating point value; Play stays at 25"));
  QVERIFY(w.Win->NoticeStatus->isVisible());
  QCOMPARE(w.Messages, QStringList());
  QTest::keyClick(edit, Qt::Key_Backspace);  // a usable rate again: the message goes
  QCOMPARE(w.Win->NoticeStatus->text(), QString());
  QCOMPARE(w.Win->FPSBox->count(), 9);
  QTest::keyClick(edit, Qt::Key_Return);  // never adds the text to the presets
  QCOMPARE(w.Win->FPSBox->count(), 9);
}

void WindowEventsTest::RatePickFromList() {
  TestWindow w;
  QTest::keyClick(w.Win->FPSBox, Qt::Key_Down);  // "10" -> "5"
  QCOMPARE(w.Win->FPSBox->currentText(), QStringLiteral("5"));
  QCOMPARE(w.Win->FrameRate(), 5.0f);
}

void WindowEventsTest::FullStopRule_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Floating point division by zero"
                          << "Floating point division by zero.";
  QTest::newRow("full stop") << "Done."
                             << "Done.";
  QTest::newRow("parenthesis") << "bad (line 3)"
                               << "bad (line 3)";
  QTest::newRow("exclamation") << "stop!"
                               << "stop!";
  QTest::newRow("blank") << "trailing "
                         << "trailing ";
  QTest::newRow("quote") << "'x'"
                         << "'x'";
  QTest::newRow("slash, above the stop") << "a/"
                                         << "a/.";
  QTest::newRow("digit") << "ends after 3 of 4 cell values"
                         << "ends after 3 of 4 cell values.";
  QTest::newRow("not ascii") << QString::fromUtf8("h\xc3\xa9") << QString::fromUtf8("h\xc3\xa9.");
  QTest::newRow("empty") << ""
                         << "";
}

void WindowEventsTest::FullStopRule() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  TestWindow w;
  w.Win->ShowError(message);
  QCOMPARE(w.Messages, QStringList{shown});
}

void WindowEventsTest::EmptyRateText() {
  TestWindow w;
  QLineEdit* edit = w.Win->FPSBox->lineEdit();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QCOMPARE(w.Win->NoticeStatus->text(),
           QStringLiteral("Frames/s: '' is not a valid floating point value; Play stays at 10"));
  QCOMPARE(w.Messages, QStringList());
  QCOMPARE(w.Win->FrameRate(), 10.0f);
  QCOMPARE(w.Win->FPSBox->currentText(), QString());
}

// A rate of 0 would never move on: refused as it is typed, and Play goes on
// at the rate in use.
void WindowEventsTest::RateZeroIsRefusedAtOnce() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  QLineEdit* edit = w.Win->FPSBox->lineEdit();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_0);
  QCOMPARE(w.Win->FrameRate(), 10.0f);
  QCOMPARE(w.Win->NoticeStatus->text(),
           QStringLiteral("Frames/s: '0' cannot be played (it never moves on); Play stays at 10"));
  w.Win->PlayBtn->click();
  QCOMPARE(w.Messages, QStringList());
  QTRY_VERIFY(!w.Win->Playing());
  QCOMPARE(w.Clock->Deadlines.size(), 3u);
  const int64_t period = w.Clock->Deadlines[1] - w.Clock->Deadlines[0];
  QVERIFY2(std::llabs(period - 100'000'000) < 10, qPrintable(QString::number(period)));  // 10/s
}

QTEST_MAIN(WindowEventsTest)
#include "window_events_test.moc"
