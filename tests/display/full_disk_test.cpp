// Every file the program replaces (the output text file, the XML file, the
// settings files and the password store) is replaced whole or left as it
// was, and the failure is reported the way that file reports failures: on a
// disk that fills up part-way through the write (an injected writer, and a
// real tmpfs of a few kilobytes where the test may mount one).
#include "composition_fixture.h"
#include "database/server_list.h"
#include "display/whole_image.h"
#include "display/xml_output.h"
#include "platform/errors.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"
#include "support/file_faults.h"
#include "support/temp_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;
using namespace orvane::layout;

namespace {

QList<RegisteredServer> servers(int count)
{
    QList<RegisteredServer> list;
    for (int n = 1; n <= count; ++n)
        list.append({QStringLiteral("Meet server %1").arg(n, 3, 10, QLatin1Char('0')),
            QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("scoring-pc-%1").arg(n), serverlist::LocationLanWan});
    return list;
}

// One kind of file: where it lives under a folder, and how the program
// writes version 1 or 2 of it (through `fault` when one is given). `write`
// returns how the failure was reported ("" when it reported none).
struct FileKind {
    const char* name;
    std::function<QString(const QString& folder)> place; // the file's path
    std::function<QString(int version, const WholeFileWriteFunction& fault)> writeThrough;

    QString write(int version, const WholeFileWriteFunction& fault = {}) const { return writeThrough(version, fault); }
};

QString caughtFileError(const std::function<void()>& write)
{
    try {
        write();
    } catch (const FileError& e) {
        return QStringLiteral("FileError: ") + e.message();
    }
    return {};
}

class FullDiskTest : public CompositionTest {
protected:
    void SetUp() override
    {
        CompositionTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        dc.link.SetDebugFileFolder(dir.path());
    }
    // The settings of the cases that follow live under `folder`; the
    // fixture's own folder is the settings home again when the test ends.
    static void settingsHomeAt(const QString& folder) { qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder)); }

    std::vector<FileKind> kinds()
    {
        return {
            {"text file",
                [this](const QString& folder) {
                    ChooseOutput(dc, OutputType::File);
                    return dc.generator.OutputFileName = folder + QStringLiteral("/board.txt");
                },
                [this](int version, const WholeFileWriteFunction& fault) {
                    put({NowUpSlot(6), 9}, "VERSION " + std::to_string(version));
                    dc.outputFiles.write = fault;
                    return caughtFileError([&] { Timer2Timer(dc); });
                }},
            {"XML file",
                [this](const QString& folder) {
                    ChooseOutput(dc, OutputType::Xml);
                    return dc.generator.OutputFileName = folder + QStringLiteral("/board.xml");
                },
                [this](int version, const WholeFileWriteFunction& fault) {
                    put({NowUpSlot(6), 9}, "VERSION " + std::to_string(version));
                    dc.outputFiles.write = fault;
                    const std::optional<QString> status = Timer2Timer(dc);
                    if (!status)
                        return QStringLiteral("no status");
                    if (*status == QLatin1String(XmlStatusSuccess))
                        return QString();
                    return *status + QStringLiteral(" ") + QString::number(WriteXmlFile(dc));
                }},
            {"settings file",
                [](const QString& folder) {
                    settingsHomeAt(folder);
                    return RegistryIniFile(FamilyKey).FileName();
                },
                [](int version, const WholeFileWriteFunction& fault) {
                    return caughtFileError([&] {
                        RegistryIniFile family(FamilyKey);
                        family.SetWriteFunction(fault);
                        SaveServers(family, servers(version == 1 ? 3 : 100));
                    });
                }},
            {"password store",
                [](const QString& folder) {
                    settingsHomeAt(folder);
                    return SecretStore(RegistryIniFile(ProgramKey)).FileName();
                },
                [](int version, const WholeFileWriteFunction& fault) {
                    return caughtFileError([&] {
                        SecretStore store {RegistryIniFile(ProgramKey)};
                        store.SetWriteFunction(fault);
                        store.Write(QStringLiteral("Options"), QStringLiteral("MySQLPass"),
                                version == 1 ? QStringLiteral("first") : QString(5000, QLatin1Char('2')));
                    });
                }},
        };
    }

    QTemporaryDir dir;
    // Nothing here may reach the user's own settings, whatever a case does.
    ScopedConfigHome ownHome;
};

