#include "core/video/video_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/platform/platform.h"
#include "core/video/encoder_process.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Creates an empty file from `pattern` (its XXXXXX replaced) and returns its
// name; throws VideoError naming `what` when the folder refuses it.
std::string MakeHiddenFile(const std::string& pattern, int suffix, const std::string& what) {
  std::string name = pattern;
  const int error = MakeUniqueFile(name, suffix);
  if (error != 0) {
    const std::string folder = fs::path(pattern).parent_path().string();
    throw VideoError(what + ": cannot write a file in " + folder + ": " + std::strerror(error));
  }
  return name;
}

std::string ClipFolder(const std::string& clip) {
  const fs::path p(clip);
  return p.has_parent_path() ? p.parent_path().string() : ".";
}

// The clip's name, cut where needed so that the hidden name stays within the
// 255 bytes a file name may have (ffmpeg is told the format, not the name).
std::string PartialPattern(const std::string& clip) {
  constexpr std::size_t kNameBytes = 255;
  const std::string tail = ".partial-XXXXXX";
  const fs::path dir = ClipFolder(clip);
  std::string name = fs::path(clip).filename().string();
  std::size_t keep = std::min(name.size(), kNameBytes - 1 - tail.size());
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;  // not inside a UTF-8 character
  name.resize(keep);
  std::string hidden = ".";
  hidden += name;
  hidden += tail;
  return (dir / hidden).string();
}

std::string TemporaryFolder() {
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec);
  return ec ? "/tmp" : dir.string();
}

std::string PalettePattern() {
  return (fs::path(TemporaryFolder()) / "quillmere-palette-XXXXXX.png").string();
}

void RemoveQuietly(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

std::string MissingFfmpegMessage(const std::string& clip) {
  return clip +
         ": cannot make the clip: ffmpeg is not installed (it is not on PATH); install the "
         "Debian package ffmpeg (apt-get install ffmpeg)";
}

VideoWriter::VideoWriter(const VideoSettings& settings) : settings_(settings) {
  const std::optional<std::string> found = settings.ffmpegPath.empty()
                                               ? FindProgram("ffmpeg")
                                               : FindOnPath("ffmpeg", settings.ffmpegPath);
  if (!found) throw VideoError(MissingFfmpegMessage(settings.path));
  program_ = *found;
  std::error_code ec;
  if (fs::is_directory(settings.path, ec)) {
    throw VideoError(settings.path + ": cannot write the clip: it is a folder");
  }
  if (clip_.Open(ClipFolder(settings.path)) != 0) {
    partial_ = MakeHiddenFile(PartialPattern(settings.path), 0, settings.path);
    partialCleanup_ = RemoveIfStopped(partial_);
  }
  if (Passes() > 1 && paletteFile_.Open(TemporaryFolder()) != 0) {
    try {
      palette_ = MakeHiddenFile(PalettePattern(), 4, "the GIF palette");
      paletteCleanup_ = RemoveIfStopped(palette_);
    } catch (...) {
      RemoveQuietly(partial_);
      throw;
    }
  }
}

VideoWriter::~VideoWriter() {
  encoder_.reset();
  if (!committed_) RemoveQuietly(partial_);
  RemoveQuietly(palette_);
}

void VideoWriter::Fail(const std::string& what) {
  const std::string tail = encoder_ ? encoder_->ErrorTail() : std::string();
  encoder_.reset();
  RemoveQuietly(partial_);
  partial_.clear();
  std::string message = settings_.path + ": " + what;
  if (!tail.empty()) message += "; ffmpeg said:\n" + tail;
  throw VideoError(message);
}

void VideoWriter::StartPass(int32_t pass) {
  std::vector<int> passed;
  const auto pathOf = [&passed](const UnnamedFile& file, const std::string& named) {
    if (!file.IsOpen()) return named;
    passed.push_back(file.Descriptor());
    return ChildProcess::PassedPath(passed.size() - 1);
  };
  const std::string output = pathOf(clip_, partial_);
  const std::string palette = pathOf(paletteFile_, palette_);
  EncoderJob job{settings_.format, settings_.size, settings_.fps, output, palette};
  try {
    encoder_ = std::make_unique<EncoderProcess>(program_, EncoderArguments(job, pass), passed);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  pass_ = pass;
}

void VideoWriter::WriteFrame(const uint8_t* rgb) {
  const std::size_t bytes = 3 * static_cast<std::size_t>(settings_.size.width) *
                            static_cast<std::size_t>(settings_.size.height);
  if (!encoder_ || !encoder_->Write(rgb, bytes)) {
    if (encoder_) encoder_->Finish();
    Fail("the encoder stopped");
  }
}

void VideoWriter::EndPass() {
  if (!encoder_ || !encoder_->Finish()) Fail("the encoder failed");
  encoder_.reset();
}

void VideoWriter::Commit() {
  if (clip_.IsOpen()) {
    const int error = clip_.Name(settings_.path);
    clip_.Close();
    if (error != 0)
      throw VideoError(settings_.path + ": cannot write the clip: " + std::strerror(error));
    committed_ = true;
    return;
  }
  // The hidden file was for its owner alone; a clip is as readable as any
  // file the user makes.
  GiveUsualMode(partial_);
  std::error_code ec;
  fs::rename(partial_, settings_.path, ec);
  if (ec) {
    RemoveQuietly(partial_);
    throw VideoError(settings_.path + ": cannot write the clip: " + ec.message());
  }
  committed_ = true;
}

}  // namespace qm
