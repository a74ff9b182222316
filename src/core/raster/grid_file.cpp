#include "core/raster/grid_file.h"

#include "core/platform/remote_path.h"

namespace qm {

std::string DisplayName(std::string_view path) {
  // A name alone would not say which server failed.
  if (IsRemotePath(path)) return RemoteAddressOf(path);
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return std::string(path);
  return std::string(path.substr(slash + 1));
}

namespace {

// The last `parts` components of a path, or the whole path when it has fewer.
std::string_view Tail(std::string_view path, std::size_t parts) {
  std::size_t at = path.size();
  for (std::size_t i = 0; i < parts; ++i) {
    if (at == 0) return path;
    const std::size_t slash = path.rfind('/', at - 1);
    if (slash == std::string_view::npos) return path;
    at = slash;
  }
  return path.substr(at + 1);
}

}  // namespace

std::string DistinctName(const std::string& name, std::string_view path,
                         std::span<const std::string> all) {
  const std::string file = DisplayName(path);
  const auto sameFile = [&](std::size_t parts) {
    std::size_t n = 0;
    for (const std::string& other : all)
      if (DisplayName(other) == file && Tail(other, parts) == Tail(path, parts)) ++n;
    return n;
  };
  if (sameFile(1) <= 1) return name;
  for (std::size_t parts = 2;; ++parts) {
    if (sameFile(parts) <= 1 || Tail(path, parts) == path)
      return name.substr(0, name.size() - file.size()) + std::string(Tail(path, parts));
  }
}

}  // namespace qm

namespace qm {

namespace {

thread_local const std::atomic<bool>* currentCancel = nullptr;

}  // namespace

CancelScope::CancelScope(const std::atomic<bool>* cancel) : outer_(currentCancel) {
  currentCancel = cancel;
}

CancelScope::~CancelScope() {
  currentCancel = outer_;
}

void CancelScope::ThrowIfCancelled() {
  if (currentCancel != nullptr && currentCancel->load(std::memory_order_relaxed))
    throw ReadCancelled();
}

}  // namespace qm
