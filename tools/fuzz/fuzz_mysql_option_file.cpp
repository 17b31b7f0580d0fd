// MySQL option files (~/.my.cnf, --defaults-file).
#include "fuzz_support.h"
#include "platform/errors.h"
#include "platform/mysql_option_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = orvane::fuzz::InputFile(QStringLiteral("my.cnf"), data, size);
    try {
        (void)orvane::ReadClientOptions(path, {QStringLiteral("meetdb"), QStringLiteral("orvane")});
    } catch (const orvane::AppError&) {
        // a line that is not an option: refused with a message
    }
    try {
        (void)orvane::ReadMySqlOptionFile(path, QStringLiteral("client"));
    } catch (const orvane::AppError&) {
    }
    return 0;
}
