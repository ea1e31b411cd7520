#pragma once
// A serial port on another machine, reached over TCP: RFC 2217 (Telnet COM
// Port Control, whose server changes the device's line settings and lines
// for us) or a raw byte pipe. It is a SerialDevice like the terminal device,
// so the workers, the port slot, the counters and the receive file use it
// unchanged; what differs is said here.
//
// The connection's keeper: a thread of the device reads the socket all the
// time the connection lasts, whether the window is receiving or not, so the
// server's answers and modem-line notifications are taken at once. It
// decodes what it reads (0xFF undoubled, negotiation and subnegotiations
// taken out), keeps the data for queued()/readQueued(), and stops reading
// while it holds kHeldInput bytes the workers have not taken, so TCP's own
// flow control holds the server back rather than memory growing. It also
// answers the server's negotiation and reports settings the server has not
// confirmed in time. It ends when the connection is lost or the device is
// marked closing; it is joined when the last user lets go.
//
// Opening (connectNetworkDevice) blocks its caller, never the window thread:
// the name is resolved, the connection made within 5 s, then the server's
// first words awaited (below). Its refusals: ENOENT for a name that does not
// resolve, ECONNREFUSED (111) when nothing listens, ETIMEDOUT (110) when no
// answer came within the limit, EHOSTUNREACH (113) when no route leads
// there, ECONNRESET (104) when the server closed the connection at once (a
// server that refuses the port says why first: see serverText), ECANCELED
// when `cancel` was raised.
//
// The server's first words. A server that refuses a connection (its port
// taken by another client, its device not there) sends a sentence as plain
// data and closes. So the opening waits for the server's first COM-PORT word
// (RFC 2217 servers answer at once: the modem-state mask this device sends
// when the option is agreed) or its refusal of the option, or, over raw TCP,
// for kRawGreeting (nothing tells a raw server's words from the device's
// but the close that follows them), at most `answerWithin`. Data that came
// meanwhile is kept and delivered once the connection stands: a connection
// has no input older than itself, so what a device says at once (a boot
// line) is the caller's to show, not to purge. If instead the server
// closes, what it sent is its sentence, given to serverText() before the
// opening fails with ECONNRESET, and never delivered as data.
//
// A server that speaks no Telnet. `HOST:PORT` asks for RFC 2217, but many
// device servers and serial modules serve a plain socket. A server that has
// answered none of the negotiation (no option verb, no subnegotiation; a
// lone IAC and another byte is common in raw data and says nothing) by the
// end of the opening's wait is a raw server: its bytes are data exactly,
// from the first one (those that came during the wait are kept as they
// came until the kind is known, 0xFF included), what is written goes
// unescaped, and the connection behaves in all as raw TCP (below). The
// opening's negotiation has reached its device by then; nothing else does.
// rawServer() tells it once, before the opening returns.
//
// How it differs from the terminal device (SerialDevice.h):
// - queued() reports at most 4095, as a tty's FIONREAD does, so the receive
//   worker's rules for a queue that size hold; the rest waits with the keeper.
// - applySettings() sends what changed since the last call (everything at
//   the first: a server sets its own configuration at each connection) as
//   SET-BAUDRATE, SET-DATASIZE, SET-PARITY and SET-STOPSIZE, and returns at
//   once: 0, EINVAL for what checkLineSettings() refuses (nothing is sent).
//   It never waits for an answer. Each answer goes to
//   NetworkEvents::confirmed(); an answer not in within `answerWithin` to
//   unconfirmed().
// - readSettings() gives, for each setting, the value the server last
//   confirmed; for one it has not answered yet, the value last asked (before
//   any applySettings(), LineSettings' defaults). Answers come as events.
// - setParityAfterDrain(): RFC 2217 has no drain. It waits until the bytes
//   written have left this machine (the socket's queue empty: the server has
//   them), then for their time on the server's line at the rate asked (start
//   bit, data bits, parity, stop bits) plus kParityMargin, counted from the
//   later of their writing and the moment the queue was seen empty, and then
//   sends SET-PARITY. Whether the server changes parity exactly between two
//   bytes is up to the server.
// - writeAll() escapes 0xFF (doubled) to a Telnet server, nothing to a raw one;
//   `written` counts the caller's bytes handed to the connection. It waits
//   while the socket's queue is full and kOutputBuffer bytes wait behind it,
//   so memory stays bounded; markClosing() ends the wait with ECANCELED.
// - drain() waits until the socket's queue is empty; outputQueued() counts
//   what it holds.
// - purgeInput() drops the data held and what the socket holds at the call
//   (the server's answers in it are still taken).
// - Lost connection (the peer closed or reset it, keepalive or the user
//   timeout gave up: TcpConnect.h): like an unplugged adapter. waitHangUp()
//   returns true; queued(), readQueued(), writeAll(), drain() and the
//   settings and modem calls refuse with EIO; waitReadable() reports it once,
//   as SerialDevice.h says. Data not yet taken is lost with it. The close
//   is seen also while nothing reads (receiving stopped, the keeper's share
//   full), as long as it can reach this machine: a server that filled the
//   connection's window as well sends its close after that data, so it is
//   seen once reading goes on, or when the server's system gives the
//   connection up.
// - markClosing() refuses every later call with ECANCELED as the terminal
//   device does, ends a break in progress (SET-CONTROL BREAK OFF), and ends
//   the connection's sending side, so the server ends the session and takes
//   the next connection at once while a worker still holds this device;
//   output already handed to the socket still leaves first. When the last
//   user lets go, output still unsent is thrown away (the connection is
//   reset), as the terminal device discards it: a closed port must not keep
//   a server's device busy for minutes.
// - Modem lines: setModemLines() sends SET-CONTROL DTR ON/OFF, RTS ON/OFF,
//   setBreak() BREAK ON/OFF, and both return at once (the answers come as
//   events, the unanswered as unconfirmed()). readModemLines() gives the
//   input lines of the server's last NOTIFY-MODEMSTATE (none on before the
//   first) and the outputs as last confirmed, else as asked;
//   readModemLineCounts() counts the changes the notifications report;
//   waitModemLineChange() waits for a notification that changes one of the
//   lines asked for, and ends with EINTR when a signal reaches the waiting
//   thread (ModemWatcher.h), ECANCELED at markClosing(), EIO at the loss.
//   The mask of notified lines is 255, sent when COM-PORT is agreed.
// - Raw TCP carries no settings and no lines: applySettings(),
//   readSettings() and setParityAfterDrain() refuse with kNotOverRawTcp
//   (after checkLineSettings(): EINVAL first), and nothing is sent; the modem
//   calls refuse with ENOTTY, as a pseudo-terminal's do ("no modem lines").
//   A server that refuses the COM-PORT option over Telnet, or speaks no
//   Telnet at all, is treated the same way.
//
// Thread safety: as SerialDevice.h says, every call from any thread.
#include "ComPortControl.h"
#include "NetworkAddress.h"
#include "SerialDevice.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace quillon {

