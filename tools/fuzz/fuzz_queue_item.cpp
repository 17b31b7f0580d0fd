// Result-screen queue items: the field reader and both item loaders, and
// writing back what they read.
#include "fuzz_support.h"
#include "platform/errors.h"
#include "results/queue_item.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Items are stored as text in the local queue table; any byte sequence
    // can come back from it.
    const QString item = QString::fromUtf8(orvane::fuzz::Bytes(data, size));
    for (int n = 0; n <= 28; ++n)
        (void)orvane::GetItemField(item, n);
    try {
        const orvane::EventItem e = orvane::ParseEventItem(item);
        (void)orvane::ComposeEventItem(e);
    } catch (const orvane::AppError&) {
        // a field that must be an integer is not: the loader reports it
    }
    try {
        const orvane::TeamItem t = orvane::ParseTeamItem(item);
        (void)orvane::ComposeTeamItem(t);
    } catch (const orvane::AppError&) {
    }
    return 0;
}
