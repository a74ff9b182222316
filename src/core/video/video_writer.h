// Writes a clip through the system's ffmpeg, one RGB frame at a time. The
// clip goes to a file without a name in the output's folder (or, where the
// file system has none, a hidden file beside the output) and takes the
// output's name only when the encoder has finished well, so a failure, a
// cancel or a kill leaves no partial file (and an earlier clip of that name
// stays).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/platform/platform.h"
#include "core/video/video_format.h"

namespace qm {

class EncoderProcess;

class VideoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct VideoSettings {
  std::string path;  // the clip; its extension gives the format
  VideoFormat format = VideoFormat::Mp4;
  PixelSize size;  // as encoded: already padded where the format needs it
  int32_t fps = 10;
  std::string ffmpegPath;  // the PATH searched for ffmpeg; empty: this process's
};

// The message when ffmpeg is missing: names the package that brings it.
std::string MissingFfmpegMessage(const std::string& clip);

class VideoWriter {
 public:
  // Finds ffmpeg and makes the hidden file. Throws VideoError (and has
  // written nothing) when ffmpeg is missing or the folder is not writable.
  explicit VideoWriter(const VideoSettings& settings);
  ~VideoWriter();  // stops the encoder and removes what is not committed
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  const VideoSettings& Settings() const { return settings_; }
  int32_t Passes() const { return EncoderPasses(settings_.format); }
  // Every pass takes every frame, in order.
  void StartPass(int32_t pass);
  // 3 x width x height bytes, rows from the top. Throws VideoError with the
  // encoder's last lines when it has stopped reading.
  void WriteFrame(const uint8_t* rgb);
  // Waits for the encoder; throws VideoError with its last lines on failure.
  void EndPass();
  // After the last pass: the clip takes its name.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& what);

  VideoSettings settings_;
  std::string program_;
  UnnamedFile clip_;             // what ffmpeg writes, where the system has them
  UnnamedFile paletteFile_;      // GIF: the first pass's palette, likewise
  std::string partial_;          // otherwise the hidden file ffmpeg writes
  std::string palette_;          // and the palette's
  CleanupToken partialCleanup_;  // both removed if a signal stops the export
  CleanupToken paletteCleanup_;
  std::unique_ptr<EncoderProcess> encoder_;
  int32_t pass_ = -1;
  bool committed_ = false;
};

}  // namespace qm
