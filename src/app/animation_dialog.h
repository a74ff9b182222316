// File > Export Animation...: what the user chooses for a clip, asked through
// a small interface so that tests can script the answers.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/video/video_format.h"
#include "qtsupport/clip_fit.h"

class QWidget;

namespace qm {

struct AnimationRequest {
  QString Path;  // its extension follows Format
  VideoFormat Format = VideoFormat::Mp4;
  int32_t Fps = 10;
  // The default gives way to the largest zoom step that plays everywhere.
  int32_t Scale = kDefaultClipScale;
  bool Legend = true;
  bool Label = true;
  int32_t First = 0;  // frame indices, both included
  int32_t Last = 0;
};

// The clip's size for the choices so far, and any note on its scale.
using ClipSizeText = std::function<QString(const AnimationRequest&)>;

class AnimationAsker {
 public:
  virtual ~AnimationAsker() = default;
  // `initial` fills the dialog; frames go from 0 to frameCount - 1. The
  // dialog shows `sizeText` of its choices as they change. None when the
  // user cancels.
  virtual std::optional<AnimationRequest> Ask(const AnimationRequest& initial, int32_t frameCount,
                                              const ClipSizeText& sizeText) = 0;
};

// The real dialog.
class DialogAnimationAsker : public AnimationAsker {
 public:
  explicit DialogAnimationAsker(QWidget* parent) : parent_(parent) {}
  std::optional<AnimationRequest> Ask(const AnimationRequest& initial, int32_t frameCount,
                                      const ClipSizeText& sizeText) override;

 private:
  QWidget* parent_;
};

// `path` with the extension of `format` (replacing another of the three).
QString WithClipExtension(const QString& path, VideoFormat format);

}  // namespace qm
