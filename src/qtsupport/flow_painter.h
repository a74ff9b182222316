// Velocity over Qt images: the pixel words of an image for the core's arrow
// and trace drawing.
#pragma once

#include <QImage>

#include "core/view/flow_drawing.h"

namespace qm {

// The words of a 32-bit image (RGB32 or ARGB32), to draw into in place.
PixelWords PixelsOf(QImage& image);

}  // namespace qm
