/*
 * Checks that ReadClientOptions takes settings from the client group and from the groups the
 * caller names, and that a missing file or malformed text raises an error. It also checks that
 * OpenClientConnection's failure message gives the reason without the password. Each case writes
 * its text to the same my.cnf in one temporary directory, overwriting the case before it. Each
 * case then compares all six ClientOptions fields against the expected values.
 */
#include "database/option_file.h"
#include "platform/errors.h"
#include "support/temp_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Truncates and rewrites my.cnf so no text from an earlier case remains, then returns its path. A
// failed open is recorded as a test failure, but the path is still returned. The QFile closes when
// it leaves scope at return, so the caller reads the complete text.
QString writeFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath("my.cnf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

} // namespace

TEST(OptionFile, ReadsTheClientGroupAndItsOwnGroup)
{
    // Expected values follow ClientOptions' member order: host, port, user, password, socket,
    // database. A port of 0 or an empty {} marks an option that none of the read groups set.
    struct Case {
        const char* what;
        QByteArray text;
        ClientOptions expected;
    };
    // In the fourth case [meetdb] comes before [client], yet its user tool and database Meet2
    // still beat app and Meet1, so file order does not decide. The second case shows that values
    // from [mysqld] and [other] are ignored, that surrounding spaces are trimmed, and that an
    // unquoted # ends the value.
    const Case cases[] = {
        {"plain", "[client]\nhost=127.0.0.1\nport=3307\nuser=app\npassword=s3cret\n",
            {"127.0.0.1", 3307, "app", "s3cret", {}, {}}},
        {"spaces, comments and other groups",
            "# comment\n; another\n[mysqld]\nuser=server\n[client]\n  host = db.local  \nuser=app # trailing\n"
            "[other]\npassword=nope\n",
            {"db.local", 0, "app", {}, {}, {}}},
        {"quoted values keep their hash and spaces", "[client]\npassword=\"a #b\\\"c \"\nuser='x y'\n",
            {{}, 0, "x y", "a #b\"c ", {}, {}}},
        {"own group wins over client", "[meetdb]\ndatabase=Meet2\nuser=tool\n[client]\nuser=app\ndatabase=Meet1\n",
            {{}, 0, "tool", {}, {}, "Meet2"}},
        {"dashes and underscores, any case", "[CLIENT]\nSocket=/tmp/s.sock\nDATABASE=Tallyra\n",
            {{}, 0, {}, {}, "/tmp/s.sock", "Tallyra"}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // {"meetdb"} is the extra group read alongside client. The fifth case ([CLIENT], Socket,
        // DATABASE) shows that group and key names match without regard to case.
        const ClientOptions o = ReadClientOptions(writeFile(dir, c.text), {"meetdb"});
        EXPECT_EQ(o.host, c.expected.host);
        EXPECT_EQ(o.port, c.expected.port);
        EXPECT_EQ(o.user, c.expected.user);
        EXPECT_EQ(o.password, c.expected.password);
        EXPECT_EQ(o.socket, c.expected.socket);
        EXPECT_EQ(o.database, c.expected.database);
    }
}

TEST(OptionFile, RefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    // A missing file raises FileError. The malformed texts below raise AppError: an unclosed group
    // header, an include directive, and an unterminated quoted value.
    EXPECT_THROW(ReadClientOptions(dir.filePath("missing.cnf")), FileError);
    for (const QByteArray& bad : {QByteArray("[client\nuser=a\n"), QByteArray("!include /etc/other.cnf\n"),
             QByteArray("[client]\npassword=\"open\n")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(ReadClientOptions(writeFile(dir, bad)), AppError);
    }
}

TEST(OptionFile, AFailedConnectionNamesTheReasonButNotThePassword)
{
    // Nothing is expected to answer on port 1, so reaching the FAIL line means the connect
    // unexpectedly succeeded. The password is distinctive, so a plain substring search can show it
    // is absent from the message.
    ClientOptions o {"127.0.0.1", 1, "nobody", "TopSecretPassword", {}, {}};
    try {
        OpenClientConnection(o, "option_file_test");
        FAIL() << "connected to port 1";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("cannot connect to the server")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("TopSecretPassword"));
        EXPECT_EQ(e.nativeCode(), "2002");
    }
    // Drops the named connection from Qt's connection registry so it does not outlive this test.
    QSqlDatabase::removeDatabase("option_file_test");
}
