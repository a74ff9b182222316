// The ranges a legend shows for the sequence as it is loaded.
#pragma once

#include "core/sequence/workspace.h"
#include "core/text/legend_text.h"

namespace qm {

// Depths when frames are open, terrain when a terrain is loaded, each only
// when some cell counted toward its range.
LegendRanges LegendRangesOf(const Workspace& sequence);

}  // namespace qm
