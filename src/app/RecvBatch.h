#pragma once
// Appends to the receive area queued by the workers and shown together, by
// one append, when the display scheduler has the window show them.
//
// Each queued append keeps its own rule: received text empties an area that
// holds more than a limit first, hex text and the send worker's line break
// never do. Applied one by one, the area would be emptied before the last
// text append that found it over the limit, and what the area shows after the
// batch is everything appended from there on. shownAfter() works that out
// from the lengths alone, so the window makes one append, whatever the number
// of reads behind it.
//
// Not synchronised: WindowRequests guards it.
#include "WorkerWindow.h"

#include <QString>
#include <QStringView>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class RecvBatch {
public:
    // `received`: the bytes read from the port that `text` shows.
    void add(const QString& text, RecvAppend how, std::size_t received = 0);
    bool isEmpty() const { return m_text.isEmpty(); }
    // UTF-16 units queued.
    qsizetype length() const { return m_text.size(); }

    struct Shown {
        bool emptyFirst = false;  // empty the area, then append `text`
        QString text;
    };
    // What to do to an area of `areaLength` characters so that it ends as
    // the appends one by one would leave it, with text appends emptying an
    // area that holds more than `textLimit` characters first.
    Shown shownAfter(qsizetype areaLength, qsizetype textLimit) const;

    // Calls f(QStringView text, RecvAppend how, std::size_t received) for
    // each append, in order.
    template <class F>
    void forEachAppend(F&& f) const {
        qsizetype start = 0;
        for (const Piece& piece : m_pieces) {
            f(QStringView(m_text).sliced(start, piece.end - start), piece.how, piece.received);
            start = piece.end;
        }
    }

    // The bytes of a read as they came from the port (WorkerWindow::takeRead()),
    // queued beside the appends for what reads text lines of them.
    void addRead(std::string_view bytes, std::chrono::steady_clock::time_point read, std::uint64_t opening);
    // Calls f(std::string_view bytes, time_point read, std::uint64_t opening)
    // for each read, in order.
    template <class F>
    void forEachRead(F&& f) const {
        std::size_t start = 0;
        for (const Read& r : m_reads) {
            f(std::string_view(m_readBytes).substr(start, r.end - start), r.read, r.opening);
            start = r.end;
        }
    }
    // Bytes of the reads queued.
    std::size_t readBytes() const { return m_readBytes.size(); }

private:
    struct Read {
        std::size_t end;  // in m_readBytes
        std::chrono::steady_clock::time_point read;
        std::uint64_t opening;
    };
    std::string m_readBytes;
    std::vector<Read> m_reads;

    struct Piece {
        RecvAppend how;
        qsizetype end;  // in m_text
        std::size_t received;
    };
    QString m_text;
    std::vector<Piece> m_pieces;
};

}  // namespace quillon
