// Template 160: the find bar at the foot of the receive area, as wide as the
// area (240 units). The area makes room for it while it is open, so it never
// covers the last line of text.
#include "DialogTemplate.h"

namespace quillon {

namespace {

using K = ControlKind;

DialogTemplate make160() {
    return DialogTemplate{
        160,
        "",
        240,
        16,
        // The main window's face and size.
        "WenQuanYi Micro Hei",
        9,
        {
            {-1, K::Label, "查找", 3, 4, 18, 9},
            {1210, K::Edit, "", 22, 2, 96, 12, kHScroll},
            {1211, K::PushButton, "上一个", 121, 2, 32, 12},
            {1212, K::PushButton, "下一个", 155, 2, 32, 12},
            {1213, K::Label, "", 190, 4, 34, 9},
            {1214, K::PushButton, "×", 226, 2, 12, 12},
        },
    };
}

}  // namespace

const DialogTemplate& dialogTemplate160() {
    static const DialogTemplate t = make160();
    return t;
}

}  // namespace quillon
