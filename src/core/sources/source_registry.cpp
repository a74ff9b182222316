#include "core/sources/source_registry.h"

#include <algorithm>

#include "core/platform/remote_path.h"

namespace qm {

namespace {

// Enough for every file of a long run, and small beside it.
constexpr std::size_t kRemembered = 1 << 16;

}  // namespace

std::optional<std::string> FileStart(const std::string& path) {
  char head[kIdentifyBytes] = {};
  try {
    return std::string(head, ReadOnlyFile(path).ReadAt(0, head, sizeof head));
  } catch (const FileError&) {
    return std::nullopt;
  }
}

SourceRegistry::SourceRegistry(std::vector<const GridSource*> sources, const GridSource& fallback,
                               Further further)
    : sources_(std::move(sources)), fallback_(fallback), further_(std::move(further)) {}

const GridSource& SourceRegistry::Identify(const std::string& path) const {
  const std::optional<std::string> start = FileStart(path);
  // A folder of chunks (Zarr) is GDAL's to read.
  if (!start) return sources_.empty() || IsChunkStore(path) ? fallback_ : *sources_.front();
  for (const GridSource* source : sources_)
    if (source->Identify(path, *start)) return *source;
  if (further_)
    if (const GridSource* found = further_(path, *start)) return *found;
  return fallback_;
}

// A file's kind is asked of its first bytes once while the file stays the
// same: the header pass, the read and every later read of one frame ask
// again, and a look costs an open.
const GridSource& SourceRegistry::For(const std::string& path) const {
  // Only GDAL reads through its network file systems; asking costs a request.
  if (IsRemotePath(path)) return fallback_;
  const std::optional<FileIdentity> file = IdentityOf(path);
  if (file) {
    std::lock_guard lock(mutex_);
    const auto it = resolved_.find(path);
    if (it != resolved_.end() && it->second.file == *file) return *it->second.source;
  }
  const GridSource& source = Identify(path);
  if (file) {
    std::lock_guard lock(mutex_);
    if (resolved_.size() >= kRemembered) resolved_.clear();
    resolved_[path] = Resolved{*file, &source};
  }
  return source;
}

std::vector<FileFormat> SourceRegistry::Formats() const {
  std::vector<FileFormat> formats;
  for (const GridSource* source : sources_)
    for (FileFormat& format : source->Formats()) formats.push_back(std::move(format));
  for (FileFormat& format : fallback_.Formats()) formats.push_back(std::move(format));
  return formats;
}

void SourceRegistry::KeepFilesOpen(bool keep) const {
  for (const GridSource* source : sources_) source->KeepFilesOpen(keep);
  fallback_.KeepFilesOpen(keep);
}

std::vector<std::string> SourceRegistry::TakeNotes() const {
  std::vector<std::string> notes;
  for (const GridSource* source : sources_)
    for (std::string& note : source->TakeNotes()) notes.push_back(std::move(note));
  for (std::string& note : fallback_.TakeNotes()) notes.push_back(std::move(note));
  return notes;
}

}  // namespace qm
