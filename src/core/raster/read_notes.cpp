#include "core/raster/read_notes.h"

#include <mutex>
#include <set>

namespace qm {

namespace {

struct Notes {
  std::mutex mutex;
  std::set<std::string> seen;
  std::vector<std::string> waiting;
};

Notes& TheNotes() {
  static Notes* notes = new Notes;  // used until the last thread ends
  return *notes;
}

}  // namespace

void NoteOnce(const std::string& text) {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  if (notes.seen.insert(text).second) notes.waiting.push_back(text);
}

std::vector<std::string> TakeNotes() {
  Notes& notes = TheNotes();
  std::lock_guard lock(notes.mutex);
  std::vector<std::string> out;
  out.swap(notes.waiting);
  return out;
}

}  // namespace qm
