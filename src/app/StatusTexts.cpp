#include "StatusTexts.h"

#include <QStringList>
#include <cerrno>

namespace quillon {
namespace {

QString holderText(const PortHolder& holder) {
    return QStringLiteral("%1（进程 %2）").arg(QString::fromStdString(holder.name)).arg(holder.pid);
}

// Programs that open serial ports by themselves, and the one-line remedy.
QString remedyFor(const std::vector<PortHolder>& holders) {
    for (const PortHolder& h : holders) {
        if (h.name == "ModemManager")
            return QStringLiteral("。ModemManager 在探测调制解调器：可加 udev 规则 ENV{ID_MM_DEVICE_IGNORE}=\"1\" 让它放过此口");
        if (h.name == "brltty")
            return QStringLiteral("。brltty 会占用常见的 USB 串口芯片：不用盲文显示器可卸载 brltty，或停用它的 udev 规则");
    }
    return {};
}

QString encodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GBK");
}

}  // namespace

QString adapterTooltip(const AdapterIdentity& id) {
    QStringList lines;
    const QString name = QString::fromStdString(adapterName(id));
    if (!name.isEmpty()) lines << name;
    if (!id.vendorId.empty())
        lines << QStringLiteral("USB %1:%2").arg(QString::fromStdString(id.vendorId), QString::fromStdString(id.productId));
    if (!id.serial.empty()) lines << QStringLiteral("序列号 %1").arg(QString::fromStdString(id.serial));
    if (!id.driver.empty()) lines << QStringLiteral("驱动 %1").arg(QString::fromStdString(id.driver));
    if (!id.byId.empty()) lines << QStringLiteral("/dev/serial/by-id/%1").arg(QString::fromStdString(id.byId));
    return lines.join(QLatin1Char('\n'));
}

QString statusChosen(const AdapterIdentity& id) {
    const QString port = QString::fromStdString(id.port);
    const QString name = QString::fromStdString(adapterName(id));
    if (name.isEmpty()) return QStringLiteral("已选 %1").arg(port);
    QStringList details;
    if (!id.vendorId.empty())
        details << QStringLiteral("%1:%2").arg(QString::fromStdString(id.vendorId), QString::fromStdString(id.productId));
    if (!id.serial.empty()) details << QStringLiteral("序列号 %1").arg(QString::fromStdString(id.serial));
    if (!id.driver.empty() && id.driver != adapterName(id)) details << QString::fromStdString(id.driver);
    QString text = QStringLiteral("已选 %1：%2").arg(port, name);
    if (!details.isEmpty()) text += QStringLiteral("（%1）").arg(details.join(QStringLiteral("，")));
    return text;
}

QString lineSettingsText(const LineSettings& s) {
    static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
    const QChar parity = s.parity < sizeof kParity ? QChar(kParity[s.parity]) : QChar('?');
    const QString stop = s.stopBits == kStopOneAndHalf ? QStringLiteral("1.5")
                         : s.stopBits == kStopTwo      ? QStringLiteral("2")
                                                       : QStringLiteral("1");
    return QStringLiteral("%1 %2%3%4").arg(s.baudRate).arg(s.byteSize).arg(parity).arg(stop);
}

namespace {

// "：115384 8N1", or why the settings in effect are not known.
QString inEffectText(const SettingsReadBack& inEffect) {
    if (inEffect.error != 0) return QStringLiteral("，但读不回线路设置（错误 %1）").arg(inEffect.error);
    return QStringLiteral("：") + lineSettingsText(inEffect.settings);
}

}  // namespace

QString statusOpened(const QString& port, const SettingsReadBack& inEffect, const QString& adapter) {
    QString text = QStringLiteral("%1 已打开").arg(port) + inEffectText(inEffect);
    if (!adapter.isEmpty()) text += QStringLiteral("，") + adapter;
    return text;
}

QString statusClosed(const QString& port) {
    return QStringLiteral("%1 已关闭").arg(port);
}

QString statusSettingsChanged(const QString& port, const SettingsReadBack& inEffect) {
    return QStringLiteral("%1 线路设置已更改").arg(port) + inEffectText(inEffect);
}

QString statusSettingsRefused(const QString& port, const SettingsReadBack& inEffect) {
    if (inEffect.error != 0) return QStringLiteral("%1 不接受所选设置，且读不回线路设置（错误 %2）").arg(port).arg(inEffect.error);
    return QStringLiteral("%1 不接受所选设置，仍为 %2").arg(port, lineSettingsText(inEffect.settings));
}

