// Template 150: the network port dialog, opened by the port list's last item
// "添加网络端口...". One address field, a line for what is wrong with it, OK
// and Cancel.
#include "DialogTemplate.h"

namespace quillon {

namespace {

using K = ControlKind;

DialogTemplate make150() {
    return DialogTemplate{
        150,
        "网络端口",
        230,
        62,
        "WenQuanYi Micro Hei",
        8,
        {
            {-1, K::Label, "地址", 7, 10, 20, 8},
            {1200, K::Edit, "", 30, 8, 193, 14, kHScroll},
            {1201, K::Label, "", 30, 26, 193, 10},
            {1, K::PushButton, "确定", 119, 42, 50, 14, kDefaultButton},
            {2, K::PushButton, "取消", 173, 42, 50, 14},
        },
    };
}

}  // namespace

const DialogTemplate& dialogTemplate150() {
    static const DialogTemplate t = make150();
    return t;
}

}  // namespace quillon
