#include "window_state.h"

#include <QComboBox>
#include <QStringList>
#include <algorithm>

#include "core/flood/flood_map_image.h"

namespace qm::test {

WindowState TakeState(TestWindow& window) {
  WindowState state;
  state.Seen = TakeSnapshot(window);
  state.Held = qm::testing::Snap(window.Win->Sequence(), window.Win->Cursor().Shown());
  state.ViewShowsCurrent = window.Win->MainImage->Image() == window.Win->Cursor().Picture();
  return state;
}

QString StateDifference(const WindowState& before, const WindowState& after) {
  QStringList parts;
  if (!(after.Seen == before.Seen)) {
    char* text = toString(after.Seen);
    char* was = toString(before.Seen);
    parts << QStringLiteral("what the window shows (%1, was %2)").arg(text, was);
    delete[] text;
    delete[] was;
  }
  if (!(after.Held == before.Held))
    parts << QStringLiteral("the sequence's frames, terrain or ranges");
  if (after.ViewShowsCurrent != before.ViewShowsCurrent)
    parts << QStringLiteral("the view's image");
  return parts.join(QStringLiteral("; "));
}

namespace {

// Pixels apart along each axis so that about kSamples of them are looked at.
constexpr int kSamples = 512;
int SampleStep(int length) {
  return std::max(1, length / kSamples);
}

// The first drawn pixel that is not the word of the cell beneath it, over
// every pixel of a small view and an even sample of a big one.
QString PictureFault(const QImage& picture, const FrameImage& image, int32_t zoom) {
  for (int y = 0; y < picture.height(); y += SampleStep(picture.height())) {
    const uint32_t* cells = image.Row(y * FrameView::kUnitZoom / zoom);
    for (int x = 0; x < picture.width(); x += SampleStep(picture.width())) {
      uint32_t want = cells[x * FrameView::kUnitZoom / zoom];
      if (Word(picture, x, y) != want) {
        return QStringLiteral("pixel (%1, %2) is %3, not %4")
            .arg(x)
            .arg(y)
            .arg(Word(picture, x, y), 6, 16, QChar(u'0'))
            .arg(want, 6, 16, QChar(u'0'));
      }
    }
  }
  return {};
}

}  // namespace

QString DisplayFault(TestWindow& window) {
  const TMainWinTestAccess& win = *window.Win;
  const Workspace& seq = win.Sequence();
  const FramePicture* shown = win.Cursor().Picture();
  // A flood map picked from the list is shown from a picture of its own.
  const std::optional<FloodMap> map =
      FloodMapAtEntry(win.FileListBox->currentIndex(), seq.FrameCount());
  FramePicture mapPicture;
  if (map) {
    mapPicture = FloodMapPicture(seq.Maps(), *map, seq.SharedDem(), seq.ColourParams());
    shown = &mapPicture;
    if (!win.MainImage->Image()) return QStringLiteral("the view shows no map");
  } else if (win.MainImage->Image() != shown) {
    return QStringLiteral("the view shows another image");
  }
  if (!shown) return {};
  const int32_t zoom = win.ZoomSixteenths();
  if (win.MainImage->ZoomSixteenths() != zoom) return QStringLiteral("the view has another zoom");
  const QSize size = FrameView::DisplaySize(shown->Width(), shown->Height(), zoom);
  if (win.MainImage->size() != size) {
    return QStringLiteral("the view is %1 x %2, not %3 x %4")
        .arg(win.MainImage->width())
        .arg(win.MainImage->height())
        .arg(size.width())
        .arg(size.height());
  }
  return PictureFault(window.Grab(), ColourPicture(*shown), zoom);
}

}  // namespace qm::test
