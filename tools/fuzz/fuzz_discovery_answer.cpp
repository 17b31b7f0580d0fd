// Answers to the meet-server discovery request, and writing them back.
#include "fuzz_support.h"
#include "platform/server_discovery.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString name, address;
    if (!orvane::ParseDiscoveryAnswer(orvane::fuzz::Bytes(data, size), &name, &address))
        return 0;
    // What was read writes back to an answer that reads the same.
    QString name2, address2;
    if (!orvane::ParseDiscoveryAnswer(orvane::DiscoveryAnswer(name, address), &name2, &address2) || name2 != name
        || address2 != address)
        std::abort();
    return 0;
}
