// What Refresh finds in the folder of a sequence besides reading its files
// again: the files of the frames' name pattern that are not frames yet (the
// pattern Follow uses), and the frames' files that are gone.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/sequence/frame_merge.h"

namespace qm {

class ThreadPool;

struct FolderChanges {
  std::vector<std::string> added;  // files of the pattern that are not frames
  std::vector<std::string> gone;   // files of frames that are no more
};

// `paths` are the sequence's files.
FolderChanges FolderChangesOf(const std::vector<std::string>& paths);

// Every frame of `paths` that reads completely now, as Follow reads them;
// each file that does not goes to `refused`, with why.
std::vector<FrameGrid> ReadCompleteFrames(
    const std::vector<std::string>& paths, const std::string& variable, ThreadPool* pool,
    std::vector<std::pair<std::string, std::string>>& refused);

// What a Refresh says it did: "3 new frames" (or "no new frames"), the files
// found gone, and the first file that could not be read, with why.
std::string RefreshText(std::size_t added, std::size_t gone,
                        const std::vector<std::pair<std::string, std::string>>& refused);

}  // namespace qm
