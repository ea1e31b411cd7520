// Template 130: the append-bytes dialog. Texts are the program's own and stay
// exactly as they are. The checksum group (1091, 1092) is ours, added after
// the rest: it takes the custom-byte group's row, as the two are never shown
// together (kind 4 and kind 3), so nothing moves and the dialog keeps its size.
#include "DialogTemplate.h"

namespace quillon {

namespace {

using K = ControlKind;

DialogTemplate make130() {
    return DialogTemplate{
        130,
        "附加位设置",
        227,
        82,
        // The main window's CJK-capable face, at this template's point size.
        "WenQuanYi Micro Hei",
        8,
        {
            {1, K::PushButton, "确定", 91, 55, 50, 14, kDefaultButton},
            {1043, K::ComboBox, "", 120, 18, 63, 30, kVScroll,
             {"CR(回车符)", "LF(换行符)", "CRLF", "任意单字节", "CRC校验"}},
            {-1, K::Label, "附加字节类型设置", 36, 20, 65, 8},
            {1016, K::Edit, "", 107, 36, 22, 14, kDigitsOnly | kHScroll},
            {1048, K::Label, "自定义字节", 41, 39, 41, 8},
            {1044, K::Edit, "", 151, 36, 22, 14, kDisabled | kHScroll},
            {1047, K::Label, "DEC", 89, 39, 14, 8},
            {1046, K::Label, "HEX", 134, 39, 14, 8},
            {1091, K::Label, "算法", 41, 39, 41, 8, kHidden},
            {1092, K::ComboBox, "", 107, 36, 76, 62, kVScroll | kHidden,
             {"CRC-16/MODBUS", "CRC-16/CCITT-FALSE", "CRC-8", "累加和(8位)", "异或(8位)"}},
        },
    };
}

}  // namespace

const DialogTemplate& dialogTemplate130() {
    static const DialogTemplate t = make130();
    return t;
}

}  // namespace quillon
