#include "app/program_life.h"

#include "database/server_list.h"
#include "display/output_types.h"
#include "display/xpression_output.h"
#include "platform/errors.h"
#include "platform/log_categories.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"
#include "platform/slot_guard.h"

#include <QCoreApplication>
#include <QTime>
#include <QTimer>

namespace orvane {

namespace {

// The parts whose failures stay in the status line until they work again.
constexpr const char* BoardLinkPart = "board link";

} // namespace

bool KeepsChoicesAfterServerChange(const MeetAfterServerChange& change)
{
    const bool keepMeet = change.sameServer
        ? change.meetStillThere
        : (change.selectedMeet == change.meetBefore && change.selectedMeetName == change.meetNameBefore);
    return change.meetBefore != 0 && keepMeet;
}

QStringList StatusLineItems(QString& note, const QString& failureLine, const QString& text, const QStringList& ongoing)
{
    if (!failureLine.isEmpty())
        note = ongoing.contains(failureLine) ? QString() : failureLine;
    else if (!text.isEmpty())
        note = text;
    QStringList items;
    if (!note.isEmpty())
        items << note;
    for (const QString& failure : ongoing)
        if (!items.contains(failure))
            items << failure;
    return items;
}

ProgramLife::ProgramLife(ProgramOperator& op, Options options, QObject* parent)
    : QObject(parent)
    , operator_(op)
    , options_(std::move(options))
{
    feeds_ = std::make_unique<NowUpFeeds>(
        nowUpWriter_, [this] { return settings_.NameFormat; }, options_.feeds, this);
    scoring_ = std::make_unique<ScoringController>(display_, choices_);
    ncaa_ = std::make_unique<NcaaLineups>(display_, choices_, settings_);
}

ProgramLife::~ProgramLife() = default;

void ProgramLife::MakeLink(const std::function<std::unique_ptr<MeetServerLink>()>& make)
{
    if (!make)
        return;
    try {
        link_ = make();
    } catch (...) {
        linkError_ = std::current_exception();
    }
}

void ProgramLife::RequestTermination()
{
    if (options_.requestTermination) {
        options_.requestTermination();
        return;
    }
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool ProgramLife::Start(const QList<QTimer*>& timers)
{
    MeetServerLink* link = link_.get();
    if (link) {
        link->InstallAppException(timers);
        link->SetConnectionLostHook([this] { return KeepStateForRestart(); });
    }
    closing_ = false;
    if (link)
        link->UpdateCaption();
    try {
        if (linkError_)
            std::rethrow_exception(linkError_);
        registry_ = std::make_unique<RegistryIniFile>(FamilyKey);
        appRegistry_ = std::make_unique<RegistryIniFile>(ProgramKey);
        // The settings read after the guard must be readable: find out here,
        // where a failure is shown.
        appRegistry_->CheckReadable();
        // A password file that cannot be read stops nothing that needs no
        // password: the window says what is wrong with it once it is up.
        for (const RegistryIniFile* key : {registry_.get(), appRegistry_.get()}) {
            const QString problem = SecretStore(*key).Problem();
            if (!problem.isEmpty() && !passwordFileProblems_.contains(problem))
                passwordFileProblems_ << problem;
        }
        bool Abort = false;
        serverName_ = ReadChosenServer(*registry_);
        restartedAt_ = QDateTime::currentDateTimeUtc();
        restartNote_ = TakeRestartNote(*appRegistry_, options_.arguments, restartedAt_);
        if (link) {
            link->SetServerName(serverName_);
            // The title names the chosen server from here on, also while it
            // is waited for ("Manage Servers" names the one it chooses).
            if (!serverName_.isEmpty())
                link->UpdateCaption();
            if (serverName_.isEmpty())
                Abort = !link->SelectServer();
            // Restarted after a lost connection: the server may still be
            // down; it is waited for rather than put to the operator.
            if (restartNote_)
                link->WaitForServer(true,
                    QStringLiteral("The connection to the server \"%1\" was lost at %2.")
                        .arg(restartNote_->server,
                            restartNote_->lostAt.toLocalTime().toString(QStringLiteral("HH:mm:ss"))));
            link->ConnectToServer(Abort);
            link->WaitForServer(false, {});
            connectedAt_ = QDateTime::currentDateTimeUtc();
            serverName_ = link->ServerName();
        } else {
            Abort = true;
        }
        if (Abort) {
            closing_ = true;
            RequestTermination();
        }
    } catch (...) {
        closing_ = true;
        operator_.Tell({QStringLiteral("Application Error"), ExceptionMessage(std::current_exception()),
            ProgramOperator::Icon::Critical});
        RequestTermination();
    }
    if (closing_)
        return false;

    link->UpdateCaption();
    // Start showing, the status columns empty, the live records free.
    scoring_->Initialise();
    // Scores the program before the restart had recorded, or may have, but
    // not yet shown: the ticks show those found recorded, on the meet
    // database they were taken from. A note that does not say which one (of
    // an earlier version) leaves them alone: on another server the same
    // DataIDs are other scores, and a score recorded long ago would go up as
    // a new one, where leaving them costs at most the few scores of this
    // one restart.
    if (restartNote_ && restartNote_->unshownPlace)
        scoring_->Poller().AddUnshownScores(restartNote_->unshown, *restartNote_->unshownPlace);
    else if (restartNote_ && !restartNote_->unshown.empty())
        qCWarning(lcQueue).noquote() << "The restart note does not say which meet database its"
                                     << restartNote_->unshown.size()
                                     << "unshown scores come from; they are not looked for";
    if (window_.applyOutputChoice)
        window_.applyOutputChoice(LoadOutputChoice(*appRegistry_));
    settings_.LoadMySQLValues(*appRegistry_);
    // The Xpression connection reads the MySQL settings each time it connects.
    display_.xpression.accountSource = [this] { return XpressionAccountFromSettings(settings_); };
    display_.xpression.retryAfterMs = XpressionRetryMs;
    // Output failures come from timer ticks, pollers and datagrams: shown
    // without holding them, each in the status line.
    display_.link.SetOutputErrorReporter([this](const QString& captionText, const QString& text) {
        operator_.Notice({captionText, text, ProgramOperator::Icon::Critical}, QString::fromLatin1(BoardLinkPart),
            text.split(QLatin1Char('\r'), Qt::SkipEmptyParts).join(QStringLiteral(": ")));
    });
    // The board link may work again: the boards get what they missed, and
    // the link is called back only once that went through (a device that
    // opens but takes nothing stays the one failure going on).
    display_.link.SetLinkBackHandler(Guarded(this, [this] {
        ResendDisplay(display_);
        if (display_.link.Failing())
            return;
        const QString port = display_.link.PortDescription();
        operator_.NoticeEnded(QString::fromLatin1(BoardLinkPart),
            QStringLiteral("The board link is back on %1; the boards get the whole display again.").arg(port));
    }));
    return true;
}

void ProgramLife::TellPasswordFileProblems()
{
    for (const QString& problem : passwordFileProblems_)
        operator_.Notice({QCoreApplication::applicationName(),
                             problem
                                 + QStringLiteral("\r\rOrvane goes on without the passwords kept in it. Remove or "
                                                  "mend the file, then enter the passwords again (Manage Servers, "
                                                  "Setup)."),
                             ProgramOperator::Icon::Warning},
            QStringLiteral("password file"));
}

void ProgramLife::Show()
{
    if (closing_)
        return;
    OpenTables();
    if (window_.selectLastMeet)
        window_.selectLastMeet();

    settings_.LoadShowValues(*appRegistry_);
    if (window_.choicesChanged)
        window_.choicesChanged();
    display_.link.Serial().LoadDevicePaths(*appRegistry_);
    ApplyLinkSettings(display_.link, settings_);
    feeds_->StartListen();
    if (window_.dualChanged)
        window_.dualChanged();

    // From here on every choice is written when it changes. After a restart
    // the window first takes back the choices the operator left.
    if (restartNote_ && window_.restoreSelection)
        window_.restoreSelection(LoadWindowSelection(*appRegistry_), restartNote_->names);
    savedSelection_ = LoadWindowSelection(*appRegistry_);
    savedOutput_ = LoadOutputChoice(*appRegistry_);
    const WindowSelection selection = window_.selection ? window_.selection() : WindowSelection {};
    const OutputChoice output = window_.output ? window_.output() : OutputChoice {};
    // Scoring resumes only on choices that still mean what they meant.
    QStringList gone;
    if (restartNote_)
        gone = GoneChoices({*savedSelection_, restartNote_->names, *savedOutput_},
            {selection, window_.names ? window_.names() : ChoiceNames {}, output});
    SaveChoices(selection, output);
    if (restartNote_) {
        ShowRestartNote();
        if (restartNote_->results && window_.reopenResults)
            QTimer::singleShot(0, this, Guarded(this, [this] {
                if (!closing_)
                    window_.reopenResults(*restartNote_->results);
            }));
        if (!gone.isEmpty()) {
            ShowRestartNote(GoneChoicesStatus(gone, restartNote_->resumeScoring));
            // After the results window, so that nothing covers the box.
            QTimer::singleShot(0, this, Guarded(this, [this, gone] {
                operator_.Notice({QString::fromLatin1(GoneChoicesCaption),
                    GoneChoicesText(gone, restartNote_->resumeScoring), ProgramOperator::Icon::Warning});
            }));
        } else if (restartNote_->resumeScoring) {
            QTimer::singleShot(0, this, Guarded(this, [this] { resumeScoringAfterRestart(); }));
        }
    }
}

void ProgramLife::Close(const OutputChoice& output)
{
    datasets_.CloseTables();
    SaveOutputChoice(*appRegistry_, output);
    display_.link.DisconnectUdpClient();
    display_.Board().Close();
    feeds_->StopListen();
}

void ProgramLife::OpenTables()
{
    const QSqlDatabase db = link_->MeetDatabase();
    datasets_.SetConnection(db);
    scoring_->SetDatabase(db);
    ncaa_->SetDatabase(db);
    datasets_.OpenTables();
    if (window_.tablesOpened)
        window_.tablesOpened();
}

void ProgramLife::SaveChoices(const WindowSelection& selection, const OutputChoice& output)
{
    if (!savedSelection_ || !savedOutput_ || closing_ || !appRegistry_)
        return;
    if (selection == *savedSelection_ && output == *savedOutput_)
        return;
    // The operator changed something: a failure seen before may be shown again.
    operator_.ResetNotices();
    try {
        if (output != *savedOutput_)
            SaveOutputChoice(*appRegistry_, output);
        savedOutput_ = output;
        if (selection != *savedSelection_)
            SaveWindowSelection(*appRegistry_, selection);
        savedSelection_ = selection;
    } catch (const AppError& e) {
        operator_.Notice({QCoreApplication::applicationName(), e.message(), ProgramOperator::Icon::Critical});
    }
}

void ProgramLife::SetupChanged()
{
    // The dialog wrote "Options"; the program takes all of its values back.
    // The timers keep running: new periods and the name format apply to the
    // next score, a new cycle rate at the next Start.
    settings_.LoadSetupValues(*appRegistry_);
    ApplyLinkSettings(display_.link, settings_);
    operator_.ResetNotices();
}

// ---- Restart --------------------------------------------------------------------

bool ProgramLife::KeepStateForRestart()
{
    if (closing_ || !appRegistry_)
        return true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<int> quickRestarts = QuickRestartCount(restartNote_, connectedAt_, now);
    if (!quickRestarts) {
        // Not from inside the handler: stopping touches the windows.
        QTimer::singleShot(0, this, Guarded(this, [this] { waitInPlace(); }));
        return false;
    }
    RestartNote note;
    note.lostAt = now;
    note.server = serverName_;
    note.resumeScoring = scoring_->State() != ScoringState::Stopped;
    note.quickRestarts = *quickRestarts;
    note.names = window_.names ? window_.names() : ChoiceNames {};
    note.unshown = scoring_->Poller().UnshownScores();
    note.unshownPlace = scoring_->Poller().Place();
    if (window_.resultsState)
        note.results = window_.resultsState();
    // The next program gets the note on its command line too: a settings
    // disk that cannot take it must not keep the boards dark.
    if (link_) {
        const QString argument = RestartNoteArgument(note);
        link_->SetRestartArguments(argument.isEmpty() ? QStringList() : QStringList {argument});
    }
    try {
        if (savedSelection_) {
            const RegistryIniFile::UpdateScope once(*appRegistry_);
            SaveOutputChoice(*appRegistry_, window_.output ? window_.output() : OutputChoice {});
            SaveWindowSelection(*appRegistry_, window_.selection ? window_.selection() : WindowSelection {});
            SaveRestartNote(*appRegistry_, note);
        } else {
            SaveRestartNote(*appRegistry_, note);
        }
    } catch (const AppError& e) {
        qCWarning(lcQueue).noquote() << "The restart note cannot be kept in the settings file, the next program "
                                        "gets it on its command line only:"
                                     << e.message();
    }
    return true;
}

void ProgramLife::waitInPlace()
{
    // The timers are stopped already; what runs is stopped the operator's
    // way, so that the choices and "Manage Servers" can be used again.
    if (scoring_->State() != ScoringState::Stopped)
        scoring_->btnScoreStopClick();
    if (window_.resultsCycling && window_.resultsCycling() && window_.stopResultsCycle)
        window_.stopResultsCycle();
    const QString at = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    ShowRestartNote(QStringLiteral("lost again at %1, right after %2 restarts in a row: Orvane does not restart "
                                   "again and waits here")
                        .arg(at)
                        .arg(MaxQuickRestarts));
    operator_.Notice({QStringLiteral("Tallyra Server Connection"),
        QStringLiteral("The connection to the server \"%1\" was lost again at %2, right after %3 "
                       "restarts in a row: the server takes connections but does not answer them.\r\r"
                       "Orvane does not restart again and waits here, scoring stopped. Once the server "
                       "works again, choose Manage Servers to connect again, then press Start.")
            .arg(serverName_, at)
            .arg(MaxQuickRestarts),
        ProgramOperator::Icon::Critical});
}

void ProgramLife::resumeScoringAfterRestart()
{
    if (closing_ || scoring_->State() != ScoringState::Stopped)
        return;
    if (window_.choicesChanged)
        window_.choicesChanged();
    if (const auto failure = scoring_->btnScoreStartClick()) {
        ShowRestartNote(
            QStringLiteral("scoring could not start again: ") + failure->text.section(QLatin1Char('\r'), 0, 0));
        operator_.Notice({failure->caption, failure->text, ProgramOperator::Icon::Critical});
        return;
    }
    ShowRestartNote(
        QStringLiteral("scoring started again at %1").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

void ProgramLife::ShowRestartNote(const QString& extra)
{
    if (!restartNote_ || !window_.restartNoteChanged)
        return;
    QString text = QStringLiteral("Restarted at %1: the connection to the server \"%2\" was lost at %3")
                       .arg(restartedAt_.toLocalTime().toString(QStringLiteral("HH:mm:ss")), restartNote_->server,
                           restartNote_->lostAt.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    if (!extra.isEmpty())
        text += QStringLiteral("; ") + extra;
    window_.restartNoteChanged(text + QLatin1Char('.'));
}

// ---- Manage Servers ---------------------------------------------------------------

void ProgramLife::ChangeServer()
{
    if (window_.closeResults && window_.closeResults()) {
        // A results window that cycles its screens refuses to close until
        // the operator stops it there: say so, or the advice goes nowhere.
        const bool cycling = window_.resultsCycling && window_.resultsCycling();
        operator_.Tell({QStringLiteral("Open Window Warning"),
            cycling ? QStringLiteral("All windows must be closed before the server can be changed.\r\r"
                                     "The results window is showing its screens: press Stop in the results "
                                     "window first, then try again.")
                    : QStringLiteral("All windows must be closed before the server can be changed.\r\r"
                                     "Please save any changes and close any open windows and then try again."),
            ProgramOperator::Icon::Warning});
        return;
    }
    // The operator's choices, to be kept where they still exist afterwards.
    const QString serverBefore = serverName_;
    const WindowSelection choicesBefore = window_.selection ? window_.selection() : WindowSelection {};
    const ChoiceNames namesBefore = window_.names ? window_.names() : ChoiceNames {};
    const QString meetNameBefore = datasets_.SelectedMeetName();
    datasets_.CloseForServerChange();
    // The link tears the old connection down: nothing here may still hold it.
    datasets_.Rotations.Close();
    datasets_.SetConnection(QSqlDatabase());
    scoring_->SetDatabase(QSqlDatabase());
    ncaa_->SetDatabase(QSqlDatabase());
    bool Abort = false;
    MeetServerLink* link = link_.get();
    link->SelectServer();
    link->ConnectToServer(Abort);
    connectedAt_ = QDateTime::currentDateTimeUtc();
    serverName_ = link->ServerName();
    if (serverName_ != serverBefore)
        scoring_->ScoresFromAnotherServer();
    if (Abort) {
        // Ending the message loop closes the window; the program ends
        // without its close handler, so nothing is saved.
        closing_ = true;
        RequestTermination();
        return;
    }
    // The connection is a new one: every dataset reads from it now.
    OpenTables();
    if (datasets_.Host.HasRecord()) {
        if (window_.selectLastMeet)
            window_.selectLastMeet();
        if (window_.eventGroupChanged) {
            window_.eventGroupChanged(1);
            window_.eventGroupChanged(2);
        }
    }
    // The same server keeps the operator's meet while it exists; another
    // server starts on its own last meet. On the same meet every other
    // choice that still exists there is put back.
    MeetAfterServerChange change;
    change.sameServer = serverName_ == serverBefore;
    change.meetBefore = choicesBefore.MeetID;
    change.meetNameBefore = meetNameBefore;
    if (change.sameServer) {
        change.meetStillThere = datasets_.HasMeet(choicesBefore.MeetID);
    } else {
        change.selectedMeet = datasets_.SelectedMeetID();
        change.selectedMeetName = datasets_.SelectedMeetName();
    }
    if (KeepsChoicesAfterServerChange(change) && window_.restoreSelection)
        window_.restoreSelection(choicesBefore, namesBefore);
    if (window_.choicesChanged)
        window_.choicesChanged();
}

} // namespace orvane
