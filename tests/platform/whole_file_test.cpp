#include "platform/whole_file.h"

#include "support/file_faults.h"
#include "support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir;
};

TEST_F(WholeFile, ReplacesTheFileWithTheNewContent)
{
    const QString path = dir.filePath("out.txt");
    EXPECT_FALSE(ReplaceFileWhole(path, "first"));
    EXPECT_FALSE(ReplaceFileWhole(path, QByteArray(100000, 'x')));
    EXPECT_EQ(readFileBytes(path), QByteArray(100000, 'x'));
    EXPECT_FALSE(ReplaceFileWhole(path, QByteArray()));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readFileBytes(path), QByteArray());
    EXPECT_EQ(entries(), QStringList {"out.txt"});
}

TEST_F(WholeFile, AFailedWriteOfANewFileLeavesNoFile)
{
    for (const qint64 n : {0, 3}) {
        WritesFailAfter full(n);
        const auto failure = ReplaceFileWhole(dir.filePath("new.txt"), "content", full.options());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->stage, WholeFileFailure::Write);
        EXPECT_FALSE(failure->reason.isEmpty());
        EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
    }
}

TEST_F(WholeFile, AFolderThatIsMissingFailsToOpen)
{
    const auto failure = ReplaceFileWhole(dir.filePath("missing/out.txt"), "content");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->stage, WholeFileFailure::Open);
}

TEST_F(WholeFile, PermissionsAreKeptOrSet)
{
    const QString path = dir.filePath("out.txt");
    ASSERT_FALSE(ReplaceFileWhole(path, "first"));
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, readable));
    ASSERT_FALSE(ReplaceFileWhole(path, "second"));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, readable) << "the replaced file's permissions are kept";

    WholeFileOptions ownerOnly;
    ownerOnly.permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_FALSE(ReplaceFileWhole(path, "third", ownerOnly));
    EXPECT_EQ(QFile::permissions(path) & 0x7077, *ownerOnly.permissions);
    EXPECT_EQ(readFileBytes(path), "third");
}

TEST_F(WholeFile, ALinkStaysAndItsTargetIsReplaced)
{
    const QString target = dir.filePath("target.txt");
    const QString link = dir.filePath("link.txt");
    ASSERT_FALSE(ReplaceFileWhole(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_FALSE(ReplaceFileWhole(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFileBytes(target), "new");
    EXPECT_EQ(entries(), QStringList({"link.txt", "target.txt"}));
}

// The rename is the last step: when it fails, the old file (here a folder of
// that name) is untouched and the new content is not left behind.
TEST_F(WholeFile, AFailedRenameLeavesTheOldEntryAndNoTemporaryFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    const auto failure = ReplaceFileWhole(dir.filePath("taken"), "content");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->stage, WholeFileFailure::Commit);
    EXPECT_FALSE(failure->reason.isEmpty());
    EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
}

} // namespace
