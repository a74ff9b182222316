// File > Export Animation...: the dialog's choices become a clip written in
// the background by the code quillmere-export uses.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/main_win.h"
#include "core/sequence/frame_velocity.h"
#include "core/text/clip_text.h"
#include "qtsupport/sequence_clip.h"

namespace qm {

namespace {

// `arrows`: those of the view, while it shows them over frames with velocity.
SequenceClipRequest ClipRequest(const AnimationRequest& a, Quantity quantity,
                                std::optional<ArrowStyle> arrows) {
  SequenceClipRequest r;
  r.quantity = quantity;
  r.arrows = arrows;
  r.path = QFile::encodeName(a.Path).toStdString();
  r.fps = a.Fps;
  r.look.scale = a.Scale;
  // The scale the dialog offers gives way to one that plays everywhere; any
  // other is the user's, kept with a warning.
  r.fitPlayable = a.Scale == kDefaultClipScale;
  r.look.legend = a.Legend;
  r.look.label = a.Label;
  r.first = a.First;
  r.count = a.Last - a.First + 1;
  return r;
}

std::string ClipName(const AnimationRequest& a) {
  return QFileInfo(a.Path).fileName().toStdString();
}

// "2266 x 2000", and on a line of its own what the scale asked for.
QString ClipSizeOf(const Workspace& sequence, const AnimationRequest& a,
                   std::optional<ArrowStyle> arrows) {
  try {
    const ClipPlan plan = PlanClip(sequence, ClipRequest(a, Quantity::Depth, arrows));
    QString text = QStringLiteral("%1 x %2").arg(plan.size.width).arg(plan.size.height);
    if (!plan.note.empty()) text += u'\n' + QString::fromStdString(plan.note);
    return text;
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
}

}  // namespace

void TMainWin::RefuseWhileAnimating() const {
  if (animation_->Busy()) {
    throw std::runtime_error(
        "An animation is being written from these frames: wait for it to end, or cancel it");
  }
}

void TMainWin::ExportAnimationClick() {
  RefuseWhileAnimating();
  const int32_t frames = sequence_.PictureCount();
  if (frames == 0) throw std::runtime_error("Open frames or a terrain to export an animation");
  AnimationRequest initial = lastAnimation_;
  if (initial.Path.isEmpty()) {
    initial.Path = QDir(StartFolder(Dialog::Frames)).filePath(QStringLiteral("animation.mp4"));
  }
  initial.First = 0;
  initial.Last = frames - 1;
  // The clip shows the arrows the view shows.
  std::optional<ArrowStyle> arrows;
  if (MainImage->ArrowsShown() && RunHasVelocity(sequence_)) arrows = MainImage->Arrows();
  const std::optional<AnimationRequest> chosen = services_.Animation->Ask(
      initial, frames,
      [this, arrows](const AnimationRequest& a) { return ClipSizeOf(sequence_, a, arrows); });
  if (!chosen) return;
  lastAnimation_ = *chosen;
  // Made here, so that a missing ffmpeg or a folder that takes no file is
  // said at once; only the frames are written in the background.
  auto clip =
      std::make_shared<SequenceClip>(sequence_, ClipRequest(*chosen, shownQuantity_, arrows));
  animation_->Start(QString::fromStdString(ClipWritingText(ClipName(*chosen))),
                    [clip](LoadProgress& progress) { clip->Write(&progress); });
}

// The end is said in the status bar; a failure also in a message.
void TMainWin::AnimationFinished(bool cancelled, const QString& error) {
  const std::string name = ClipName(lastAnimation_);
  if (!error.isEmpty()) {
    Announce(ClipFailedText(name, error.toStdString()));
    ShowError(error);
  } else if (cancelled) {
    Announce(ClipCancelledText(name));
  } else {
    const auto bytes =
        static_cast<uint64_t>(std::max<qint64>(QFileInfo(lastAnimation_.Path).size(), 0));
    Announce(ClipWrittenText(name, bytes));
  }
}

}  // namespace qm
