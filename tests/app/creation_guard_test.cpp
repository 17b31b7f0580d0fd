// The program's own window (its link over the connection procedure, as the
// program entry makes it) on settings files that cannot be read: creation
// shows "Application Error" and ends the program; nothing escapes.
#include "app/ov_main.h"
#include "display/generator_state.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"
#include "platform/ui/message_box.h"
#include "support/temp_env.h"
#include "test_window_options.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

TEST(CreationGuard, AnUnreadableSettingsFileShowsApplicationErrorAndEnds)
{
    struct Case {
        const char* label;
        std::function<QString()> unreadable; // the file made unreadable
    };
    const Case cases[] = {
        {"program settings", [] { return RegistryIniFile(ProgramKey).FileName(); }},
        {"family settings", [] { return RegistryIniFile(FamilyKey).FileName(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedConfigHome home;
        IniFile(FamilyKey).WriteString({}, QStringLiteral("TallyraServerName"), QStringLiteral("Main"));
        const QString path = c.unreadable();
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path)); // a folder of that name cannot be read as a file

        QStringList messages;
        const MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
            messages << r.caption + QStringLiteral(": ") + r.text;
            return QMessageBox::Ok;
        });
        int installs = 0;
        MainWindowOptions options = ProgramWindowOptions([&](auto) { ++installs; });
        UseTestFeeds(options);
        int terminations = 0;
        options.requestTermination = [&] { ++terminations; };
        {
            std::unique_ptr<TfrmOVMain> window;
            ASSERT_NO_THROW(window = std::make_unique<TfrmOVMain>(std::move(options)));
            ASSERT_NO_THROW(window->FormCreate());
            EXPECT_TRUE(window->Closing());
        }
        SetMessageBoxHook(previous);
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Application Error: Cannot read the settings file ")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
        EXPECT_EQ(terminations, 1);
    }
}

} // namespace