// The names in the folder of `path` (temporary files included).
QStringList folderEntries(const QString& path)
{
    return QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST_F(FullDiskTest, AWriteThatFailsPartWayLeavesTheOldFileAndIsReported)
{
    const qint64 failAt[] = {0, 1, 4096};
    for (const FileKind& kind : kinds()) {
        for (const qint64 n : failAt) {
            SCOPED_TRACE(std::string(kind.name) + ", disk full after " + std::to_string(n) + " bytes");
            const QString folder = dir.filePath(QStringLiteral("%1-%2").arg(kind.name).arg(n));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = kind.place(folder);
            ASSERT_EQ(kind.write(1), QString());
            const QByteArray before = readFileBytes(path);
            ASSERT_FALSE(before.isEmpty());
            const QStringList entries = folderEntries(path);

            QString report;
            qint64 attempted = 0;
            {
                WritesFailAfter full(n);
                report = kind.write(2, full.function());
                attempted = full.attempted();
            }
            EXPECT_GT(attempted, n) << "the new version is larger than what fits";
            EXPECT_FALSE(report.isEmpty()) << "the failure is reported";
            const QByteArray after = readFileBytes(path);
            EXPECT_TRUE(after == before) << "the old file stays whole: " << after.size() << " bytes instead of "
                                         << before.size();
            EXPECT_EQ(folderEntries(path), entries) << "no temporary file is left behind";

            // With room again, the same write replaces the file.
            EXPECT_EQ(kind.write(2), QString());
            EXPECT_FALSE(readFileBytes(path) == before);
        }
    }
}

TEST_F(FullDiskTest, ReportsAreTheOnesEachFileUses)
{
    const std::vector<FileKind> all = kinds();
    const QString expected[] = {
        QStringLiteral("FileError: Cannot write file"),
        QStringLiteral("FAILED 2"),
        QStringLiteral("FileError: Cannot write the settings file"),
        QStringLiteral("FileError: Cannot write the settings file"),
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        const QString folder = dir.filePath(QString::number(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        all[i].place(folder);
        ASSERT_EQ(all[i].write(1), QString());
        WritesFailAfter full(10);
        EXPECT_TRUE(all[i].write(2, full.function()).startsWith(expected[i]))
            << all[i].write(2, full.function()).toStdString();
    }
}

TEST_F(FullDiskTest, ARealFullFilesystemLeavesTheOldFileAndIsReported)
{
    // A free page lets a write begin, so that it stops part-way (as the
    // 4,096-byte files did); none lets the new file stay empty.
    const int freePages[] = {0, 1};
    for (const FileKind& kind : kinds()) {
        for (const int pages : freePages) {
            SCOPED_TRACE(std::string(kind.name) + ", free pages " + std::to_string(pages));
            SmallFilesystem disk(64 * 1024);
            if (!disk.mounted())
                GTEST_SKIP() << disk.reason().toStdString();
            const QString path = kind.place(disk.path());
            ASSERT_EQ(kind.write(1), QString());
            const QByteArray before = readFileBytes(path);
            ASSERT_FALSE(before.isEmpty());
            const QStringList entries = folderEntries(path);
            ASSERT_TRUE(disk.fill(pages));

            EXPECT_FALSE(kind.write(2).isEmpty()) << "the failure is reported";
            const QByteArray after = readFileBytes(path);
            EXPECT_TRUE(after == before) << "the old file stays whole: " << after.size() << " bytes instead of "
                                         << before.size();
            QStringList left = folderEntries(path);
            left.removeIf([](const QString& name) { return name.startsWith(QLatin1String("filler")); });
            EXPECT_EQ(left, entries) << "no temporary file is left behind";
            settingsHomeAt(ownHome.path());
        }
    }
}

} // namespace
