// File > Open URL: a run on a web server (nginx on 127.0.0.1) opens as its
// files on disk do, and an address that gives nothing changes nothing.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "web_server.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

class WindowRemoteTest : public QObject {
  Q_OBJECT

 private slots:
  void OpensARunByAddressAsItsFilesOnDisk();
};

void WindowRemoteTest::OpensARunByAddressAsItsFilesOnDisk() {
  GridFolder folder;
  const QString a = folder.Write("h-1.asc", GridText(2, 1, {1.0, 0.0}));
  const QString b = folder.Write("h-2.asc", GridText(2, 1, {2.0, 0.5}));
  const QString c = folder.Write("h-10.asc", GridText(2, 1, {3.0, 0.0}));
  TestWindow local;
  local.Open({c, a, b});
  QVERIFY2(local.Messages.isEmpty(), qPrintable(local.Messages.join(u'\n')));

  const testing::WebServer server(folder.Folder().toStdString());
  const QString run = QString::fromStdString(server.Url("h-"));
  TestWindow w;
  w.Chooser->Addresses.push_back(run + "*.asc");
  w.Win->OpenUrl1->trigger();
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(w.ListItems(), QStringList({run + "1.asc", run + "2.asc", run + "10.asc"}));
  QCOMPARE(w.Win->PanelText(0), local.Win->PanelText(0));
  QCOMPARE(w.Grab(), local.Grab());

  // Refresh asks the server again: a frame rewritten there comes anew.
  folder.Write("h-10.asc", GridText(2, 1, {5.0, 0.0}));
  const QDateTime later = QFileInfo(c).lastModified().addSecs(60);
  QFile touched(c);
  QVERIFY(touched.open(QIODevice::ReadWrite) &&
          touched.setFileTime(later, QFileDevice::FileModificationTime));
  touched.close();
  w.Win->RefreshBtn->click();
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(w.Win->Sequence().HMax(), 5.0f);

  // A frame the server does not have: the message names it, the run stays.
  const Snapshot before = TakeSnapshot(w);
  w.Chooser->Addresses.push_back(run + "3.asc");
  w.Win->OpenUrl1->trigger();
  QCOMPARE(w.Messages.size(), 1);
  QVERIFY2(w.Messages[0].startsWith(run + "3.asc: HTTP 404"), qPrintable(w.Messages[0]));
  QCOMPARE(TakeSnapshot(w), before);
  // A cancelled dialog changes nothing either.
  w.Win->OpenUrl1->trigger();
  QCOMPARE(TakeSnapshot(w), before);
}

QTEST_MAIN(WindowRemoteTest)
#include "window_remote_test.moc"