QString statusChosenGone(const QString& port, const QString& instead) {
    if (instead.isEmpty()) return QStringLiteral("%1 已不在端口列表中").arg(port);
    return QStringLiteral("%1 已不在端口列表中，现选 %2").arg(port, instead);
}

QString statusBusy(const QString& port, const std::vector<PortHolder>& holders) {
    if (holders.empty()) return QStringLiteral("%1 正被其他程序占用").arg(port);
    QStringList names;
    for (const PortHolder& h : holders) names << holderText(h);
    return QStringLiteral("%1 正被 %2占用").arg(port, names.join(QStringLiteral("、"))) + remedyFor(holders);
}

QString statusNoAccess(const QString& port, const QString& group) {
    if (group.isEmpty() || group == QStringLiteral("root")) return QStringLiteral("无权打开 %1").arg(port);
    return QStringLiteral("无权打开 %1：它属于 %2 组，执行 sudo usermod -aG %2 $USER 后重新登录").arg(port, group);
}

QString statusRefused(const QString& port, int error) {
    switch (error) {
    case ENOENT: return QStringLiteral("%1 不存在：设备可能已拔出").arg(port);
    case ENOTTY: return QStringLiteral("%1 不是串口设备").arg(port);
    case EIO: return QStringLiteral("%1 没有响应：设备可能已断开").arg(port);
    case EINVAL: return QStringLiteral("%1 不接受当前的线路设置").arg(port);
    default: return QStringLiteral("%1 打开失败，错误 %2").arg(port).arg(error);
    }
}

QString statusGone(const QString& port) {
    return QStringLiteral("%1 已断开，等待设备重新接入…").arg(port);
}

QString statusBack(const QString& port, const SettingsReadBack& inEffect) {
    return QStringLiteral("设备已回来，%1 已重新打开").arg(port) + inEffectText(inEffect);
}

QString statusNotSent(const QString& port) {
    return QStringLiteral("%1 已断开，数据未发送").arg(port);
}

QString statusNotEncodable(const QString& character, TextEncoding encoding) {
    return QStringLiteral("%1 编码无法表示“%2”，未输入").arg(encodingName(encoding), character);
}

QString statusListSetAside(const QString& list, const QString& asideAs) {
    return QStringLiteral("%1文件无法识别，已另存为 %2，%1从空开始").arg(list, asideAs);
}

QString statusListNotMovedAside(const QString& list, int error) {
    return QStringLiteral("%1文件无法识别，也无法移开（错误 %2），%1从空开始，本次不保存").arg(list).arg(error);
}

QString statusListUnreadable(const QString& list, int error) {
    return QStringLiteral("%1文件读取失败（错误 %2），%1从空开始，本次不保存").arg(list).arg(error);
}

QString statusListNotKept(const QString& list, const QString& folder, int error) {
    return QStringLiteral("%1无法保存到 %2（错误 %3），只保留到程序关闭").arg(list, folder).arg(error);
}

QString statusJoined(const QStringList& sentences) {
    QStringList said = sentences;
    said.removeAll(QString());
    return said.join(QStringLiteral("；"));
}

QString statusRowNotEncodable(int row, const QString& character, TextEncoding encoding) {
    return QStringLiteral("%1 编码无法表示第%2行的“%3”，数据未发送").arg(encodingName(encoding)).arg(row + 1).arg(character);
}

QString statusRowPortClosed() {
    return QStringLiteral("串口未打开，快捷发送的数据未发送");
}

QString statusRowWaiting() {
    return QStringLiteral("上一条快捷发送还在等待发送，这一条未发送");
}

QString statusLineRefused(unsigned line, bool on, int error) {
    const QString name = line == kLineDtr ? QStringLiteral("DTR") : QStringLiteral("RTS");
    return (on ? QStringLiteral("%1 置为有效失败，错误 %2，勾选已恢复") : QStringLiteral("%1 置为无效失败，错误 %2，勾选已恢复"))
        .arg(name)
        .arg(error);
}

QString statusBreakRefused(bool start, int error) {
    if (start) return QStringLiteral("发送中断失败，错误 %1").arg(error);
    return QStringLiteral("结束中断失败，错误 %1：线路可能仍处于中断状态").arg(error);
}

QString lampsTooltip(const ModemLineState& shown, bool polled) {
    if (shown.known) return polled ? QStringLiteral("线路状态每秒读取一次") : QString();
    if (shown.error == 0) return {};
    if (driverLacksModemLines(shown.error)) return QStringLiteral("此端口的驱动没有调制解调器线路（伪终端即如此）");
    return QStringLiteral("读取线路状态失败，错误 %1").arg(shown.error);
}

}  // namespace quillon
