// What a reader says about a file it reads all the same, because the user
// should know it (a grid without a georeference, a warning of GDAL's): each
// text once per process, for the window's status bar or the export's
// standard error.
#pragma once

#include <string>
#include <vector>

namespace qm {

// Keeps `text` ("flood.tif has no georeference: ...") unless it was noted before.
void NoteOnce(const std::string& text);
// The texts noted since the last take, in the order noted.
std::vector<std::string> TakeNotes();

}  // namespace qm
