// Arrows and traces drawn straight into a picture's pixel words: one-pixel
// lines with a light rim, so they read over the water ramp and the greys
// alike. Written by hand because a painter's general lines cost far more
// than the whole frame's other work at the density of arrows on a screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/view/arrow_layout.h"
#include "core/view/flow_traces.h"

namespace qm {

// Pixel words 0x??RRGGBB, row by row, `stride` words from one row to the
// next; the top byte of a word is kept.
struct PixelWords {
  uint32_t* words = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  std::ptrdiff_t stride = 0;
};

struct FlowColours {
  uint32_t line = 0x141414;
  uint32_t rim = 0xf0f0f0;
};

void DrawArrows(PixelWords pixels, const std::vector<Arrow>& arrows,
                const FlowColours& colours = {});
// Each trace a streak of the rim colour, faint at its tail, full at its head.
void DrawTraces(PixelWords pixels, const std::vector<Trace>& traces, const ViewWindow& view,
                const FlowColours& colours = {});

}  // namespace qm
