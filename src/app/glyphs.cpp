#include "app/glyphs.h"

#include <QPixmap>
#include <array>

namespace qm {

namespace {

constexpr QRgb kOlive = qRgb(128, 128, 0);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kDarkGrey = qRgb(128, 128, 128);
constexpr QRgb kLightGrey = qRgb(192, 192, 192);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);

QImage Canvas(int size, QRgb background) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(background);
  return image;
}

// Pixels of the background colour become transparent.
QImage WithTransparentBackground(QImage image, QRgb background) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] == background) row[x] = qRgba(0, 0, 0, 0);
    }
  }
  return image;
}

void VerticalBar(QImage& image, int x, int top, int bottom) {
  for (int y = top; y <= bottom; ++y) image.setPixel(x, y, kBlack);
}

// A solid black triangle with its tip at column `tipX` on row `midY` and its
// base, 2 * halfHeight + 1 rows tall, at column tipX +- halfHeight.
void Triangle(QImage& image, int tipX, int midY, int halfHeight, bool pointsRight) {
  for (int step = 0; step <= halfHeight; ++step) {
    int x = pointsRight ? tipX - step : tipX + step;
    VerticalBar(image, x, midY - step, midY + step);
  }
}

// A magnifying glass: chequered lens with a black and dark-grey rim, a yellow
// collar and a black handle down to the lower right, and a red sign.
QImage Magnifier(bool plus) {
  QImage image = Canvas(kGlyphSize, kOlive);
  constexpr int kCentre = 6;
  for (int y = 0; y < kGlyphSize; ++y) {
    for (int x = 0; x < kGlyphSize; ++x) {
      int dx = x - kCentre;
      int dy = y - kCentre;
      int squared = dx * dx + dy * dy;
      if (squared <= 16) {
        image.setPixel(x, y, (x + y) % 2 == 0 ? kWhite : kLightGrey);
      } else if (squared <= 30) {
        image.setPixel(x, y, dx + dy > 0 ? kBlack : kDarkGrey);
      }
    }
  }
  for (int d = -2; d <= 2; ++d) {
    image.setPixel(kCentre + d, kCentre, kRed);
    if (plus) image.setPixel(kCentre, kCentre + d, kRed);
  }
  image.setPixel(10, 10, kYellow);
  image.setPixel(11, 10, kYellow);
  image.setPixel(10, 11, kYellow);
  for (int d = 11; d <= 14; ++d) {
    image.setPixel(d, d, kBlack);
    image.setPixel(d + 1, d, kBlack);
    image.setPixel(d, d + 1, kBlack);
    image.setPixel(d + 1, d + 1, kBlack);
  }
  return image;
}

QImage Stepper(Glyph glyph) {
  QImage image = Canvas(kGlyphSize, kOlive);
  constexpr int kMid = 7;
  constexpr int kHalf = 5;
  switch (glyph) {
    case Glyph::Back:
      Triangle(image, 4, kMid, kHalf, false);
      VerticalBar(image, 11, kMid - kHalf, kMid + kHalf);
      break;
    case Glyph::Play:
      Triangle(image, 10, kMid, kHalf, true);
      break;
    case Glyph::Pause:  // two bars, three pixels wide, where the triangle stood
      for (int x : {4, 5, 6, 9, 10, 11}) VerticalBar(image, x, kMid - kHalf, kMid + kHalf);
      break;
    default:
      VerticalBar(image, 4, kMid - kHalf, kMid + kHalf);
      Triangle(image, 11, kMid, kHalf, true);
      break;
  }
  return image;
}

// Two arcs of one circle, each ending in an arrowhead: down on the left, up on
// the right, so that they chase each other anticlockwise.
constexpr std::array<const char*, kGlyphSize> kRefreshArt{
    "................",  //
    "................",  //
    "......kkkk......",  //
    "....kk....k.....",  //
    "...k............",  //
    "..k.........k...",  //
    "..k........kkk..",  //
    "..k.......kkkkk.",  //
    "kkkkk.......k...",  //
    ".kkk........k...",  //
    "..k.........k...",  //
    "...........k....",  //
    "....k....kk.....",  //
    ".....kkkk.......",  //
    "................",  //
    "................",  //
};

// 'k' is black, anything else the background.
QImage FromArt(const std::array<const char*, kGlyphSize>& art) {
  QImage image = Canvas(kGlyphSize, kOlive);
  for (int y = 0; y < kGlyphSize; ++y) {
    for (int x = 0; x < kGlyphSize; ++x) {
      if (art[static_cast<std::size_t>(y)][x] == 'k') image.setPixel(x, y, kBlack);
    }
  }
  return image;
}

// The blue patch of the icon: per row, the first and last column covered.
struct Span {
  int row, first, last;
};
constexpr std::array<Span, 15> kPatch{{{13, 8, 18},
                                       {14, 5, 22},
                                       {15, 4, 25},
                                       {16, 4, 27},
                                       {17, 4, 27},
                                       {18, 4, 27},
                                       {19, 4, 27},
                                       {20, 6, 27},
                                       {21, 9, 27},
                                       {22, 12, 27},
                                       {23, 15, 27},
                                       {24, 18, 27},
                                       {25, 21, 27},
                                       {26, 23, 27},
                                       {27, 25, 27}}};

}  // namespace

QImage GlyphImage(Glyph glyph) {
  QImage image;
  switch (glyph) {
    case Glyph::ZoomIn:
      image = Magnifier(true);
      break;
    case Glyph::ZoomOut:
      image = Magnifier(false);
      break;
    case Glyph::Refresh:
      image = FromArt(kRefreshArt);
      break;
    default:
      image = Stepper(glyph);
      break;
  }
  return WithTransparentBackground(image, kOlive);
}

QImage AppIconImage() {
  QImage image = Canvas(kAppIconSize, kOlive);
  constexpr int kFirst = 3;
  constexpr int kLast = kFirst + 25;  // 26 pixels on a side
  for (int i = kFirst; i <= kLast; ++i) {
    image.setPixel(i, kFirst, kBlack);
    image.setPixel(i, kLast, kBlack);
    image.setPixel(kFirst, i, kBlack);
    image.setPixel(kLast, i, kBlack);
  }
  constexpr int kMid = 8;  // seven rows high: 5 to 11
  constexpr int kHalf = 3;
  Triangle(image, 6, kMid, kHalf, false);
  VerticalBar(image, 11, kMid - kHalf, kMid + kHalf);
  Triangle(image, 17, kMid, kHalf, true);
  VerticalBar(image, 20, kMid - kHalf, kMid + kHalf);
  Triangle(image, 25, kMid, kHalf, true);
  for (const Span& span : kPatch) {
    for (int x = span.first; x <= span.last; ++x) image.setPixel(x, span.row, kBlue);
  }
  return WithTransparentBackground(image, kOlive);
}

QIcon GlyphIcon(Glyph glyph) {
  return QIcon(QPixmap::fromImage(GlyphImage(glyph)));
}

QIcon AppIcon() {
  return QIcon(QPixmap::fromImage(AppIconImage()));
}

}  // namespace qm
