#include "WindowRequests.h"

#include "CQuillonDlg.h"
#include "RecvText.h"

#include <algorithm>
#include <utility>

namespace quillon {
namespace {

// Received text as the receive area's Unicode, decoded in the encoding it
// was rendered for (RecvText.h). Hex byte text, line breaks, stamps and most
// received text are ASCII, which both encodings share; only the rest goes
// through a decoder.
QString recvAreaText(const RecvPiece& piece) {
    const std::string_view text = piece.text;
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const std::u16string units = decodeRecvText(text, piece.encoding);
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

// Appends queued beyond this many characters are shown at once rather than
// on the display's next turn: one append of them holds the window thread for
// a few milliseconds, where a whole interval of a hex flood (three
// characters a byte) would hold it for tens.
constexpr qsizetype kShowNowText = qsizetype(1) << 20;
// Beyond this many the worker waits for the window thread, which is then
// behind with the shows posted for it: what waits, and so the next append,
// stays bounded.
constexpr qsizetype kMaxQueuedText = qsizetype(2) << 20;

}  // namespace

WindowRequests::WindowRequests(CQuillonDlg& dlg)
    : m_dlg(dlg), m_calls(dlg), m_display(m_calls, [this] { showQueued(); }) {}

void WindowRequests::showSendCount() {
    m_display.changed();
}

void WindowRequests::refuse() {
    m_calls.refuse();
    m_display.stop();
    {
        std::lock_guard lock(m_recvMutex);
        m_refused = true;
    }
    m_recvTaken.notify_all();
}

void WindowRequests::appendRecv(const RecvPiece& piece) {
    // The text is made ready here, on the worker's thread.
    const QString text = recvAreaText(piece);
    std::unique_lock lock(m_recvMutex);
    // The window's next show takes what is queued; the appends before this
    // one were reported to the scheduler, so one is coming.
    m_recvTaken.wait(lock, [this] { return m_refused || m_recvQueued.length() < kMaxQueuedText; });
    if (m_refused) return;
    m_recvQueued.add(text, piece.how, piece.received);
    if (m_recvQueued.length() < kShowNowText) return;
    lock.unlock();
    m_display.full();
}

void WindowRequests::takeRead(std::string_view bytes, std::chrono::steady_clock::time_point read,
                              std::uint64_t opening) {
    if (!m_readsWanted.load()) return;
    // Bounded with the appends: every read is appended too, as text or as
    // hex text that is longer, so appendRecv() waits for the window before
    // these can pile up.
    std::lock_guard lock(m_recvMutex);
    if (m_refused) return;
    m_recvQueued.addRead(bytes, read, opening);
}

RecvShowPlan WindowRequests::showRecv() {
    RecvShowPlan plan;
    plan.readBy = m_display.changed();
    plan.every = DisplayPace::kInterval;
    return plan;
}

void WindowRequests::showQueued() {
    RecvBatch batch;
    {
        // Taken before the counters are read: a count added after this point
        // is reported after it, and so shown again with the next show.
        std::lock_guard lock(m_recvMutex);
        batch = std::exchange(m_recvQueued, RecvBatch{});
    }
    m_recvTaken.notify_all();
    m_dlg.ShowReceived(batch);
}

SendChecks WindowRequests::readSendChecks() {
    SendChecks checks;
    m_payloadAhead.reset();
    m_calls.run([&] {
        checks = m_dlg.ReadSendChecks();
        {
            // Text read before the send and not yet shown is as good as in
            // the area: the reply to this send belongs on a line of its own.
            std::lock_guard lock(m_recvMutex);
            if (!m_recvQueued.isEmpty()) checks.recvAreaHasText = true;
        }
        m_payloadAhead = m_dlg.TakePayload();
        m_payloadAheadVersion = m_dlg.m_nSendAreaVersion.load();
    });
    return checks;
}

SendPayload WindowRequests::takePayload() {
    // The payload read with the checks stands for one read now if neither
    // the send area nor the hex input flag has changed since: the send then
    // needs one round trip to the window thread less before its first byte.
    //
    // A send takes the send area's text and m_bHexSend of the same mode.
    // That holds because every pair returned here, the one read ahead and the
    // one read again, was read in one request on the window thread, where a
    // switch of hex input (OnBnClickedHexSend: the conversion, then the flag)
    // is never half done. The tests below only decide whether the pair read
    // ahead is still the current one: m_nSendAreaVersion follows every
    // change of the send area's document, conversions included, and the flag
    // is compared too. Read from here while the window thread is within a
    // switch, they show a change (read again) or none (the pair from before
    // the switch): never one half of it with the other half of the old pair.
    //
    // A queued payload read ahead was handed over then and there: it is this
    // message's whatever the send area does meanwhile.
    std::optional<SendPayload> ahead = std::move(m_payloadAhead);
    m_payloadAhead.reset();
    if (ahead && (ahead->queued || (m_dlg.m_nSendAreaVersion.load() == m_payloadAheadVersion &&
                                    m_dlg.m_bHexSend.load() == ahead->hex)))
        return std::move(*ahead);
    SendPayload payload;
    m_calls.run([&] { payload = m_dlg.TakePayload(); });
    return payload;
}

void WindowRequests::setSendButtonEnabled(bool enabled) {
    // Queued without waiting, like the counters: the worker's next request
    // (the payload, the next count) is handled after it in any case, so the
    // button is disabled before the payload is taken, and the first byte
    // goes out one round trip sooner.
    m_calls.post([this, enabled] { m_dlg.SetSendButtonEnabled(enabled); });
}

void WindowRequests::clearSendArea() {
    m_calls.run([this] { m_dlg.ClearSendArea(); });
}

void WindowRequests::recvFileFailed(int error) {
    // The worker goes on at once; the message box waits for the user on the
    // window thread.
    m_calls.post([this, error] { m_dlg.ReportRecvFileError(error); });
}

}  // namespace quillon
