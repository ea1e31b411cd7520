// Template 140: the quick-send window, ours. Twenty rows, each a name, the
// content, a hex tick and a send button, numbered on the left as the
// messages about a row name it; tab order runs row by row.
#include "DialogTemplate.h"
#include "Resource.h"

namespace quillon {

namespace {

using K = ControlKind;

// Row numbers as template texts, which are string literals.
constexpr const char* kRowNumbers[kQuickSendRowCount] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",
                                                         "8",  "9",  "10", "11", "12", "13", "14",
                                                         "15", "16", "17", "18", "19", "20"};

DialogTemplate make140() {
    constexpr int kTop = 16;  // the first row, under the column heads
    constexpr int kPitch = 16;
    DialogTemplate t{IDD_QUICK_SEND, "快捷发送", 306, kTop + kPitch * kQuickSendRowCount + 2,
                     // The main window's face and size.
                     "WenQuanYi Micro Hei", 9, {}};
    t.controls.push_back({-1, K::Label, "名称", 18, 5, 58, 8});
    t.controls.push_back({-1, K::Label, "内容", 80, 5, 168, 8});
    t.controls.push_back({-1, K::Label, "HEX", 251, 5, 18, 8});
    for (int row = 0; row < kQuickSendRowCount; ++row) {
        const int y = kTop + kPitch * row;
        t.controls.push_back({-1, K::Label, kRowNumbers[row], 4, y + 3, 12, 8});
        t.controls.push_back({IDC_QS_NAME + row, K::Edit, "", 18, y, 58, 14, kHScroll});
        t.controls.push_back({IDC_QS_CONTENT + row, K::Edit, "", 80, y, 168, 14, kHScroll});
        t.controls.push_back({IDC_QS_HEX + row, K::CheckBox, "", 254, y + 2, 12, 10});
        t.controls.push_back({IDC_QS_SEND + row, K::PushButton, "发送", 270, y, 32, 14});
    }
    return t;
}

}  // namespace

const DialogTemplate& dialogTemplate140() {
    static const DialogTemplate t = make140();
    return t;
}

}  // namespace quillon
