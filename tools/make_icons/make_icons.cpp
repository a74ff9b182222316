// make-icons DIR: writes the application icon in the hicolor theme's sizes,
// DIR/NxN/apps/quillmere.png, from the window's own 32 x 32 drawing.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "app/glyphs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: make-icons DIR\n", stderr);
    return 2;
  }
  const QImage drawing = qm::AppIconImage();
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    // Whole multiples keep the drawing's pixels sharp; other sizes are smoothed.
    const bool whole = size % qm::kAppIconSize == 0;
    const QImage icon = drawing.scaled(size, size, Qt::IgnoreAspectRatio,
                                       whole ? Qt::FastTransformation : Qt::SmoothTransformation);
    const QString folder =
        QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(folder) || !icon.save(folder + QStringLiteral("/quillmere.png"), "PNG")) {
      std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
