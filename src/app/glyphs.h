// The tool bar's glyphs and the application icon, drawn here pixel by pixel.
#pragma once

#include <QIcon>
#include <QImage>

namespace qm {

enum class Glyph { ZoomIn, ZoomOut, Back, Play, Forward, Refresh, Pause };

inline constexpr int kGlyphSize = 16;
inline constexpr int kAppIconSize = 32;

// 16 x 16, olive background made transparent.
QImage GlyphImage(Glyph glyph);
// 32 x 32, transparent outside the drawing.
QImage AppIconImage();

QIcon GlyphIcon(Glyph glyph);
QIcon AppIcon();

}  // namespace qm
