#include "core/video/encoder_process.h"

#include <cstdlib>

#include "core/platform/platform.h"

namespace qm {
namespace {

constexpr std::size_t kKeptErrorBytes = 64 * 1024;

}  // namespace

std::optional<std::string> FindOnPath(const std::string& program, const std::string& path) {
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t to = path.find(kPathListSeparator, from);
    if (to == std::string::npos) to = path.size();
    const std::string dir = to > from ? path.substr(from, to - from) : ".";
    const std::string candidate = dir + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    from = to + 1;
  }
  return std::nullopt;
}

std::optional<std::string> FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  return FindOnPath(program, path != nullptr ? path : "/usr/bin:/bin");
}

EncoderProcess::EncoderProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<int>& passed)
    : child_(std::make_unique<ChildProcess>(program, args, passed)) {
  reader_ = std::thread([this] {
    char buffer[4096];
    for (;;) {
      const std::size_t n = child_->ReadErrors(buffer, sizeof buffer);
      if (n == 0) break;
      errors_.append(buffer, n);
      if (errors_.size() > 2 * kKeptErrorBytes) errors_.erase(0, errors_.size() - kKeptErrorBytes);
    }
  });
}

EncoderProcess::~EncoderProcess() {
  Kill();
}

bool EncoderProcess::Write(const uint8_t* data, std::size_t size) {
  return child_->WriteInput(data, size);
}

void EncoderProcess::Wait() {
  status_ = child_->Wait();
  if (reader_.joinable()) reader_.join();
}

bool EncoderProcess::Finish() {
  Wait();
  return status_ == 0;
}

void EncoderProcess::Kill() {
  child_->Kill();
  Wait();
}

std::string EncoderProcess::ErrorTail(std::size_t lines) const {
  std::vector<std::string> kept;
  std::size_t end = errors_.size();
  while (end > 0 && kept.size() < lines) {
    const std::size_t start = errors_.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    std::string line = errors_.substr(from, end - from);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) kept.insert(kept.begin(), line);
    if (start == std::string::npos) break;
    end = start;
  }
  std::string joined;
  for (const std::string& l : kept) joined += (joined.empty() ? "" : "\n") + l;
  return joined;
}

}  // namespace qm
