// Where a frame's velocity comes from, for its arrows, traces, readout, plots
// and maps: the one place to change when runs carry their quantities.
#pragma once

#include <cstdint>
#include <optional>

#include "core/render/frame_picture.h"
#include "core/sequence/velocity_beside.h"
#include "core/view/flow_field.h"

namespace qm {

class Workspace;

// Whether the run's frames have a velocity (judged by its first frame).
bool RunHasVelocity(const Workspace& run);

// Frame k's velocity: null cells when it has none. `shown`, when given, is
// the frame's picture at hand (else it is taken from the run). Throws
// LoadError naming the file that cannot be read or is of another size than
// the depth.
BesideVelocity FrameVelocity(const Workspace& run, int32_t k, const FramePicture* shown = nullptr);

// The picture's depth with its velocity as arrows and traces read them;
// none without a velocity of the picture's size.
std::optional<FlowCells> FlowCellsOf(const FramePicture& picture, const BesideVelocity& velocity);

}  // namespace qm
