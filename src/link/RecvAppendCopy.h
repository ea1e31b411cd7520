#pragma once
// An append to the receive area and its copy to the receive file, as both
// workers make them.
//
// The two are made under LinkState::m_recvOrder, so that the receive worker's
// reads and the send worker's line break reach the area and the file in the
// same order. The receive file is open exactly while check box 1059 is ticked
// and takes nothing while closed: it gets exactly what the area gets.
#include "LinkState.h"
#include "RecvFile.h"
#include "WorkerWindow.h"

#include <mutex>
#include <string_view>

namespace quillon {

inline void appendRecvAndCopy(LinkState& link, WorkerWindow& window, RecvFile& file, std::string_view bytes,
                              RecvAppend how) {
    std::lock_guard order(link.m_recvOrder);
    window.appendRecv(bytes, how);
    if (const int error = file.write(bytes)) window.recvFileFailed(error);
}

}  // namespace quillon
