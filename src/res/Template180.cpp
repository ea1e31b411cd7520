// Template 180: the frame settings, ours. How received bytes are cut into
// frames (a silence, end bytes), the checksum each frame is checked with,
// and the Modbus RTU reading.
#include "DialogTemplate.h"
#include "Resource.h"

namespace quillon {

namespace {

using K = ControlKind;

DialogTemplate make180() {
    return DialogTemplate{
        IDD_FRAME_SETTINGS,
        "帧设置",
        236,
        112,
        "WenQuanYi Micro Hei",
        9,
        {
            {-1, K::Label, "静默(毫秒)", 7, 9, 70, 8},
            {IDC_EDIT_FRAME_SILENCE, K::Edit, "", 80, 7, 40, 14, kDigitsOnly},
            {-1, K::Label, "空: 3.5 个字符时间, 至少 2 毫秒", 124, 9, 108, 8},
            {-1, K::Label, "结束字节(十六进制)", 7, 29, 70, 8},
            {IDC_EDIT_FRAME_END, K::Edit, "", 80, 27, 80, 14, kUpperCase},
            {-1, K::Label, "校验", 7, 49, 70, 8},
            {IDC_CB_FRAME_CHECK, K::ComboBox, "", 80, 47, 120, 80, 0,
             {"无", "CRC-16/MODBUS", "CRC-16/CCITT-FALSE", "CRC-8", "累加和(8位)", "异或(8位)"}},
            {IDC_CHK_MODBUS, K::CheckBox, "解析 Modbus RTU", 80, 67, 120, 10},
            {IDOK, K::PushButton, "确定", 125, 90, 50, 14, kDefaultButton},
            {IDCANCEL, K::PushButton, "取消", 179, 90, 50, 14},
        },
    };
}

}  // namespace

const DialogTemplate& dialogTemplate180() {
    static const DialogTemplate t = make180();
    return t;
}

}  // namespace quillon