class WakeSignal;

// What a raw TCP port (or a Telnet server without COM-PORT) refuses: line
// settings cannot reach the device.
inline constexpr int kNotOverRawTcp = EOPNOTSUPP;

// Data held for the workers before the keeper stops reading the socket.
inline constexpr std::size_t kHeldInput = 64 * 1024;
// Escaped output held behind a full socket before writeAll() waits.
inline constexpr std::size_t kOutputBuffer = 16 * 1024;
// Added to the line time of the bytes before a parity change.
inline constexpr std::chrono::milliseconds kParityMargin{20};

// What the server says, told as it comes. Called on the device's keeper
// thread; each call must return at once and never wait for the window
// thread (post, don't run), nor call the device's markClosing().
// Calls may come while connectNetworkDevice() still runs (serverText() for
// a refused connection does), and stop with markClosing(): a call in
// progress is finished before it returns, none begins after. The object
// must outlive the device or its markClosing(), whichever comes first.
class NetworkEvents {
public:
    virtual ~NetworkEvents() = default;
    // The server's answer: the value in use (NetworkSetting's encodings;
    // kUnknownAnswer for a parity or stop size this program has no name
    // for). It may differ from the value asked; an answer may also come
    // unasked, when another client of the same server changes a setting.
    virtual void confirmed(NetworkSetting what, std::uint32_t value) = 0;
    // No answer to the ask of `asked` within `answerWithin`. The setting
    // is not asked again; an answer that comes later is still confirmed().
    virtual void unconfirmed(NetworkSetting what, std::uint32_t asked) = 0;
    // The sentence a server sent before it closed a connection it refused
    // ("Port already in use"), without its line ends; never received data.
    virtual void serverText(std::string text) = 0;
    // The server answered none of the Telnet negotiation of an RFC 2217
    // opening: the connection runs as raw TCP (above). Once, before
    // connectNetworkDevice() returns the device; never for a raw TCP address.
    virtual void rawServer() = 0;
};

struct NetworkTiming {
    // Resolving and connecting, together.
    std::chrono::milliseconds connectWithin{5000};
    // The server's answer to each command, and its first word at opening.
    std::chrono::milliseconds answerWithin{2000};
    // How long a raw TCP opening waits to see whether the server closes.
    std::chrono::milliseconds rawGreeting{250};
};

// Connects to `address`. Blocking; call it on a thread of the caller's,
// never the window thread. nullptr and `error` set on refusal (above).
// `events` must outlive the device (see NetworkEvents).
std::shared_ptr<SerialDevice> connectNetworkDevice(const NetworkAddress& address, NetworkEvents& events,
                                                   WakeSignal& cancel, int& error);
// The same with the times shortened, for tests.
std::shared_ptr<SerialDevice> connectNetworkDevice(const NetworkAddress& address, NetworkEvents& events,
                                                   WakeSignal& cancel, int& error, const NetworkTiming& timing);

}  // namespace quillon
