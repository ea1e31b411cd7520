// Renders icon 134 into files for the desktop's icon theme, at build time,
// from the same drawing the window uses:
//   quillon_render_icon png SIZE FILE   a SIZE x SIZE image
//   quillon_render_icon svg FILE        the scalable drawing
// Exits non-zero when a file cannot be written.
#include "Icon134.h"

#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <cstdio>
#include <cstring>

namespace {

bool writeSvg(const char* path) {
    // The 64-unit design square as the view box: the vector drawing keeps
    // the geometry as drawn, without the pixel snapping of small images.
    constexpr int kUnits = 64;
    QSvgGenerator svg;
    svg.setFileName(QString::fromLocal8Bit(path));
    svg.setSize(QSize(kUnits, kUnits));
    svg.setViewBox(QRect(0, 0, kUnits, kUnits));
    svg.setTitle(QStringLiteral("Quillon"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    quillon::paintIcon134(painter, kUnits, quillon::IconGrid::Free);
    return painter.end();
}

bool writePng(const char* sizeText, const char* path) {
    bool ok = false;
    const int size = QString::fromLatin1(sizeText).toInt(&ok);
    if (!ok || size < 1 || size > 1024) {
        std::fprintf(stderr, "bad size: %s\n", sizeText);
        return false;
    }
    return quillon::renderIcon134(size).save(QString::fromLocal8Bit(path), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    bool written = false;
    if (argc == 3 && std::strcmp(argv[1], "svg") == 0)
        written = writeSvg(argv[2]);
    else if (argc == 4 && std::strcmp(argv[1], "png") == 0)
        written = writePng(argv[2], argv[3]);
    else {
        std::fprintf(stderr, "usage: %s png SIZE FILE | svg FILE\n", argv[0]);
        return 2;
    }
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[argc - 1]);
        return 1;
    }
    return 0;
}
