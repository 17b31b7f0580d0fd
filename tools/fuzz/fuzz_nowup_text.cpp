// Feed 2's datagrams (comma text): the splitting and the decision.
#include "display/now_up_messages.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray datagram = orvane::fuzz::Bytes(data, size);
    const QList<QByteArray> items = orvane::SplitCommaText(datagram);
    for (const QByteArray& item : items) {
        if (item.size() > datagram.size())
            std::abort(); // an item is never longer than the line
    }
    const orvane::NowUpDecision d = orvane::DecodeNowUpText(datagram);
    if (d.kind == orvane::NowUpDecision::Send) {
        if (d.command.event <= 0 || !d.command.team.isEmpty())
            std::abort(); // a positive event; feed 2 carries no team
    }
    const QByteArray trimmed = orvane::TrimControlAndBlank(datagram);
    if (!trimmed.isEmpty()
        && (static_cast<unsigned char>(trimmed.front()) <= 32 || static_cast<unsigned char>(trimmed.back()) <= 32))
        std::abort();
    return 0;
}
