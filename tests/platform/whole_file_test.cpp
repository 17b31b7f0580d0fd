/*
 * Exercises ReplaceFileWhole, which puts a whole byte array into a file. It returns nothing on
 * success, or a failure that names the stage that failed (Open, Write or Commit) and gives a
 * reason. Each test works inside a fresh temporary folder and lists that folder afterwards to show
 * that no extra or half-written file stays behind. WholeFileOptions lets a test ask for
 * permissions and swap in its own write function; that function gets the open file and the bytes
 * and must do the write itself, which is how the tests get faults and checks inside the operation.
 * The last two tests reach the same behaviour through SecretStore, whose SetWriteFunction takes
 * the same kind of hook.
 */
#include "platform/whole_file.h"

#include "platform/registry_ini.h"
#include "platform/secret_store.h"

#include "support/file_faults.h"
#include "support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace {

class WholeFile : public ::testing::Test {
protected:
    // Every test builds its paths inside this folder, so a folder that could not be made stops the
    // test before anything is written.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Hidden files are listed too, so a leftover temporary file is seen even if its name starts
    // with a dot; folders are not listed, which matters where a folder takes the target's name.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    // QTemporaryDir removes itself and its contents when the fixture is destroyed, so each test
    // starts with an empty folder.
    QTemporaryDir dir;
};

TEST_F(WholeFile, ReplacesTheFileWithTheNewContent)
{
    const QString path = dir.filePath("out.txt");
    EXPECT_FALSE(ReplaceFileWhole(path, "first"));
    // Going from five bytes to 100000 checks that the new content replaces the old one whole
    // rather than overwriting its start.
    EXPECT_FALSE(ReplaceFileWhole(path, QByteArray(100000, 'x')));
    EXPECT_EQ(readFileBytes(path), QByteArray(100000, 'x'));
    // An empty array still leaves a file zero bytes long, not a removed one.
    EXPECT_FALSE(ReplaceFileWhole(path, QByteArray()));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readFileBytes(path), QByteArray());
    // Only the target remains after three replaces, so no temporary file is left.
    EXPECT_EQ(entries(), QStringList {"out.txt"});
}

TEST_F(WholeFile, AFailedWriteOfANewFileLeavesNoFile)
{
    // The limits 0 and 3 both fall short of the seven bytes of "content", so in each round the
    // write fails before the content is complete.
    for (const qint64 n : {0, 3}) {
        WritesFailAfter full(n);
        const auto failure = ReplaceFileWhole(dir.filePath("new.txt"), "content", full.options());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->stage, WholeFileFailure::Write);
        EXPECT_FALSE(failure->reason.isEmpty());
        // A new file whose write failed must leave neither the target nor a temporary file; the
        // listing is printed when something remains.
        EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
    }
}

TEST_F(WholeFile, AFolderThatIsMissingFailsToOpen)
{
    // The parent folder does not exist, so the failure is reported at the Open stage, before any
    // write.
    const auto failure = ReplaceFileWhole(dir.filePath("missing/out.txt"), "content");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->stage, WholeFileFailure::Open);
}

TEST_F(WholeFile, PermissionsAreKeptOrSet)
{
    const QString path = dir.filePath("out.txt");
    ASSERT_FALSE(ReplaceFileWhole(path, "first"));
    // Owner read and write plus group read, 0640 in octal.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, readable));
    ASSERT_FALSE(ReplaceFileWhole(path, "second"));
    // The mask 0x7077 keeps Qt's owner, group and other bits and drops the 0x0700 user bits, which
    // depend on who runs the test; with no permissions option the replaced file keeps 0640.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, readable) << "the replaced file's permissions are kept";

    WholeFileOptions ownerOnly;
    // An explicit mode wins over the one the old file had, so 0640 becomes 0600.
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
    // Replacing through the link writes the target, keeps the link a link and adds no third entry.
    EXPECT_EQ(entries(), QStringList({"link.txt", "target.txt"}));
}

