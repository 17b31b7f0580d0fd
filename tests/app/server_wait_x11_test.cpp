// A program restarted after a lost connection waits for the server in a box
// on a real X server, where keys reach windows as a person's do. No key ends
// the wait, neither with the pointer over the box nor once the box has the
// keyboard: the program goes on trying and connects when the server is back.
// A click on "Stop Waiting", or the box's close box, ends the wait.
#include "app/ov_main.h"
#include "app/server_connection_link.h"
#include "database/meet_schema.h"
#include "display/generator_settings.h"
#include "platform/registry_ini.h"
#include "platform/ui/message_box.h"
#include "support/sample_meet.h"
#include "support/stalling_proxy.h"
#include "support/temp_env.h"
#include "support/testdb.h"
#include "support/window_manager.h"
#include "support/x11_input.h"
#include "test_window_options.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr int Patience = 30000; // milliseconds; a busy machine may be slow

// The operator's answers without a person: every question is answered No.
class AnsweringUi : public ServerConnectionUi {
public:
    int ShowTaskDialog(const TaskDialogContent& content) override
    {
        questions << content.instruction;
        return TaskDialogResultNo;
    }
    bool RunManageServers(RegistryIniFile&, QString*) override { return false; }
    void SetCaption(const QString& caption) override { captions << caption; }
    void ShowException(const QString& message) override { errors << message; }
    void ShowErrorMessage(const QString& caption, const QString& text) override { errors << caption + ": " + text; }
    void RestartProgram(const QStringList&) override { ++restarts; }

    QStringList questions;
    QStringList captions;
    QStringList errors;
    int restarts = 0;
};

// The keys the program has been handed (let go of), whichever object got them.
class KeysSeen : public QObject {
public:
    KeysSeen() { qApp->installEventFilter(this); }
    ~KeysSeen() override { qApp->removeEventFilter(this); }
    QSet<int> released;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease)
            released.insert(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

QMessageBox* WaitBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("waitForServer") && w->isVisible())
            return qobject_cast<QMessageBox*>(w);
    return nullptr;
}

// Steps run one after another from the event loop, each until it says it
// is done: the program waits in an event loop of its own inside its start,
// and the test must not hold that loop. A step still not done after the
// test's patience gives up the rest, and `giveUp` lets the program go on.
class Steps : public QObject {
public:
    using Step = std::function<bool()>;
    explicit Steps(QList<Step> steps, std::function<void()> giveUp)
        : steps_(std::move(steps))
    {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this, giveUp = std::move(giveUp)] {
            while (next_ < steps_.size() && steps_[next_]()) {
                ++next_;
                stepStarted_.start();
            }
            if (next_ < steps_.size() && stepStarted_.hasExpired(Patience)) {
                gaveUp_ = true;
                giveUp();
            }
            if (next_ == steps_.size() || gaveUp_)
                timer_.stop();
        });
        stepStarted_.start();
        timer_.start();
    }
    bool Done() const { return next_ == steps_.size(); }
    qsizetype At() const { return next_; }

private:
    QList<Step> steps_;
    qsizetype next_ = 0;
    bool gaveUp_ = false;
    QElapsedTimer stepStarted_;
    QTimer timer_;
};

class ServerWaitX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server (run through tests/support/x11-run.sh)";
        if (!x11::HasTestExtension())
            GTEST_SKIP() << "the X server offers no XTEST extension";
        ORVANE_REQUIRE_TESTDB();
        OpenSampleTallyra(admin, QStringLiteral("server_wait_admin"));
        if (HasFatalFailure())
            return;
        // "Main" is reached through a relay that is down at first, and comes
        // back on the same port.
        proxyPort = StallingProxy(testDb().port).port();
        ASSERT_NE(proxyPort, 0);
        RegistryIniFile family(FamilyKey);
        SaveServers(family,
            {{QStringLiteral("Main"), QStringLiteral("127.0.0.1:%1").arg(proxyPort), {}, serverlist::LocationLocalPc}});
        WriteChosenServer(family, QStringLiteral("Main"));
        RegistryIniFile program(ProgramKey);
        IniFile::FromFile(program.FileName()).WriteString(QStringLiteral("Options"), QStringLiteral("UseVireon"), "0");
        SaveRestartNote(program, {QDateTime::currentDateTimeUtc(), QStringLiteral("Main"), false});
    }
    void TearDown() override
    {
        window.reset();
        proxy.reset();
        DropSampleTallyra(admin);
    }

    // Starts the program as a restarted one; returns once it is connected
    // or has given up.
    void start()
    {
        MainWindowOptions options;
        options.makeLink = [this](QWidget*) {
            const MeetServerSettings settings = TestDbServerSettings();
            auto link = std::make_unique<ServerConnectionLink>(
                std::make_unique<ForwardingUi>(ui), [](auto) {}, settings);
            link->Ui().retryMs = 200;
            this->link = link.get();
            return link;
        };
        UseTestFeeds(options);
        options.requestTermination = [this] { ++terminations; };
        window = std::make_unique<TfrmOVMain>(std::move(options));
        window->FormCreate();
    }

    // Waits until the box is on the screen and the program has tried the
    // server at least once.
    Steps::Step boxShown()
    {
        return [this] {
            QMessageBox* box = WaitBox();
            return box && box->windowHandle() && box->windowHandle()->isExposed() && link->Ui().Attempts() >= 1;
        };
    }
    // Presses Return, Enter, Escape and Space as a person would.
    Steps::Step pressKeys(const char* when)
    {
        return [this, when] {
            keys.released.clear();
            for (std::uint32_t key : {x11::KeyReturn, x11::KeyKeypadEnter, x11::KeyEscape, x11::KeySpace})
                EXPECT_TRUE(x11::Type(key)) << "no key for " << key;
            phase = QString::fromLatin1(when);
            return true;
        };
    }
    // Waits until the program was handed all four, and then for two more
    // attempts (anything the keys set off has happened by then).
    QList<Steps::Step> stillWaitingAfterKeys()
    {
        return {[this] {
                    const bool all = keys.released.contains(Qt::Key_Return) && keys.released.contains(Qt::Key_Enter)
                        && keys.released.contains(Qt::Key_Escape) && keys.released.contains(Qt::Key_Space);
                    // A box that is gone has taken the keys too.
                    if (all || !WaitBox())
                        attemptsAtKeys = link->Ui().Attempts();
                    return all || !WaitBox();
                },
            [this] { return !WaitBox() || !link->Ui().Waiting() || link->Ui().Attempts() >= attemptsAtKeys + 2; },
            [this] {
                EXPECT_TRUE(WaitBox()) << "the box went with the keys " << phase.toStdString();
                EXPECT_TRUE(link->Ui().Waiting()) << phase.toStdString();
                EXPECT_TRUE(ui.questions.isEmpty())
                    << phase.toStdString() << ": " << ui.questions.join('\n').toStdString();
                return true;
            }};
    }

    ScopedConfigHome home;
    QSqlDatabase admin;
    AnsweringUi ui;
    ServerConnectionLink* link = nullptr;
    std::unique_ptr<TfrmOVMain> window;
    std::unique_ptr<StallingProxy> proxy;
    int proxyPort = 0;
    int terminations = 0;
    KeysSeen keys;
    int attemptsAtKeys = 0;
    QString phase;
};

} // namespace

