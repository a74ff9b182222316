// The frame the window shows: steps and picks stay within the frames, and
// without frames nothing moves.
#include "app/frame_cursor.h"

#include <QTest>
#include <functional>

#include "core/sequence/workspace.h"
#include "qtsupport/collator_order.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;

namespace {

std::vector<std::string> Paths(const QStringList& paths) {
  std::vector<std::string> out;
  for (const QString& p : paths) out.push_back(p.toStdString());
  return out;
}

}  // namespace

class FrameCursorTest : public QObject {
  Q_OBJECT

 private slots:
  void StepsStayWithinTheFrames();
  void WithoutFramesNothingMoves();
};

void FrameCursorTest::StepsStayWithinTheFrames() {
  GridFolder folder;
  Workspace seq;
  FrameCursor cursor(seq);
  cursor.Set(*seq.Open(Paths(ThreeFrames(folder)), CollatorOrder()));
  struct Step {
    const char* what;
    std::function<bool()> run;
    bool result;
    int32_t frame;
  };
  const std::vector<Step> steps = {
      {"back on the first stays", [&] { return cursor.Back(); }, true, 0},
      {"forward", [&] { return cursor.Forward(); }, true, 1},
      {"forward to the last", [&] { return cursor.Forward(); }, true, 2},
      {"forward on the last stays", [&] { return cursor.Forward(); }, true, 2},
      {"back", [&] { return cursor.Back(); }, true, 1},
      {"pick", [&] { return cursor.Pick(0); }, true, 0},
      {"pick past the end", [&] { return cursor.Pick(3); }, false, 0},
      {"pick below 0", [&] { return cursor.Pick(-1); }, false, 0},
      {"pick the last", [&] { return cursor.Pick(2); }, true, 2},
  };
  for (const Step& step : steps) {
    QCOMPARE(step.run(), step.result);
    QCOMPARE(cursor.Frame(), step.frame);
    QCOMPARE(cursor.Picture()->h, seq.PictureOf(step.frame).h);
    // Frame k of the fixture holds k + 1 in its first cell.
    QCOMPARE(cursor.Picture()->h->At(0, 0), static_cast<float>(step.frame + 1));
  }
}

void FrameCursorTest::WithoutFramesNothingMoves() {
  GridFolder folder;
  Workspace nothing;
  Workspace view;
  FrameCursor onNothing(nothing);
  FrameCursor onView(view);
  onView.Set(view.LoadTerrain(folder.Write("dem.asc", GridText(2, 1, {5, 6})).toStdString()));
  const std::shared_ptr<const FramePicture> terrain = onView.SharedPicture();
  QVERIFY(terrain);
  for (FrameCursor* c : {&onNothing, &onView}) {
    QVERIFY(!c->Back());
    QVERIFY(!c->Forward());
    QVERIFY(!c->Pick(0));
    QCOMPARE(c->Frame(), 0);
  }
  QCOMPARE(onNothing.Picture(), nullptr);
  QCOMPARE(onView.SharedPicture(), terrain);
}

QTEST_MAIN(FrameCursorTest)
#include "frame_cursor_test.moc"
