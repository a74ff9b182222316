#include "core/video/video_format.h"

#include <algorithm>
#include <cctype>

#include "core/text/ascii_case.h"

namespace qm {
namespace {

std::string LowerExtension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return AsciiLower(path.substr(dot + 1));
}

std::vector<std::string> RawInput(const EncoderJob& job) {
  return {"-hide_banner",
          "-nostats",
          "-loglevel",
          "error",
          "-y",
          "-f",
          "rawvideo",
          "-pix_fmt",
          "rgb24",
          "-s",
          std::to_string(job.size.width) + "x" + std::to_string(job.size.height),
          "-framerate",
          std::to_string(job.fps),
          "-i",
          "-"};
}

// ffmpeg reads "-x" as an option and "name:" as a protocol; "file:" makes any
// path a plain file.
std::string AsFile(const std::string& path) {
  return "file:" + path;
}

std::vector<std::string> Encoding(const EncoderJob& job, int32_t pass) {
  const std::string output = AsFile(job.output);
  const std::string palette = AsFile(job.palette);
  switch (job.format) {
    case VideoFormat::Mp4:
      // yuv420p and the index at the front: what browsers and office software play.
      return {"-c:v",    "libx264",   "-preset",    "medium", "-crf", "18",  "-pix_fmt",
              "yuv420p", "-movflags", "+faststart", "-f",     "mp4",  output};
    case VideoFormat::WebM:
      return {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-crf", "24", "-b:v", "0",   "-deadline",
              "good", "-cpu-used",  "4",        "-row-mt", "1",    "-f", "webm", output};
    case VideoFormat::Gif:
      break;
  }
  if (pass == 0) {
    // Every pixel of every frame counts, and no entry is kept for transparency,
    // so a picture of 256 colours or fewer keeps them exactly.
    return {"-vf",       "palettegen=max_colors=256:reserve_transparent=0:stats_mode=full",
            "-frames:v", "1",
            "-update",   "1",
            "-f",        "image2",
            "-c:v",      "png",
            palette};
  }
  return {"-i", palette, "-lavfi", "[0:v][1:v]paletteuse=dither=sierra2_4a", "-loop", "0",
          "-f", "gif",   output};
}

}  // namespace

std::optional<VideoFormat> VideoFormatOfPath(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == "mp4") return VideoFormat::Mp4;
  if (ext == "webm") return VideoFormat::WebM;
  if (ext == "gif") return VideoFormat::Gif;
  return std::nullopt;
}

const char* VideoFormatName(VideoFormat format) {
  switch (format) {
    case VideoFormat::Mp4:
      return "MP4";
    case VideoFormat::WebM:
      return "WebM";
    case VideoFormat::Gif:
      break;
  }
  return "GIF";
}

bool NeedsEvenSize(VideoFormat format) {
  return format != VideoFormat::Gif;
}

PixelSize EncodedSize(VideoFormat format, PixelSize size) {
  if (!NeedsEvenSize(format)) return size;
  return {size.width + size.width % 2, size.height + size.height % 2};
}

std::string PaddingNote(VideoFormat format, PixelSize size) {
  const PixelSize padded = EncodedSize(format, size);
  if (padded == size) return "";
  std::string added;
  if (padded.width != size.width) added = "one black column on the right";
  if (padded.height != size.height) {
    added += std::string(added.empty() ? "" : " and ") + "one black row at the bottom";
  }
  return std::string(VideoFormatName(format)) + " needs even sides: " + std::to_string(size.width) +
         " x " + std::to_string(size.height) + " padded to " + std::to_string(padded.width) +
         " x " + std::to_string(padded.height) + " (" + added + ")";
}

int32_t EncoderPasses(VideoFormat format) {
  return format == VideoFormat::Gif ? 2 : 1;
}

std::vector<std::string> EncoderArguments(const EncoderJob& job, int32_t pass) {
  std::vector<std::string> args = RawInput(job);
  const std::vector<std::string> encoding = Encoding(job, pass);
  args.insert(args.end(), encoding.begin(), encoding.end());
  return args;
}

}  // namespace qm
