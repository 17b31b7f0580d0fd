#pragma once
// The main window over a scratch meet database: a link that records what the
// window asks of it, message boxes answered by the test, the now-up
// listeners on free ports of 127.0.0.1, and a settings folder of its own.
#include "app/ov_main.h"
#include "display/device_link.h"
#include "display/generator_state.h"
#include "platform/registry_ini.h"
#include "platform/ui/message_box.h"
#include "support/sample_meet.h"
#include "support/temp_env.h"
#include "test_window_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orvane::test {

class RecordingLink : public MeetServerLink {
public:
    struct Script {
        bool selectServerResult = true;
        bool giveUp = false; // ConnectToServer ends with Abort
        std::function<void()> onConnect; // may throw
        QSqlDatabase db;
        QStringList calls;
        QList<QTimer*> timers;
    };
    explicit RecordingLink(Script& script)
        : s(script)
    {
    }
    void InstallAppException(const QList<QTimer*>& timers) override
    {
        s.calls << QStringLiteral("InstallAppException");
        s.timers = timers;
    }
    QString ServerName() const override { return name; }
    void SetServerName(const QString& n) override { name = n; }
    bool SelectServer() override
    {
        s.calls << QStringLiteral("SelectServer");
        if (s.selectServerResult)
            name = QStringLiteral("Chosen");
        return s.selectServerResult;
    }
    void ConnectToServer(bool& Abort) override
    {
        s.calls << QStringLiteral("ConnectToServer(%1)").arg(Abort);
        if (Abort)
            return;
        if (s.onConnect)
            s.onConnect();
        Abort = s.giveUp;
    }
    void UpdateCaption() override { s.calls << QStringLiteral("UpdateCaption"); }
    QSqlDatabase MeetDatabase() override { return s.db; }

    Script& s;
    QString name;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            messages << r.caption + QStringLiteral(": ") + r.text;
            return QMessageBox::Ok;
        });
        IniFile(FamilyKey).WriteString({}, QStringLiteral("TallyraServerName"), QStringLiteral("Main"));
    }

    void TearDown() override
    {
        window.reset();
        script.db = QSqlDatabase();
        meet.reset();
        SetMessageBoxHook(previousHook);
    }

    void writeOption(const char* name, const char* value)
    {
        IniFile(ProgramKey)
            .WriteString(QStringLiteral("Options"), QString::fromLatin1(name), QString::fromLatin1(value));
    }

    // Creates the window as the program does; `show` also runs its show handler.
    void start(bool show = true, std::optional<int> lastMeet = 2)
    {
        meet = std::make_unique<SampleMeetDatabase>(lastMeet);
        script.db = meet->db;
        MainWindowOptions options;
        options.makeLink = [this](QWidget*) { return std::make_unique<RecordingLink>(script); };
        UseTestFeeds(options);
        options.requestTermination = [this] { ++terminations; };
        options.pressClock = [this] { return pressTime += pressStepMs; };
        if (adjustOptions)
            adjustOptions(options);
        window = std::make_unique<TfrmOVMain>(std::move(options));
        window->FormCreate();
        if (show)
            window->show();
    }

    template<typename W = QWidget> W* control(const QString& name)
    {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    template<typename W = QWidget> W* control(const char* name) { return control<W>(QString::fromLatin1(name)); }

    // Chooses the item whose text starts with `text`, as the operator does.
    void choose(const char* box, const QString& text)
    {
        auto* combo = control<QComboBox>(box);
        const int index = text.isEmpty() ? 0 : combo->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << box << " " << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Chooses File Output to `path` through Select File.
    void chooseFile(const QString& path)
    {
        control<QRadioButton>("rdoFile")->click();
        window->runSaveDialog = [path](const TfrmOVMain::SaveFileRequest&) { return std::optional<QString>(path); };
        control<QPushButton>("btnSelectFile")->click();
    }

    // Rows of one side that are not hidden.
    QStringList rowsShown(int side)
    {
        QStringList shown;
        for (int event = 1; event <= 6; ++event) {
            auto* label = control<QLabel>(QStringLiteral("lblEvent%1%2").arg(event).arg(side));
            if (!label->isHidden())
                shown << label->text();
        }
        return shown;
    }

    QStringList rotationButtons()
    {
        QStringList list;
        for (auto* b : control("rgrpRotation")->findChildren<QRadioButton*>())
            list << (b->isChecked() ? QStringLiteral("[%1]").arg(b->text()) : b->text());
        return list;
    }

    // Each press of "Start" or "Stop" comes pressStepMs after the one before.
    std::int64_t pressTime = 0;
    std::int64_t pressStepMs = 1000;
    // Changes the window's options before it is made (none: as above).
    std::function<void(MainWindowOptions&)> adjustOptions;

    ScopedConfigHome home;
    MessageBoxHook previousHook;
    QStringList messages;
    RecordingLink::Script script;
    std::unique_ptr<SampleMeetDatabase> meet;
    std::unique_ptr<TfrmOVMain> window;
    int terminations = 0;
};

} // namespace orvane::test
