// What quillmere-export does once its command line is read: load as the
// viewer loads, print the range lines, write the PNGs.
#pragma once

#include <ostream>

#include "export/export_options.h"

namespace qm {

// Returns the exit status: 0, or 1 after a message on `err`.
int RunExport(const ExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qm
