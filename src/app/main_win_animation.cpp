// File > Export Animation...: the dialog's choices become a clip written in
// the background by the code quillmere-export uses.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

#include "app/main_win.h"
#include "qtsupport/sequence_clip.h"

namespace qm {

namespace {

SequenceClipRequest ClipRequest(const AnimationRequest& a) {
  SequenceClipRequest r;
  r.path = QFile::encodeName(a.Path).toStdString();
  r.fps = a.Fps;
  r.look.scale = a.Scale;
  r.look.legend = a.Legend;
  r.look.label = a.Label;
  r.first = a.First;
  r.count = a.Last - a.First + 1;
  return r;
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
  const std::optional<AnimationRequest> chosen = services_.Animation->Ask(initial, frames);
  if (!chosen) return;
  lastAnimation_ = *chosen;
  // Made here, so that a missing ffmpeg or a folder that takes no file is
  // said at once; only the frames are written in the background.
  auto clip = std::make_shared<SequenceClip>(sequence_, ClipRequest(*chosen));
  animation_->Start(QStringLiteral("Writing %1").arg(QFileInfo(chosen->Path).fileName()),
                    [clip](LoadProgress& progress) { clip->Write(&progress); });
}

void TMainWin::AnimationFinished(bool, const QString& error) {
  if (!error.isEmpty()) ShowError(error);
}

}  // namespace qm
