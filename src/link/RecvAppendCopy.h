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
#include "LinkState.h"
#include "RecvFile.h"
#include "WorkerWindow.h"

#include <mutex>
#include <string_view>

namespace quillon {

inline void appendRecvAndCopy(LinkState& link, WorkerWindow& window, RecvFile& file, std::string_view bytes,
                              RecvAppend how) {
    std::lock_guard order(link.m_recvOrder);
    const int error = file.write(bytes);
    window.appendRecv(bytes, how);
    if (error) window.recvFileFailed(error);
}

}  // namespace quillon
