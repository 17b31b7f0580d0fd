/*
 * Checks reading a user and password for a named group from a MySQL option file. Settings under
 * [client] apply to every group, and a group's own lines win over them. Group names match without
 * regard to case, and a later line wins over an earlier one. The escape \s in the file reads as a
 * space, so 's3cr\set' yields "s3cr et".
 */
#include "platform/mysql_option_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvane;

TEST(MySqlOptionFile, ReadsTheAccountOfTheGroup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my.cnf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# comment\n"
                "[mysqld]\nuser=server\npassword=nope\n"
                "[client]\nhost=127.0.0.1\nuser = meet \npassword=\"p a\\\\ss#1\"\n"
                "[CLIENT]\n; again, later wins\npassword='s3cr\\set'\n"
                "[other]\nuser=x\n");
    }
    struct Case {
        const char* group;
        QString user;
        QString password;
    };
    // [other] sets only a user, so its password comes from [client] and [CLIENT]; a group with no
    // lines of its own gets the [client] account whole.
    const Case cases[] = {
        {"client", QStringLiteral("meet"), QStringLiteral("s3cr et")},
        // A group of its own adds to [client] and wins over it.
        {"mysqld", QStringLiteral("server"), QStringLiteral("nope")},
        {"other", QStringLiteral("x"), QStringLiteral("s3cr et")},
        {"absent", QStringLiteral("meet"), QStringLiteral("s3cr et")},
    };
    for (const Case& c : cases) {
        const MySqlAccount a = ReadMySqlOptionFile(path, QString::fromLatin1(c.group));
        EXPECT_EQ(a.user, c.user) << c.group;
        EXPECT_EQ(a.password, c.password) << c.group;
    }
    // A missing file yields a null user rather than an error.
    EXPECT_TRUE(ReadMySqlOptionFile(dir.filePath(QStringLiteral("missing")), QStringLiteral("client")).user.isNull());
}
