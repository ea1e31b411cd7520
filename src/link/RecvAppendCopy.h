#pragma once
// An append to the receive area and its copy to the receive file, as both
// workers make them.
//
// The two are made under LinkState::m_recvOrder, so that the receive worker's
// reads and the send worker's line break reach the area and the file in the
// same order. The receive file is open exactly while check box 1059 is ticked
// and takes nothing while closed: it gets exactly what the area gets.
//
// The copy comes first: once a text is queued for the area, the window thread
// may show it at any moment, and the user may then clear 1059 before a copy
// made afterwards would reach the file. Copied first, whatever the user has
// seen when the file is closed is in it.
//
// The time stamps go in here (RecvStamps.h), where both workers' appends pass
// in their order: the file gets them with the text, and each line's stamp is
// the time of the read its first byte came with (`read`; none for the send
// worker's line break). `piece.text` is what is appended without them.
#include "LinkState.h"
#include "RecvFile.h"
#include "RecvStamps.h"
#include "WorkerWindow.h"

#include <mutex>
#include <string>
#include <string_view>

namespace quillon {

namespace detail {

// Under LinkState::m_recvOrder.
inline void appendLocked(LinkState& link, WorkerWindow& window, RecvFile& file, RecvPiece piece,
                         const RecvReadTime* read) {
    std::string stamped;
    piece.text = stampRecvText(link.m_recvLine, piece.text, piece.how, read, link.m_bRecvStamps.load(), stamped);
    const int error = file.write(piece.text);
    window.appendRecv(piece);
    if (error) window.recvFileFailed(error);
}

}  // namespace detail

inline void appendRecvAndCopy(LinkState& link, WorkerWindow& window, RecvFile& file, RecvPiece piece,
                              const RecvReadTime* read) {
    std::lock_guard order(link.m_recvOrder);
    if (link.m_bRecvAreaEmptied.exchange(false)) link.m_recvLine = RecvLineState{};
    detail::appendLocked(link, window, file, piece, read);
}

// A line of its own (ConversationLines.h: `line` ends with its line break),
// its stamp the time `when`: a line the area is in the middle of is ended
// first, so the line starts at the start of one, and what comes after it
// starts a new one.
inline void appendLineAndCopy(LinkState& link, WorkerWindow& window, RecvFile& file, std::string_view line,
                              TextEncoding encoding, std::size_t received, const RecvReadTime& when) {
    std::lock_guard order(link.m_recvOrder);
    if (link.m_bRecvAreaEmptied.exchange(false)) link.m_recvLine = RecvLineState{};
    std::string text;
    if (!link.m_recvLine.lineStart) {
        text.reserve(line.size() + 2);
        text = "\r\n";
        text += line;
        line = text;
    }
    detail::appendLocked(link, window, file, {line, RecvAppend::Line, encoding, received}, &when);
}

}  // namespace quillon
