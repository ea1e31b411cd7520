// Template 170: the automatic replies, ours. A box that turns them on, the
// checksum appended to every reply, and sixteen rules, each a box that
// enables it, the match (hex, "??" for any byte), the reply (hex) and its
// delay in milliseconds; tab order runs row by row.
#include "DialogTemplate.h"
#include "Resource.h"

namespace quillon {

namespace {

using K = ControlKind;

constexpr const char* kRowNumbers[kReplyRuleCount] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                      "9", "10", "11", "12", "13", "14", "15", "16"};

DialogTemplate make170() {
    constexpr int kTop = 34;  // the first row, under the column heads
    constexpr int kPitch = 16;
    const int bottom = kTop + kPitch * kReplyRuleCount;
    DialogTemplate t{IDD_AUTO_REPLY, "自动应答", 330, bottom + 22, "WenQuanYi Micro Hei", 9, {}};
    t.controls.push_back({IDC_CHK_AUTO_REPLY, K::CheckBox, "启用自动应答", 7, 6, 90, 10});
    t.controls.push_back({-1, K::Label, "应答附加校验", 150, 7, 56, 8});
    t.controls.push_back({IDC_CB_REPLY_CHECK, K::ComboBox, "", 208, 5, 115, 80, 0,
                          {"无", "CRC-16/MODBUS", "CRC-16/CCITT-FALSE", "CRC-8", "累加和(8位)", "异或(8位)"}});
    t.controls.push_back({-1, K::Label, "启用", 14, 23, 20, 8});
    t.controls.push_back({-1, K::Label, "匹配 (十六进制, ?? 为任意字节)", 36, 23, 130, 8});
    t.controls.push_back({-1, K::Label, "应答 (十六进制)", 170, 23, 110, 8});
    t.controls.push_back({-1, K::Label, "延时(毫秒)", 284, 23, 42, 8});
    for (int row = 0; row < kReplyRuleCount; ++row) {
        const int y = kTop + kPitch * row;
        t.controls.push_back({-1, K::Label, kRowNumbers[row], 2, y + 3, 10, 8});
        t.controls.push_back({IDC_REPLY_ENABLE + 4 * row, K::CheckBox, "", 18, y + 2, 12, 10});
        t.controls.push_back({IDC_REPLY_MATCH + 4 * row, K::Edit, "", 36, y, 130, 14, kHScroll | kUpperCase});
        t.controls.push_back({IDC_REPLY_BYTES + 4 * row, K::Edit, "", 170, y, 110, 14, kHScroll | kUpperCase});
        t.controls.push_back({IDC_REPLY_DELAY + 4 * row, K::Edit, "", 284, y, 40, 14, kDigitsOnly});
    }
    t.controls.push_back({IDOK, K::PushButton, "确定", 219, bottom + 4, 50, 14, kDefaultButton});
    t.controls.push_back({IDCANCEL, K::PushButton, "取消", 273, bottom + 4, 50, 14});
    return t;
}

}  // namespace

const DialogTemplate& dialogTemplate170() {
    static const DialogTemplate t = make170();
    return t;
}

}  // namespace quillon
