// Where a frame's velocity comes from, for its arrows, traces, readout, plots
// and maps: the run's quantities, whatever the source (.Vx/.Vy, vx_/vy_,
// two-band files, NetCDF variables).
#pragma once

#include <cstdint>
#include <optional>

#include "core/render/frame_picture.h"
#include "core/sequence/run_quantities.h"
#include "core/view/flow_field.h"

namespace qm {

class Workspace;

// Whether the run's frames have a velocity, x and y.
bool RunHasVelocity(const Workspace& run);

// Frame k's velocity, NaN where either component has no data or the cell is
// dry: null cells when it has none. Throws LoadError naming the file that
// cannot be read now or is of another size than the frames.
VelocityCells FrameVelocity(const Workspace& run, int32_t k);

// The picture's depth with its velocity as arrows and traces read them;
// none without a velocity of the picture's size. The cells are the
// velocity's own: it must outlive what is made of them.
std::optional<FlowCells> FlowCellsOf(const FramePicture& picture, const VelocityCells& velocity);
std::optional<FlowCells> FlowCellsOf(const FramePicture&, VelocityCells&&) = delete;

}  // namespace qm
