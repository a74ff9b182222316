#include "core/follow/folder_changes.h"

#include <exception>
#include <optional>
#include <set>

#include "core/follow/finished_frames.h"
#include "core/sequence/name_pattern.h"

namespace qm {

FolderChanges FolderChangesOf(const std::vector<std::string>& paths) {
  FolderChanges changes;
  const std::set<std::string> known(paths.begin(), paths.end());
  for (const std::string& path : known)
    if (!IdentityOf(path)) changes.gone.push_back(path);
  const std::optional<NamePattern> pattern = NamePattern::FromPaths(paths);
  if (!pattern) return changes;
  for (const std::string& name : FolderNames(pattern->Folder())) {
    if (!pattern->Matches(name)) continue;
    std::string path = pattern->PathOf(name);
    if (known.count(path) == 0) changes.added.push_back(std::move(path));
  }
  return changes;
}

std::vector<FrameGrid> ReadCompleteFrames(
    const std::vector<std::string>& paths, const std::string& variable, ThreadPool* pool,
    std::vector<std::pair<std::string, std::string>>& refused) {
  std::vector<FrameGrid> frames;
  for (const std::string& path : paths) {
    try {
      for (FrameGrid& f : ReadFinishedFrames(path, IdentityOf(path), variable, pool))
        frames.push_back(std::move(f));
    } catch (const std::exception& e) {
      refused.emplace_back(path, e.what());
    }
  }
  return frames;
}

std::string RefreshText(std::size_t added, std::size_t gone,
                        const std::vector<std::pair<std::string, std::string>>& refused) {
  std::string text = added == 0   ? "no new frames"
                     : added == 1 ? "1 new frame"
                                  : std::to_string(added) + " new frames";
  if (gone == 1) text += "; 1 file gone: its last good frame stays";
  if (gone > 1) text += "; " + std::to_string(gone) + " files gone: their last good frames stay";
  if (!refused.empty()) text += "; not read: " + refused.front().second;
  return text;
}

}  // namespace qm
