// Template 102: the main window. Texts are the program's own and stay
// exactly as they are, blanks included. The line-control group (ids 1069 and
// up) and the quick-send link (1090) are ours, added after the rest.
#include "DialogTemplate.h"

namespace quillon {

namespace {

using K = ControlKind;

DialogTemplate make102() {
    return DialogTemplate{
        102,
        "Quillon V1.1.4 (https://quillon.example.org)",
        350,
        395,
        // A CJK-capable face at the template's point size, so the Chinese
        // texts render and dialog units scale with what is drawn.
        "WenQuanYi Micro Hei",
        9,
        {
            {1000, K::PushButton, "打开串口", 30, 111, 50, 14},
            {1001, K::Edit, "", 103, 7, 240, 269, kMultiLine | kReadOnly | kVScroll},
            {1003, K::ComboBox, "", 41, 14, 54, 15, kSorted | kVScroll},
            {-1, K::GroupBox, "端口设置", 3, 3, 98, 128},
            {-1, K::Label, "串口号", 14, 16, 22, 10},
            {1006, K::ComboBox, "", 41, 42, 54, 88, kHidden,
             {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600",
              "115200", "128000", "256000"}},
            {-1, K::Label, "波特率", 14, 44, 22, 10},
            {-1, K::Label, "校验位", 14, 60, 22, 11},
            {1007, K::ComboBox, "", 41, 58, 54, 14, 0, {"无校验", "奇校验", "偶校验", " 1校验", " 0校验"}},
            {-1, K::Label, "数据位", 14, 77, 22, 11},
            {1008, K::ComboBox, "", 41, 75, 54, 14, 0, {"4位", "5位", "6位", "7位", "8位"}},
            {-1, K::Label, "停止位", 14, 93, 22, 12},
            {1009, K::ComboBox, "", 41, 91, 54, 14, 0, {"1位", "1.5位", "2位"}},
            {1015, K::Frame, "", 103, 278, 240, 2, kHidden},
            {1014, K::Edit, "", 103, 283, 188, 85, kMultiLine | kWantReturn | kVScroll},
            {-1, K::GroupBox, "接受区设置", 3, 177, 98, 72},
            {1018, K::PushButton, "发送CTRL+ENTER", 293, 283, 50, 86, kDefaultButton | kMultiLine | kDisabled},
            {1021, K::Link, "<a>清空接受缓冲</a>", 53, 237, 45, 11},
            {1022, K::CheckBox, "停止接受", 15, 227, 60, 10},
            {1023, K::CheckBox, "十六进制显示", 15, 217, 58, 10},
            {1024, K::CheckBox, "标准波特率", 14, 29, 53, 10},
            {1016, K::Edit, "", 41, 43, 54, 12, kDigitsOnly | kHScroll},
            {-1, K::GroupBox, "发送区设置", 3, 250, 97, 106},
            {1028, K::Link, "<a>清空发送缓冲</a>", 53, 340, 42, 9},
            {1029, K::CheckBox, "十六进制输入", 15, 304, 57, 10},
            {1032, K::CheckBox, "自动循环发送", 15, 315, 57, 10},
            {1033, K::CheckBox, "自动发送附加位...", 15, 293, 71, 10},
            {-1, K::GroupBox, "多机通讯功能设置", 3, 131, 97, 45},
            {1036, K::ComboBox, "", 29, 143, 66, 30, kSorted | kVScroll | kGroupStart,
             {"多机通讯功能关", "自动附加地址码"}},
            {-1, K::Label, "方式", 9, 145, 15, 8},
            {1040, K::Edit, "", 41, 158, 19, 14, kDigitsOnly | kHScroll},
            {-1, K::Label, "地址  DEC", 9, 160, 32, 8},
            {-1, K::Label, "HEX", 62, 160, 14, 8},
            {1041, K::Edit, "", 76, 158, 19, 14, kDisabled | kUpperCase | kHScroll},
            {1049, K::CheckBox, "发送完自动清空", 15, 282, 60, 10},
            {1050, K::Edit, "", 110, 369, 72, 12, kReadOnly | kCentre},
            {1052, K::Link, "<a>发送计数复位</a>", 188, 371, 43, 9},
            {1053, K::Edit, "", 234, 369, 60, 12, kReadOnly | kCentre},
            {1055, K::Link, "<a>接收计数复位</a>", 299, 371, 46, 8},
            {1056, K::Link, "<a>全部计数复位</a>", 65, 370, 42, 8},
            {1057, K::CheckBox, "自动换行显示", 15, 207, 57, 10},
            {1058, K::CheckBox, "启用文件数据源...", 15, 261, 71, 10},
            {1059, K::CheckBox, "接收另存为文件...", 15, 188, 71, 10},
            {1062, K::Link, "<a>打开文件</a>", 15, 272, 28, 8},
            {1063, K::Link, "<a>打开文件夹</a>", 48, 272, 36, 8},
            {1064, K::Link, "<a>打开文件</a>", 14, 198, 30, 9},
            {1065, K::Link, "<a>打开文件夹</a>", 48, 198, 35, 8},
            {1067, K::Edit, "", 1, 382, 342, 12, kReadOnly | kHScroll},
            {1068, K::Edit, "", 44, 327, 22, 12, kDigitsOnly | kRightAlign | kHScroll},
            {-1, K::Label, "循环时间", 16, 328, 28, 8},
            {-1, K::Label, "*100ms", 69, 328, 26, 8},
            // Line control, in the corner the send settings leave free, which
            // has room for a caption and two rows but not for a frame's
            // margins. Last, so Tab reaches it after the send settings.
            {1069, K::GroupBox, "线路控制", 3, 357, 61, 25, kFlat},
            {1070, K::CheckBox, "DTR", 4, 365, 25, 8},
            {1071, K::CheckBox, "RTS", 4, 373, 25, 8},
            {1072, K::PushButton, "中断", 38, 357, 25, 8, kDisabled},
            {1073, K::Indicator, "CTS", 30, 365, 16, 8, kDisabled},
            {1074, K::Indicator, "DSR", 47, 365, 16, 8, kDisabled},
            {1075, K::Indicator, "DCD", 30, 373, 16, 8, kDisabled},
            {1076, K::Indicator, "RI", 47, 373, 16, 8, kDisabled},
            // Opens the quick-send window, in the free place of the send
            // settings' last row, left of "清空发送缓冲".
            {1090, K::Link, "<a>快捷发送F9</a>", 15, 340, 36, 9},
        },
    };
}

}  // namespace

const DialogTemplate& dialogTemplate102() {
    static const DialogTemplate t = make102();
    return t;
}

}  // namespace quillon