// A file meant for its owner only is owner-only from the moment it exists:
// between its creation and the first byte of content nothing changes its
// mode (a later change would leave a moment in which others could open it).
TEST_F(WholeFile, AnOwnerOnlyFileIsOwnerOnlyFromItsCreation)
{
    // The umask belongs to the whole process, so it is set for this test only and the destructor
    // puts it back even when an assertion returns early.
    struct Umask {
        mode_t previous = ::umask(022); // the usual one, which leaves 0644 for a plain new file
        ~Umask() { ::umask(previous); }
    } umask;
    const QString path = dir.filePath("secret");
    // The first case creates the file and asks for 0600; the second runs after it, sets the
    // existing file to 0600 and asks for nothing, so 0600 must then come from the file being
    // replaced.
    const struct {
        const char* label;
        std::function<void()> prepare;
        std::optional<QFileDevice::Permissions> permissions;
    } cases[] = {
        {"new file, owner-only asked for", [] {}, QFileDevice::ReadOwner | QFileDevice::WriteOwner},
        {"an owner-only file replaced",
            [&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        // Non-blocking, so draining the queue inside the write hook returns once the queue is
        // empty instead of waiting for more events.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // A chmod after creation would show as IN_ATTRIB, so watching both kinds of event lets the
        // test see whether the mode changed before the first write.
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE | IN_ATTRIB), 0);
        QStringList events;
        mode_t modeAtWrite = 0;
        WholeFileOptions options;
        options.permissions = c.permissions;
        // The hook acts only on its first call, marked by modeAtWrite still being 0: it records
        // the mode through the open handle and drains the events that came before the first byte.
        options.write = [&](QFileDevice& file, const char* data, qint64 size) {
            if (modeAtWrite == 0) {
                struct stat st { };
                ::fstat(file.handle(), &st);
                modeAtWrite = st.st_mode & 07777;
                // Aligned for inotify_event so the casts below read a properly aligned header.
                alignas(inotify_event) char buffer[4096];
                ssize_t n;
                while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
                    for (char* p = buffer; p < buffer + n;) {
                        const auto* e = reinterpret_cast<const inotify_event*>(p);
                        // Only names beginning "secret." count, which leaves out the target
                        // "secret" itself; each such name is cut to six characters, so whatever
                        // follows the dot stays out of the expected text.
                        if (e->len > 0 && QByteArray(e->name).startsWith("secret."))
                            events << QStringLiteral("%1 %2").arg(
                                e->mask & IN_CREATE ? "create" : "attrib", QString::fromLocal8Bit(e->name).left(6));
                        // Each event is a fixed header followed by len bytes of name, so the next
                        // event starts that far on.
                        p += sizeof(inotify_event) + e->len;
                    }
                }
            }
            // The hook must still do the write and return its result, or the content would never
            // reach the file.
            return file.write(data, size);
        };
        EXPECT_FALSE(ReplaceFileWhole(path, "password", options));
        ::close(watch);
        // A mode of 0600 at the first write, under umask 022, shows the mode was set when the file
        // was made.
        EXPECT_EQ(modeAtWrite, mode_t(0600));
        // Exactly one create event and no attribute change before the first byte.
        EXPECT_EQ(events.join(", "), "create secret") << "the mode changed after the file was made";
        EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(readFileBytes(path), "password");
    }
}

// The rename is the last step: when it fails, the old file (here a folder of
// that name) is untouched and the new content is not left behind.
TEST_F(WholeFile, AFailedRenameLeavesTheOldEntryAndNoTemporaryFile)
{
    // A folder with the target's name makes the final rename fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    const auto failure = ReplaceFileWhole(dir.filePath("taken"), "content");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->stage, WholeFileFailure::Commit);
    EXPECT_FALSE(failure->reason.isEmpty());
    // The listing leaves out folders, so an empty list here means the temporary file was removed
    // too.
    EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
}

// The password store writes its file owner-only from the first byte and
// leaves the settings folder's mode as it was.
TEST_F(WholeFile, ThePasswordStoreIsOwnerOnlyFromCreationAndLeavesTheFolderAlone)
{
    const QString folder = dir.filePath("Halvorn");
    ASSERT_TRUE(QDir().mkpath(folder));
    // This is 0755.
    const auto folderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, folderMode));
    SecretStore store = SecretStore::FromFile(folder + QStringLiteral("/Orvane.secret"));
    QList<mode_t> modes;
    // The hook records the mode of the open file at each write, giving one entry per store write.
    store.SetWriteFunction([&](QFileDevice& file, const char* data, qint64 size) {
        struct stat st { };
        ::fstat(file.handle(), &st);
        modes << (st.st_mode & 07777);
        return file.write(data, size);
    });
    store.Write(QStringLiteral("Passwords"), QStringLiteral("Main"), QStringLiteral("first"));
    // The second write replaces the file the first one created, so both the create path and the
    // replace path are checked.
    store.Write(QStringLiteral("Passwords"), QStringLiteral("Main"), QStringLiteral("second"));
    EXPECT_EQ(modes, (QList<mode_t> {0600, 0600}));
    EXPECT_EQ(store.Read(QStringLiteral("Passwords"), QStringLiteral("Main")), QStringLiteral("second"));
    // The folder keeps 0755, because the store changes only its own file's mode.
    EXPECT_EQ(QFile::permissions(folder) & 0x7077, folderMode);
}

// A password store that cannot be read holds nothing for the program, which
// goes on, and says what is wrong with it.
TEST_F(WholeFile, APasswordStoreThatIsAFolderHoldsNothingAndSaysSo)
{
    const QString path = dir.filePath("Orvane.secret");
    // The store is made before anything exists at the path; the folder made afterwards is still
    // reported, so Problem looks at the path when it is called.
    const SecretStore store = SecretStore::FromFile(path);
    EXPECT_EQ(store.Problem(), QString()) << "no file: nothing wrong";
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(store.Problem(), QStringLiteral("The password file %1 is a folder, not a file.").arg(path));
    // A store whose file is a folder answers as an empty one.
    EXPECT_FALSE(store.Contains(QStringLiteral("Passwords"), QStringLiteral("Main")));
    EXPECT_EQ(store.Read(QStringLiteral("Passwords"), QStringLiteral("Main")), QString());
}

} // namespace
