/*
 * Builds the Chinese sentences shown for network ports from the arguments alone, with no state
 * kept between calls. networkSettingText words a single setting and also serves
 * statusServerUnconfirmed, while whole line settings go through lineSettingsText. The functions
 * that name an address's protocol parse the address text again instead of being told.
 */
#include "NetworkTexts.h"

#include "StatusTexts.h"

#include <cerrno>

namespace quillon {

QString networkAddressHint() {
    return QStringLiteral("rfc2217://主机:端口 或 tcp://主机:端口");
}

QString networkAddressProblemText(NetworkAddressProblem problem) {
    switch (problem) {
    case NetworkAddressProblem::Empty: return QStringLiteral("请输入地址，例如 rfc2217://192.168.1.10:7000");
    case NetworkAddressProblem::UnknownScheme: return QStringLiteral("只支持 rfc2217:// 和 tcp:// 两种地址");
    case NetworkAddressProblem::BadHost: return QStringLiteral("主机名或 IP 地址无效");
    case NetworkAddressProblem::UnbracketedIpv6: return QStringLiteral("IPv6 地址要放在方括号里，例如 [::1]:7000");
    case NetworkAddressProblem::NoPort: return QStringLiteral("缺少端口号，例如 192.168.1.10:7000");
    case NetworkAddressProblem::BadPort: return QStringLiteral("端口号应为 1 到 65535");
    // None leaves the switch and gives the empty string, so an empty result means there is nothing
    // to complain about. With no default label, compilers that check enum switches can point out a
    // new problem that has no text yet.
    case NetworkAddressProblem::None: break;
    }
    return {};
}

QString networkSettingText(NetworkSetting what, std::uint32_t value) {
    // The position is the code: 0 reads 无校验 and 2 reads 偶校验, so the order must not change. A value
    // of 5 or more fails the bounds check below and reads 未知校验.
    static const char* const kParity[] = {"无校验", "奇校验", "偶校验", "1校验", "0校验"};
    switch (what) {
    case NetworkSetting::BaudRate: return QStringLiteral("波特率 %1").arg(value);
    case NetworkSetting::DataBits: return QStringLiteral("%1 数据位").arg(value);
    case NetworkSetting::Parity:
        return value < std::size(kParity) ? QString::fromUtf8(kParity[value]) : QStringLiteral("未知校验");
    case NetworkSetting::StopBits:
        // The value is a code compared with the kStop constants, not a count that could be
        // printed; a code matching none of them is called unknown.
        return value == kStopOneAndHalf ? QStringLiteral("1.5 停止位")
               : value == kStopTwo      ? QStringLiteral("2 停止位")
               : value == kStopOne      ? QStringLiteral("1 停止位")
                                        : QStringLiteral("未知停止位");
    // For the three switches any value but 0 counts as on.
    case NetworkSetting::Dtr: return value ? QStringLiteral("DTR 开") : QStringLiteral("DTR 关");
    case NetworkSetting::Rts: return value ? QStringLiteral("RTS 开") : QStringLiteral("RTS 关");
    case NetworkSetting::Break: return value ? QStringLiteral("中断开始") : QStringLiteral("中断结束");
    }
    return {};
}

QString statusConnecting(const QString& address) {
    return QStringLiteral("正在连接 %1 …").arg(address);
}

QString statusConnectCancelled(const QString& address) {
    return QStringLiteral("已取消连接 %1").arg(address);
}

QString statusConnectRefused(const QString& address, int error, const QString& serverText) {
    // The server's own words come before the error code, which is then not looked at. Passing both
    // strings to one arg() call fills the places in a single pass, so a "%1" inside the server's
    // text stays as it is.
    if (!serverText.isEmpty()) return QStringLiteral("%1 的服务器拒绝了连接：%2").arg(address, serverText);
    switch (error) {
    case ECONNREFUSED: return QStringLiteral("%1 拒绝连接：该端口上没有服务").arg(address);
    case ETIMEDOUT: return QStringLiteral("连接 %1 超时：主机没有应答").arg(address);
    case EHOSTUNREACH:
    case ENETUNREACH: return QStringLiteral("%1 不可达：没有通往该主机的路由").arg(address);
    // ENOENT is read here as a failed name lookup, so the caller has to report an unresolved host
    // with that code.
    case ENOENT: return QStringLiteral("找不到主机：%1 的名字解析不出地址").arg(address);
    case ECONNRESET: return QStringLiteral("%1 的服务器一连上就断开了").arg(address);
    default: return QStringLiteral("连接 %1 失败，错误 %2").arg(address).arg(error);
    }
}

QString statusConnected(const QString& address) {
    return QStringLiteral("%1 已连接，等待服务器确认线路设置…").arg(address);
}

QString statusConnectedRaw(const QString& address) {
    return QStringLiteral("%1 已连接：原始 TCP 连接，线路设置传不到设备").arg(address);
}

QString statusServerConfirmed(const QString& address, const LineSettings& confirmed, const LineSettings& asked) {
    QString text = QStringLiteral("%1 已打开：服务器确认 %2").arg(address, lineSettingsText(confirmed));
    // The user's choice is added only where it differs; a server that took everything as asked
    // gives the short sentence.
    if (!(confirmed == asked)) text += QStringLiteral("（所选 %1）").arg(lineSettingsText(asked));
    return text;
}

QString statusServerUnconfirmed(NetworkSetting what, std::uint32_t asked) {
    // The value named is the one asked for, not one the server reported: BaudRate with 115200 ends
    // in 波特率 115200.
    return QStringLiteral("服务器未确认：") + networkSettingText(what, asked);
}

QString statusServerSays(const QString& text) {
    return QStringLiteral("服务器：%1").arg(text);
}

QString statusReconnecting(const QString& address) {
    return QStringLiteral("%1 连接已断开，正在重新连接…").arg(address);
}

QString statusNoParityOverRaw(const QString& address) {
    return QStringLiteral("%1 是原始 TCP 连接，多机通讯改不了校验位：地址字节和数据按服务器的设置发出").arg(address);
}

QString rawLineControlsTooltip() {
    return QStringLiteral("原始 TCP 连接只传数据：DTR、RTS、中断和线路状态要用 RFC 2217 连接");
}

QString statusRawServer(const QString& address) {
    return QStringLiteral("%1 已连接：服务器不支持 RFC 2217，按原始 TCP 收发").arg(address);
}

QString rawServerLineControlsTooltip() {
    return QStringLiteral("服务器不支持 RFC 2217，按原始 TCP 只传数据：DTR、RTS、中断和线路状态传不到设备");
}

QString networkPortTooltip(const QString& address) {
    const auto parsed = parseNetworkAddress(address.toStdString());
    // Only an address that parses as raw TCP gets the raw wording; one that does not parse falls
    // to the RFC 2217 wording.
    const QString protocol = parsed && parsed->protocol == NetworkAddress::Protocol::RawTcp
                                 ? QStringLiteral("网络端口（原始 TCP：只传数据）")
                                 : QStringLiteral("网络端口（RFC 2217：线路设置和线路控制传到远端）");
    return protocol + QStringLiteral("\n列表打开时按 Delete 可把它从列表中删去");
}

QString statusChosenNetworkPort(const QString& address) {
    const auto parsed = parseNetworkAddress(address.toStdString());
    // The same fallback as in networkPortTooltip, so the tooltip and the status line name the same
    // protocol for an address.
    const bool raw = parsed && parsed->protocol == NetworkAddress::Protocol::RawTcp;
    return QStringLiteral("已选网络端口 %1（%2）").arg(address, raw ? QStringLiteral("原始 TCP") : QStringLiteral("RFC 2217"));
}

QString statusReconnected(const QString& address) {
    return QStringLiteral("已重新连接 %1，等待服务器确认线路设置…").arg(address);
}

}  // namespace quillon
