// What quillmere-export makes of several runs: the difference of two, the
// maps over an ensemble's members, and a hydrograph with a column per run.
#pragma once

#include <ostream>

#include "core/sequence/workspace.h"
#include "export/export_options.h"

namespace qm {

class ThreadPool;

// The runs of `options.compare` read and compared as asked; notes go to
// `err`, the summary or CSV to `out`. Throws what loading and writing throw.
void ExportComparison(const ExportOptions& options, const StoreSettings& settings, ThreadPool& pool,
                      std::ostream& out, std::ostream& err);

}  // namespace qm
