#pragma once
// Icon 134, the program's icon. One drawing serves every use: the window
// icon at start-up, and the PNG and SVG files that the build renders for the
// desktop's icon theme, so no artwork file can drift from what the window
// shows.
#include <QIcon>
#include <QImage>

class QPainter;

namespace quillon {

// The sizes an icon theme and a window manager ask for.
inline constexpr int kIcon134Sizes[] = {16, 24, 32, 48, 64, 128, 256};

enum class IconGrid {
    Free,  // geometry as drawn: large sizes and vector output
    Snap,  // edges and pins on whole pixels, so small sizes stay sharp
};

// Below this size the drawing snaps to the pixel grid.
inline constexpr int kIcon134SnapBelow = 48;

// Draws the icon into the square (0, 0, size, size) of the painter's
// coordinates, onto whatever device the painter paints.
void paintIcon134(QPainter& painter, int size, IconGrid grid);

// The icon at `size` pixels on a transparent ground, snapped when small.
QImage renderIcon134(int size);

// The icon at every size of kIcon134Sizes, for the window.
QIcon icon134();

}  // namespace quillon
