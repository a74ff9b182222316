#include "core/time/linked_frame.h"

namespace qm {

std::optional<int32_t> FrameAtOrBefore(const TimeAxis& axis, const ModelTime& t) {
  if (!Shown(t)) return std::nullopt;
  std::optional<int32_t> best;
  double bestSeconds = 0;
  for (int32_t k = 0; k < axis.Count(); ++k) {
    const ModelTime at = axis.At(k);
    if (!Shown(at) || at.kind != t.kind || !(at.seconds <= t.seconds)) continue;
    if (!best || at.seconds >= bestSeconds) {
      best = k;
      bestSeconds = at.seconds;
    }
  }
  return best;
}

bool LinkedByTime(const TimeAxis& lead, const TimeAxis& other) {
  return lead.Complete() && other.Complete() && lead.At(0).kind == other.At(0).kind;
}

LinkedFrame LinkFrame(const TimeAxis& lead, int32_t leadFrame, const TimeAxis& other) {
  if (leadFrame >= 0 && leadFrame < lead.Count() && LinkedByTime(lead, other)) {
    const ModelTime t = lead.At(leadFrame);
    if (const std::optional<int32_t> k = FrameAtOrBefore(other, t)) return {k, {}};
    return {std::nullopt, "No frame at or before " + TimeText(t)};
  }
  if (leadFrame >= 0 && leadFrame < other.Count()) return {leadFrame, {}};
  return {std::nullopt, "No frame " + std::to_string(leadFrame + 1)};
}

}  // namespace qm
