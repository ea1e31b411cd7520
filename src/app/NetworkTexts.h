#pragma once
// What the program says about network ports, in one place: why a typed
// address is not taken (the network port dialog), and the status line's
// sentences while a network port connects, runs and reconnects.
#include "ComPortControl.h"
#include "LineSettings.h"
#include "NetworkAddress.h"

#include <QString>
#include <cstdint>

namespace quillon {

// The address field's hint while it is empty.
QString networkAddressHint();
// Why a typed address was not taken.
QString networkAddressProblemText(NetworkAddressProblem problem);

// A setting as the user knows it: "波特率 115200", "1.5 停止位", "偶校验",
// "DTR 开".
QString networkSettingText(NetworkSetting what, std::uint32_t value);

QString statusConnecting(const QString& address);
QString statusConnectCancelled(const QString& address);
// The connection was refused: the usual causes in words, else the code;
// `serverText` is what the server said before it closed, if anything.
QString statusConnectRefused(const QString& address, int error, const QString& serverText);
// Connected over RFC 2217; the server's answers follow.
QString statusConnected(const QString& address);
// Connected over raw TCP: the line settings cannot reach the device.
QString statusConnectedRaw(const QString& address);
// The settings in force as the server confirmed them; `asked` where they
// differ from the user's choice.
QString statusServerConfirmed(const QString& address, const LineSettings& confirmed, const LineSettings& asked);
// A value the server did not confirm in time.
QString statusServerUnconfirmed(NetworkSetting what, std::uint32_t asked);
// What the server sent before it closed the connection.
QString statusServerSays(const QString& text);
// The connection was lost; it is made again.
QString statusReconnecting(const QString& address);
// Multi-machine mode over raw TCP: the parity cannot change.
QString statusNoParityOverRaw(const QString& address);
// The line-control group's tooltip for a raw TCP port.
QString rawLineControlsTooltip();
// Connected to an RFC 2217 address whose server speaks no Telnet: the port
// runs as raw TCP. The line-control group's tooltip then.
QString statusRawServer(const QString& address);
QString rawServerLineControlsTooltip();
// A network port's entry in the port list: its protocol, and how to forget it.
QString networkPortTooltip(const QString& address);
// A network port chosen in the list.
QString statusChosenNetworkPort(const QString& address);
// Connected again after the connection was lost.
QString statusReconnected(const QString& address);

}  // namespace quillon
