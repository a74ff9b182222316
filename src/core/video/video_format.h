// The three kinds of clip the export makes, and what ffmpeg is told for each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

enum class VideoFormat { Mp4, WebM, Gif };

// From the output name's extension (.mp4, .webm, .gif, any case); none for others.
std::optional<VideoFormat> VideoFormatOfPath(const std::string& path);
const char* VideoFormatName(VideoFormat format);  // "MP4", "WebM", "GIF"

// H.264 and VP9 in yuv420p share chroma between 2 x 2 pixels, so their
// frames must have even sides.
bool NeedsEvenSize(VideoFormat format);

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size the encoder gets: `size` grown to even sides where the format needs it.
PixelSize EncodedSize(VideoFormat format, PixelSize size);
// What the padding added, for the user: empty when none.
std::string PaddingNote(VideoFormat format, PixelSize size);

// ffmpeg's arguments (without the program name) that read raw RGB frames of
// `size` from standard input at `fps` frames a second.
struct EncoderJob {
  VideoFormat format = VideoFormat::Mp4;
  PixelSize size;
  int32_t fps = 10;
  std::string output;   // the file ffmpeg writes
  std::string palette;  // GIF only: the palette made by the first pass
};
// GIF needs two passes over the frames (a palette from all of them, then the
// frames in that palette); the others one.
int32_t EncoderPasses(VideoFormat format);
std::vector<std::string> EncoderArguments(const EncoderJob& job, int32_t pass);

}  // namespace qm
