// The hazard maps of a run: its frames' depth with the speed of their
// velocity, folded over the whole run as the export and the window show them.
#pragma once

#include "core/flood/hazard_maps.h"

namespace qm {

class ThreadPool;
class Workspace;

// Throws LoadError naming the first frame without a velocity, or whose
// velocity cannot be read or is of another size than its depth.
HazardMaps RunHazardMaps(const Workspace& run, double debrisFactor, ThreadPool* pool = nullptr);

}  // namespace qm
