/*
 * Checks that the Windows-1252 conversions undo each other for bytes 1 to 255, and that sample
 * characters map to their single bytes.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(Codepage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(ToWin1252(FromWin1252(all)), all);
}

TEST(Codepage, WindowsCharactersMapToTheirBytes)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("Zo\u00EB"), QByteArray("Zo\xEB")},
        {QStringLiteral("\u20AC5"), QByteArray("\x80" "5")},
        {QStringLiteral("\u2019s"), QByteArray("\x92s")},
        {QStringLiteral("\u0160ime"), QByteArray("\x8Aime")},
        {QStringLiteral("\u4E2D"), QByteArray("?")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWin1252(c.text), c.bytes) << c.text.toStdString();
        // A character with no Windows-1252 byte becomes '?', which cannot convert back to it, so
        // only the other cases are checked in reverse.
        if (c.bytes != "?") {
            EXPECT_EQ(FromWin1252(c.bytes), c.text);
        }
    }
}
