// Feed 1's datagrams (XML) under every name format.
#include "display/now_up_messages.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray datagram = orvane::fuzz::Bytes(data, size);
    for (const std::int32_t nameFormat : {0, 1, 2, 3, 4}) {
        const orvane::NowUpDecision d = orvane::DecodeNowUpXml(datagram, nameFormat);
        if (d.kind != orvane::NowUpDecision::Send && !d.command.blanks())
            std::abort(); // only a sent decision carries texts
    }
    return 0;
}
