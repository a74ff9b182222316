// A hidden hook for the start-up benchmark (bench/run): with QM_STARTUP_PROBE
// set in the environment, the program prints "painted" on stdout once the
// window has been painted after start-up opened its files, and quits. Unset,
// it does nothing.
#pragma once

class QWidget;

namespace qm {

void ArmStartupProbe(QWidget& window);

}  // namespace qm
