#include "QuickSend.h"

#include "AreaText.h"
#include "HexText.h"
#include "SendAreaLimit.h"

namespace quillon {

std::vector<QuickSendRow> emptyQuickSendRows() {
    return std::vector<QuickSendRow>(kQuickSendRows);
}

RowPayload rowPayload(const QuickSendRow& row, TextEncoding encoding) {
    RowPayload payload;
    if (row.hex) {
        // Anything outside ASCII is no hex digit either: its UTF-8 bytes are
        // refused like any other foreign character.
        if (!readHexBytes(row.content.toStdString(), payload.bytes)) {
            payload.refusal = RowPayload::Refusal::InvalidHex;
            return payload;
        }
    } else {
        payload.uncarried = uncarriedCharacter(row.content, encoding);
        if (!payload.uncarried.isEmpty()) {
            payload.refusal = RowPayload::Refusal::Uncarried;
            return payload;
        }
        payload.bytes = areaTextToSendBytes(row.content, encoding);
    }
    if (payload.bytes.empty()) payload.refusal = RowPayload::Refusal::Empty;
    else if (payload.bytes.size() > kSendAreaBytes) payload.refusal = RowPayload::Refusal::TooLong;
    if (payload.refusal != RowPayload::Refusal::None) payload.bytes.clear();
    return payload;
}

}  // namespace quillon
