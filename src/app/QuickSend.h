#pragma once
// The quick-send list: rows of a name, a content and a hex tick, each sent
// with its own button through the send path, as if its content stood in the
// send area in its mode. What a row sends is decided here, whole or not at
// all: a hex row that does not read as bytes sends nothing, never part of
// what it says.
#include "Resource.h"
#include "TextEncoding.h"

#include <QString>

#include <string>
#include <vector>

namespace quillon {

inline constexpr int kQuickSendRows = kQuickSendRowCount;

struct QuickSendRow {
    QString name;
    // As typed. A text row stands for bytes by the send area's rule
    // (AreaText.h); a hex row is hex typed by hand (readHexBytes).
    QString content;
    bool hex = false;

    friend bool operator==(const QuickSendRow&, const QuickSendRow&) = default;
};

// kQuickSendRows empty rows.
std::vector<QuickSendRow> emptyQuickSendRows();

struct RowPayload {
    enum class Refusal {
        None,
        Empty,       // no byte to send
        InvalidHex,  // a hex row with a character that is no hex digit or blank, or a digit without its pair
        TooLong,     // more bytes than the send area holds (kSendAreaBytes)
        Uncarried,   // a text row with a character the encoding cannot carry (`uncarried`),
                     // which would go out as "?" (a row kept while another encoding was chosen)
    };
    Refusal refusal = Refusal::None;
    QString uncarried;
    // The message's bytes, exactly as they go out, when not refused.
    std::string bytes;
};

// A text row goes out in `encoding`, the send area's choice, as the send
// area's own text does.
RowPayload rowPayload(const QuickSendRow& row, TextEncoding encoding);

}  // namespace quillon
