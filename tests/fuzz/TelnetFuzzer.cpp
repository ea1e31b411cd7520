// What a network port's server sends, as the Telnet parser and the COM-PORT
// word reader take it: any bytes, split anywhere. The server is outside
// input; nothing it sends may crash the reader or make it grow without bound.
#include "ComPortControl.h"
#include "FuzzCheck.h"
#include "TelnetCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    if (size < 1)
        return 0;
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = data[0] % (raw.size() + 1);

    // One read, or two split at `cut`, decode alike: the state carries over.
    telnet::TelnetParser whole;
    std::string wholeData;
    std::vector<telnet::TelnetEvent> wholeEvents;
    whole.feed(raw, wholeData, wholeEvents);

    telnet::TelnetParser split;
    std::string splitData;
    std::vector<telnet::TelnetEvent> splitEvents;
    split.feed(raw.substr(0, cut), splitData, splitEvents);
    split.feed(raw.substr(cut), splitData, splitEvents);
    FUZZ_CHECK(splitData == wholeData);
    FUZZ_CHECK(splitEvents == wholeEvents);

    // Decoding only removes: data never outgrows what came.
    FUZZ_CHECK(wholeData.size() <= raw.size());
    for (const telnet::TelnetEvent& e : wholeEvents) {
        FUZZ_CHECK(e.payload.size() <= telnet::TelnetParser::kMaxSubnegotiation);
        if (e.kind == telnet::TelnetEvent::Kind::Subnegotiation && e.option == telnet::kOptionComPort)
            (void)rfc2217::readServerWord(e.payload);
    }

    // The same bytes as data: escaped and parsed, they come back as they
    // were, with no event.
    std::string escaped;
    telnet::appendEscaped(escaped, raw);
    telnet::TelnetParser back;
    std::string backData;
    std::vector<telnet::TelnetEvent> backEvents;
    back.feed(escaped, backData, backEvents);
    FUZZ_CHECK(backData == raw);
    FUZZ_CHECK(backEvents.empty());

    // A COM-PORT word carrying the bytes as its value survives the frame.
    const std::string frame = rfc2217::commandFrame(rfc2217::kSetBaudRate + rfc2217::kServerOffset, raw);
    telnet::TelnetParser framed;
    std::string framedData;
    std::vector<telnet::TelnetEvent> framedEvents;
    framed.feed(frame, framedData, framedEvents);
    FUZZ_CHECK(framedData.empty());
    if (raw.size() + 1 <= telnet::TelnetParser::kMaxSubnegotiation) {
        FUZZ_CHECK(framedEvents.size() == 1);
        FUZZ_CHECK(framedEvents[0].payload.size() == raw.size() + 1);
        FUZZ_CHECK(std::string_view(framedEvents[0].payload).substr(1) == raw);
    }
    return 0;
}