TEST_F(ServerWaitX11, NoKeyEndsTheWaitAndTheProgramConnectsWhenTheServerIsBack)
{
    bool focusTaken = false;
    QList<Steps::Step> steps {boxShown(),
        [&] {
            // The box came up without taking the keyboard.
            QMessageBox* box = WaitBox();
            focusTaken = QGuiApplication::focusWindow() == box->windowHandle()
                || x11::InputFocus() == xcb_window_t(box->winId());
            // Keys go where the pointer is: on the box.
            x11::FocusFollowsPointer();
            x11::MovePointer(box->frameGeometry().center());
            return true;
        },
        pressKeys("over the box")};
    steps << stillWaitingAfterKeys();
    steps << [&] {
        // The operator clicked the box: it has the keyboard now.
        if (QMessageBox* box = WaitBox())
            box->activateWindow();
        return true;
    } << [&] {
        QMessageBox* box = WaitBox();
        return box && QGuiApplication::focusWindow() == box->windowHandle();
    } << pressKeys("in the box with the keyboard");
    steps << stillWaitingAfterKeys();
    steps << [&] {
        proxy = std::make_unique<StallingProxy>(testDb().port, proxyPort);
        return true;
    };
    Steps run(steps, [this] { proxy = std::make_unique<StallingProxy>(testDb().port, proxyPort); });
    start();

    EXPECT_TRUE(run.Done()) << "stopped at step " << run.At() << " " << phase.toStdString();
    EXPECT_FALSE(focusTaken) << "the box took the keyboard when it came up";
    ASSERT_FALSE(window->Closing()) << ui.questions.join('\n').toStdString() << ui.errors.join('\n').toStdString();
    EXPECT_TRUE(ui.questions.isEmpty()) << ui.questions.join('\n').toStdString();
    EXPECT_FALSE(link->Ui().Waiting());
    EXPECT_EQ(WaitBox(), nullptr);
    ASSERT_FALSE(ui.captions.isEmpty());
    EXPECT_TRUE(ui.captions.last().endsWith(QStringLiteral(", Server: Main"))) << ui.captions.last().toStdString();
}

// A click on "Stop Waiting" and the window manager's close request are aimed
// at the box: either ends the wait, and the operator is asked as at any
// start (here answered No: the program ends).
TEST_F(ServerWaitX11, AClickOnStopWaitingOrClosingTheBoxEndsTheWait)
{
    for (const bool click : {true, false}) {
        ui.questions.clear();
        terminations = 0;
        Steps run({boxShown(),
                      [&] {
                          QMessageBox* box = WaitBox();
                          if (click) {
                              QAbstractButton* stop = box->buttons().value(0);
                              EXPECT_EQ(stop->text(), QStringLiteral("Stop Waiting"));
                              x11::Click(stop->mapToGlobal(stop->rect().center()));
                          } else {
                              WindowManagerClose(box);
                          }
                          return true;
                      }},
            [this] { proxy = std::make_unique<StallingProxy>(testDb().port, proxyPort); });
        start();
        EXPECT_TRUE(run.Done()) << click;
        EXPECT_TRUE(window->Closing()) << click;
        EXPECT_EQ(terminations, 1) << click;
        ASSERT_EQ(ui.questions.size(), 1) << click;
        EXPECT_EQ(ui.questions[0], QStringLiteral("Orvane was unable to connect to the server \"Main\".")) << click;
        EXPECT_EQ(WaitBox(), nullptr) << click;
        window.reset();
        proxy.reset();
        RegistryIniFile program(ProgramKey);
        SaveRestartNote(program, {QDateTime::currentDateTimeUtc(), QStringLiteral("Main"), false});
    }
}
