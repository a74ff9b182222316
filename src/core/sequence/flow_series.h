// Speed and hazard rating against frame at chosen cells, beside their
// depth: the hydrograph's other quantities, for the window and the export.
#pragma once

#include <vector>

#include "core/flood/hydrograph.h"

namespace qm {

class Workspace;

// Fills each series' speed and HR, one per frame, where the run has
// velocity (else leaves them empty): NaN where the cell is dry or has no
// speed. Each frame's velocity is read once for all the cells. The series'
// depths must be there already. Throws LoadError as FrameVelocity does.
void AddFlowSeries(const Workspace& run, std::vector<Hydrograph>& series, double debrisFactor);

}  // namespace qm
