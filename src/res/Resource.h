#pragma once
// Resource ids: dialogs, icon, strings, commands and the main window's controls.
namespace quillon {

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDD_MAIN = 102;
constexpr int IDD_ADD_BYTES = 130;
constexpr int IDD_QUICK_SEND = 140;
constexpr int IDI_MAIN = 134;
constexpr int ID_SYSMENU_ABOUT = 16;

// Template 100.
constexpr int IDC_ABOUT_OK = 1;
constexpr int IDC_ABOUT_WEB_LINK = 1028;
constexpr int IDC_ABOUT_NEWS_LINK = 1029;

// Template 102.
constexpr int IDC_BTN_OPEN = 1000;
constexpr int IDC_EDIT_RECV = 1001;
constexpr int IDC_CB_PORT = 1003;
constexpr int IDC_CB_BAUD = 1006;
constexpr int IDC_CB_PARITY = 1007;
constexpr int IDC_CB_DATABITS = 1008;
constexpr int IDC_CB_STOPBITS = 1009;
constexpr int IDC_EDIT_SEND = 1014;
constexpr int IDC_SPLITTER_FRAME = 1015;
constexpr int IDC_EDIT_BAUD = 1016;
constexpr int IDC_SPLITTER = 1017;
constexpr int IDC_BTN_SEND = 1018;
constexpr int IDC_LINK_CLEAR_RECV = 1021;
constexpr int IDC_CHK_STOP_RECV = 1022;
constexpr int IDC_CHK_HEX_DISPLAY = 1023;
constexpr int IDC_CHK_STD_BAUD = 1024;
constexpr int IDC_LINK_CLEAR_SEND = 1028;
constexpr int IDC_CHK_HEX_SEND = 1029;
constexpr int IDC_CHK_LOOP_SEND = 1032;
constexpr int IDC_CHK_APPEND = 1033;
constexpr int IDC_CB_MULTI = 1036;
constexpr int IDC_EDIT_ADDR_DEC = 1040;
constexpr int IDC_EDIT_ADDR_HEX = 1041;
constexpr int IDC_CHK_CLEAR_AFTER_SEND = 1049;
constexpr int IDC_EDIT_SEND_COUNT = 1050;
constexpr int IDC_LINK_RESET_SEND = 1052;
constexpr int IDC_EDIT_RECV_COUNT = 1053;
constexpr int IDC_LINK_RESET_RECV = 1055;
constexpr int IDC_LINK_RESET_ALL = 1056;
constexpr int IDC_CHK_LINE_BREAK = 1057;
constexpr int IDC_CHK_SEND_FILE = 1058;
constexpr int IDC_CHK_RECV_FILE = 1059;
constexpr int IDC_LINK_OPEN_SEND_FILE = 1062;
constexpr int IDC_LINK_OPEN_SEND_FOLDER = 1063;
constexpr int IDC_LINK_OPEN_RECV_FILE = 1064;
constexpr int IDC_LINK_OPEN_RECV_FOLDER = 1065;
constexpr int IDC_EDIT_STATUS = 1067;
constexpr int IDC_EDIT_LOOP_TIME = 1068;
// The line-control group in the corner under the send settings: the modem
// lines DTR and RTS, a break, and the lamps of the four input lines.
constexpr int IDC_GRP_LINES = 1069;
constexpr int IDC_CHK_DTR = 1070;
constexpr int IDC_CHK_RTS = 1071;
constexpr int IDC_BTN_BREAK = 1072;
constexpr int IDC_LAMP_CTS = 1073;
constexpr int IDC_LAMP_DSR = 1074;
constexpr int IDC_LAMP_DCD = 1075;
constexpr int IDC_LAMP_RI = 1076;
// Opens the quick-send window (as F9 does), under the data source's links.
constexpr int IDC_LINK_QUICK_SEND = 1090;

// Template 160: the receive area's find bar, shown inside the area.
constexpr int IDD_FIND_BAR = 160;
constexpr int IDC_FIND_TEXT = 1210;
constexpr int IDC_FIND_PREV = 1211;
constexpr int IDC_FIND_NEXT = 1212;
constexpr int IDC_FIND_COUNT = 1213;
constexpr int IDC_FIND_CLOSE = 1214;

// Template 130.
constexpr int IDOK = 1;
constexpr int IDC_CB_APPEND_TYPE = 1043;
constexpr int IDC_EDIT_APPEND_DEC = 1016;
constexpr int IDC_EDIT_APPEND_HEX = 1044;
constexpr int IDC_STC_APPEND_HEX = 1046;
constexpr int IDC_STC_APPEND_DEC = 1047;
constexpr int IDC_STC_APPEND_LABEL = 1048;
// The checksum of kind 4 "CRC校验": its label and the algorithm list.
constexpr int IDC_STC_CHECKSUM_LABEL = 1091;
constexpr int IDC_CB_CHECKSUM = 1092;

// Template 140: the quick-send window's rows, numbered from 0; each column
// has the ids from its first to its first + 19.
constexpr int kQuickSendRowCount = 20;
constexpr int IDC_QS_NAME = 1101;
constexpr int IDC_QS_CONTENT = 1121;
constexpr int IDC_QS_HEX = 1141;
constexpr int IDC_QS_SEND = 1161;

// Template 150, the network port dialog.
constexpr int IDCANCEL = 2;
constexpr int IDC_EDIT_NET_ADDRESS = 1200;
constexpr int IDC_STC_NET_PROBLEM = 1201;

// Template 170, the automatic replies: rule r (0 to 15) has its box, match,
// reply and delay at 1301 + 4r to 1304 + 4r.
constexpr int IDD_AUTO_REPLY = 170;
constexpr int kReplyRuleCount = 16;
constexpr int IDC_CB_REPLY_CHECK = 1298;
constexpr int IDC_CHK_AUTO_REPLY = 1300;
constexpr int IDC_REPLY_ENABLE = 1301;
constexpr int IDC_REPLY_MATCH = 1302;
constexpr int IDC_REPLY_BYTES = 1303;
constexpr int IDC_REPLY_DELAY = 1304;

// Template 180, the frame settings.
constexpr int IDD_FRAME_SETTINGS = 180;
constexpr int IDC_EDIT_FRAME_SILENCE = 1401;
constexpr int IDC_EDIT_FRAME_END = 1402;
constexpr int IDC_CB_FRAME_CHECK = 1403;
constexpr int IDC_CHK_MODBUS = 1404;

// Template 190, the plot window.
constexpr int IDD_PLOT = 190;
constexpr int IDC_PLOT_SPAN = 1500;
constexpr int IDC_PLOT_Y_MIN = 1501;
constexpr int IDC_PLOT_Y_MAX = 1502;
constexpr int IDC_PLOT_PAUSE = 1503;
constexpr int IDC_PLOT_EXPORT = 1504;
constexpr int IDC_PLOT_SAVE_IMAGE = 1505;
constexpr int IDC_PLOT_CLEAR = 1506;
constexpr int IDC_PLOT_AREA = 1507;
constexpr int IDC_PLOT_LEGEND = 1508;
constexpr int IDC_PLOT_STATUS = 1509;

}  // namespace quillon
