// Loading on a worker thread: progress and Cancel, input held back, the
// hourglass, errors handed back, and a close request that waits.
#include "app/load_runner.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "core/asc/grid_reader.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

namespace {

// A window with a status bar for the runner, and a button to aim input at.
struct Host {
  // The runner is built on the window's status bar, so window must stay declared before runner:
  // members are built in that order and destroyed in reverse.
  Host() : runner(window.statusBar()) {
    other = new QPushButton(QStringLiteral("Other"));
    window.setCentralWidget(other);
    QObject::connect(other, &QPushButton::clicked, [this] { ++clicks; });
    runner.SetProgressDelay(std::chrono::milliseconds(0));
    window.show();
  }
  QMainWindow window;
  LoadRunner runner;
  QPushButton* other;
  int clicks = 0;
};

// Runs `step` on the user-interface thread, again and again, until it says done.
void RepeatOnUiThread(QObject* context, const std::function<bool()>& step) {
  // A step runs only while an event loop turns on this thread, so the test relies on Run turning
  // one while its worker is busy. deleteLater is used because the timer is still emitting when the
  // step ends.
  auto* timer = new QTimer(context);
  QObject::connect(timer, &QTimer::timeout, context, [timer, step] {
    if (step()) timer->deleteLater();
  });
  timer->start(1);
}

// Holds the worker, and with it the load, until the user-interface thread sets the flag. There is
// no time limit: a flag never set hangs the test.
void WaitFor(const std::atomic<bool>& flag) {
  while (!flag) std::this_thread::yield();
}

}  // namespace

class LoadRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  void ProgressThenCancel();
  void InputHeldBackUnderHourglass();
  void ErrorsComeBack();
  void CloseWaitsForTheLoad();
};

void LoadRunnerTest::ProgressThenCancel() {
  Host host;
  int shownValue = -1;
  bool cancelShown = false;
  RepeatOnUiThread(&host.window, [&] {
    if (!host.runner.ProgressBar()->isVisible()) return false;
    // The bar can be visible before the worker's counts have reached it; any value but 250 makes
    // the step try again. It counts in thousandths: 2 of 8 is 250.
    shownValue = host.runner.ProgressBar()->value();
    if (shownValue != 250) return false;
    cancelShown = host.runner.CancelButton()->isVisible();
    QTest::mouseClick(host.runner.CancelButton(), Qt::LeftButton);
    return true;
  });
  bool finished = host.runner.Run([](LoadProgress& progress) {
    progress.total = 8;
    progress.done = 2;
    WaitFor(progress.cancel);
    // Run turns this exception into a false return, where a LoadError would reach the caller.
    throw ReadCancelled();
  });
  QVERIFY(!finished);
  QCOMPARE(shownValue, 250);
  QVERIFY(cancelShown);
  QVERIFY(!host.runner.ProgressBar()->isVisible());
  QVERIFY(!host.runner.CancelButton()->isVisible());
  QVERIFY(!host.runner.Busy());
}

void LoadRunnerTest::InputHeldBackUnderHourglass() {
  Host host;
  std::atomic<bool> release{false};
  Qt::CursorShape during = Qt::ArrowCursor;
  RepeatOnUiThread(&host.window, [&] {
    QTest::mouseClick(host.other, Qt::LeftButton);
    QTest::keyClick(host.other, Qt::Key_Space);
    during =
        QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    release = true;
    return true;
  });
  QVERIFY(host.runner.Run([&](LoadProgress&) { WaitFor(release); }));
  QCOMPARE(host.clicks, 0);
  QCOMPARE(during, Qt::WaitCursor);
  QVERIFY(!QApplication::overrideCursor());
  // The same click now counts, which proves that the zero above came from the held-back input and
  // not from a click that missed.
  QTest::mouseClick(host.other, Qt::LeftButton);
  QCOMPARE(host.clicks, 1);
}

void LoadRunnerTest::ErrorsComeBack() {
  Host host;
  try {
    // The throw happens on the worker, yet the catch is here: Run has to carry the exception over
    // and throw it again on the calling thread.
    host.runner.Run([](LoadProgress&) { throw LoadError("b.asc: ends after 3 of 4 cell values"); });
    QFAIL("no error");
  } catch (const LoadError& error) {
    QCOMPARE(QString::fromUtf8(error.what()),
             QStringLiteral("b.asc: ends after 3 of 4 cell values"));
  }
  QVERIFY(!QApplication::overrideCursor());
  QVERIFY(!host.runner.Busy());
}

// A close asked for while the window's loader runs happens once it has ended.
void LoadRunnerTest::CloseWaitsForTheLoad() {
  GridFolder folder;
  TestWindow w;
  w.Open(ThreeFrames(folder));
  std::atomic<bool> release{false};
  bool openAfterClose = false;
  RepeatOnUiThread(w.Win.get(), [&] {
    w.Win->close();
    openAfterClose = w.Win->isVisible();
    release = true;
    return true;
  });
  // The result is true, so the close request did not cancel the load. The list is still full at
  // this point; the close itself comes later through the event loop, hence the QTRY.
  QVERIFY(w.Win->Loader().Run([&](LoadProgress&) { WaitFor(release); }));
  QVERIFY(openAfterClose);
  QCOMPARE(w.Win->FileListBox->count(), 3 + 3);  // and the three flood maps
  QTRY_VERIFY(!w.Win->isVisible());
  QCOMPARE(w.Win->FileListBox->count(), 0);  // FormClose ran
}

QTEST_MAIN(LoadRunnerTest)
#include "load_runner_test.moc"
