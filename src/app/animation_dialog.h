// File > Export Animation...: what the user chooses for a clip, asked through
// a small interface so that tests can script the answers.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/video/video_format.h"

class QWidget;

namespace qm {

struct AnimationRequest {
  QString Path;  // its extension follows Format
  VideoFormat Format = VideoFormat::Mp4;
  int32_t Fps = 10;
  int32_t Scale = 2;  // single cells stay crisp in MP4 and WebM from 2 up
  bool Legend = true;
  bool Label = true;
  int32_t First = 0;  // frame indices, both included
  int32_t Last = 0;
};

class AnimationAsker {
 public:
  virtual ~AnimationAsker() = default;
  // `initial` fills the dialog; frames go from 0 to frameCount - 1. None when
  // the user cancels.
  virtual std::optional<AnimationRequest> Ask(const AnimationRequest& initial,
                                              int32_t frameCount) = 0;
};

// The real dialog.
class DialogAnimationAsker : public AnimationAsker {
 public:
  explicit DialogAnimationAsker(QWidget* parent) : parent_(parent) {}
  std::optional<AnimationRequest> Ask(const AnimationRequest& initial, int32_t frameCount) override;

 private:
  QWidget* parent_;
};

// `path` with the extension of `format` (replacing another of the three).
QString WithClipExtension(const QString& path, VideoFormat format);

}  // namespace qm
