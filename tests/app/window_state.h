// The whole state behind the window, for checking that a refused command
// changed nothing, and the agreement between the view and the sequence that
// holds after every command.
#pragma once

#include <QString>

#include "sequence_snapshot.h"
#include "window_test_support.h"

namespace qm::test {

struct WindowState {
  Snapshot Seen;               // the list, the panels and the view
  qm::testing::Snapshot Held;  // every frame, the terrain, the ranges
  bool ViewShowsCurrent = false;
};
WindowState TakeState(TestWindow& window);

// Names the parts that differ; empty when the states are the same.
QString StateDifference(const WindowState& before, const WindowState& after);

// Says how the view disagrees with the sequence, or empty: it must show the
// current frame's own image at the window's zoom, ZoomSixteenths/16 screen
// pixels per cell, and the drawn picture must hold that image's words.
QString DisplayFault(TestWindow& window);

}  // namespace qm::test
