// Template 190: the plot window, ours. A row of choices over the plot, the
// legend right of it, the window's own status line at the foot. The window
// can be resized: the plot and the legend take what the row and the status
// line leave (CPlotDlg).
#include "DialogTemplate.h"
#include "Resource.h"

namespace quillon {

namespace {

using K = ControlKind;

DialogTemplate make190() {
    return DialogTemplate{
        IDD_PLOT,
        "绘图",
        400,
        240,
        // The main window's face and size.
        "WenQuanYi Micro Hei",
        9,
        {
            {-1, K::Label, "跨度", 4, 6, 18, 9},
            {IDC_PLOT_SPAN, K::ComboBox, "", 24, 4, 44, 60, 0, {"10 秒", "1 分钟", "10 分钟", "全部"}},
            {-1, K::Label, "Y 最小", 74, 6, 24, 9},
            {IDC_PLOT_Y_MIN, K::Edit, "", 98, 4, 36, 12, kHScroll},
            {-1, K::Label, "Y 最大", 138, 6, 24, 9},
            {IDC_PLOT_Y_MAX, K::Edit, "", 162, 4, 36, 12, kHScroll},
            {IDC_PLOT_PAUSE, K::CheckBox, "暂停", 204, 5, 32, 10},
            {IDC_PLOT_EXPORT, K::PushButton, "导出 CSV...", 238, 3, 56, 14},
            {IDC_PLOT_SAVE_IMAGE, K::PushButton, "保存图片...", 296, 3, 56, 14},
            {IDC_PLOT_CLEAR, K::PushButton, "清空", 354, 3, 42, 14},
            {IDC_PLOT_AREA, K::Frame, "", 4, 20, 300, 204},
            {IDC_PLOT_LEGEND, K::Frame, "", 308, 20, 88, 204},
            {IDC_PLOT_STATUS, K::Label, "", 4, 228, 392, 9},
        },
    };
}

}  // namespace

const DialogTemplate& dialogTemplate190() {
    static const DialogTemplate t = make190();
    return t;
}

}  // namespace quillon
