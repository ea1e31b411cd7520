// Template 100: the About box. The contact lines and addresses are the
// project's own.
#include "DialogTemplate.h"

namespace quillon {

namespace {

using K = ControlKind;

DialogTemplate make100() {
    return DialogTemplate{
        100,
        "关于 Quillon",
        189,
        119,
        // The face of the main window, so the Chinese texts render alike.
        "WenQuanYi Micro Hei",
        9,
        {
            {-1, K::Icon, "134", 20, 17, 20, 20},
            {-1, K::Label, "Quillon，1.1.4 版", 51, 14, 80, 8},
            {-1, K::Label, "作者：Quillon 项目组", 50, 26, 97, 9},
            {1, K::PushButton, "确定", 65, 89, 48, 14, kDefaultButton},
            {-1, K::Label, "电子邮件：quillon@example.org", 38, 41, 116, 9},
            {-1, K::Label, "即时通讯：quillon@example.org（注明来意）", 21, 52, 143, 9},
            {1028, K::Link, "<a>https://quillon.example.org</a>", 39, 64, 102, 8},
            {1029, K::Link, "<a>版本新特性</a>", 73, 77, 36, 8},
        },
    };
}

}  // namespace

const DialogTemplate& dialogTemplate100() {
    static const DialogTemplate t = make100();
    return t;
}

}  // namespace quillon
