#pragma once
// The program's life, without its window: the settings files, the display
// context with its controllers and now-up feeds, the link to the meet
// server, start-up, the restart after a lost connection (when to restart,
// the note and the new copy's arguments, waiting in place) and the change
// of server with its decision to keep the operator's meet.
//
// The main window binds its controls to it: it answers what the operator
// chose and does what only the window can (ProgramWindow), and it asks and
// tells the operator with its message boxes (ProgramOperator).
#include "app/meet_server_link.h"
#include "app/restart_note.h"
#include "display/display_context.h"
#include "display/generator_settings.h"
#include "display/meet_selection.h"
#include "display/ncaa_lineups.h"
#include "display/now_up_feeds.h"
#include "display/scoring_controller.h"
#include "results/results_window_state.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace orvane {

class RegistryIniFile;

// The operator, as the program tells them something: the main window with
// its message boxes.
class ProgramOperator {
public:
    enum class Icon { Information, Warning, Critical };
    struct Message {
        QString caption;
        QString text;
        Icon icon = Icon::Critical;
    };
    virtual ~ProgramOperator() = default;
    // A box the operator closes before the program goes on.
    virtual void Tell(const Message& message) = 0;
    // A failure or a notice that does not hold the program: one box at a
    // time, and the status line. `part`: the part that failed, named in the
    // status line until NoticeEnded(part); `status`: the status line's words
    // (empty: the text).
    virtual void Notice(const Message& message, const QString& part = {}, const QString& status = {}) = 0;
    // `part` works again; the status line gets `note`.
    virtual void NoticeEnded(const QString& part, const QString& note = {}) = 0;
    // The operator changed something: a failure seen before may be shown
    // again.
    virtual void ResetNotices() = 0;
};

// What the program needs of its main window. Empty functions do nothing
// (and answer nothing chosen).
struct ProgramWindow {
    // The operator's choices as the window shows them.
    std::function<WindowSelection()> selection;
    std::function<ChoiceNames()> names;
    std::function<OutputChoice()> output;
    // Shows the output choice read from the settings.
    std::function<void(const OutputChoice&)> applyOutputChoice;
    // Puts back the choices that are still there under their saved names.
    std::function<void(const WindowSelection&, const ChoiceNames&)> restoreSelection;
    // The meet database's tables were opened: the window fills its lists.
    std::function<void()> tablesOpened;
    // Selects the meet last chosen on this server.
    std::function<void()> selectLastMeet;
    // The event group of a side (1, 2) was set without the operator.
    std::function<void(int side)> eventGroupChanged;
    // Dual-session mode is applied to the controls again.
    std::function<void()> dualChanged;
    // The generator and the pollers take the window's choices again.
    std::function<void()> choicesChanged;
    // The results window: asked to close, answers whether it is still open
    // (none until it exists); whether its screens cycle; stops the cycle;
    // its state for the restart note (none while it is not open); opens it
    // again as the note has it.
    std::function<bool()> closeResults;
    std::function<bool()> resultsCycling;
    std::function<void()> stopResultsCycle;
    std::function<std::optional<ResultsWindowState>()> resultsState;
    std::function<void(const ResultsWindowState&)> reopenResults;
    // The restart's line in the status bar, made on first use.
    std::function<void(const QString& text)> restartNoteChanged;
};

// The server change's decision: the same server keeps the operator's meet
// while it exists there; another server starts on its own last meet, and
// the choices come back only when that is the operator's meet under the same
// name.
struct MeetAfterServerChange {
    bool sameServer = false;
    std::int32_t meetBefore = 0; // 0: none was chosen
    QString meetNameBefore;
    bool meetStillThere = false; // the new connection's meets hold meetBefore
    std::optional<std::int32_t> selectedMeet; // after selecting the last one
    QString selectedMeetName;
};
bool KeepsChoicesAfterServerChange(const MeetAfterServerChange& change);

// The status line's items: the last note or passing failure, then every
// failure still going on. `note` is the line's memory of its last note; a
// failure arrives as its line (`failureLine`, empty for a note), a note as
// `text`; `ongoing` are the failures going on, oldest first.
QStringList StatusLineItems(QString& note, const QString& failureLine, const QString& text, const QStringList& ongoing);

class ProgramLife : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Where the now-up listeners bind (every interface on the fixed ports).
        NowUpFeedsConfig feeds;
        // Ends the program once the message loop runs; a queued quit when
        // empty.
        std::function<void()> requestTermination;
        // The program's command line after its name: a program that
        // restarted itself hands the next one its note there.
        QStringList arguments;
    };
    ProgramLife(ProgramOperator& op, Options options, QObject* parent = nullptr);
    ~ProgramLife() override;

    void SetWindow(ProgramWindow window) { window_ = std::move(window); }
    // Makes the link to the meet server. A failure (its settings cannot be
    // read, say) is kept and shown by Start.
    void MakeLink(const std::function<std::unique_ptr<MeetServerLink>()>& make);

    // Start-up: the exception handler (a lost connection stops `timers`),
    // the settings files, the restart note, the chosen server (waited for
    // after a restart) and its connection, then the output choice and the
    // outputs' reporting. False when start-up was given up: the program
    // ends, and does no work and writes nothing.
    bool Start(const QList<QTimer*>& timers);
    // Tells the operator what is wrong with the password files, once the
    // status line is there.
    void TellPasswordFileProblems();
    // The window is shown: the tables, the settings of the show, the feeds,
    // and after a restart the choices, the results window and scoring back.
    void Show();
    // The window closes: the tables closed, the output choice written, the
    // board link and the feeds closed.
    void Close(const OutputChoice& output);
    // Ends the program (see Options::requestTermination).
    void RequestTermination();

    // The connection was lost: the selection and the note for the program
    // that the restart starts are saved. False when this program has lost
    // the server too often right after restarting: it then stays and waits
    // (scoring and the result screens stopped) instead of restarting.
    bool KeepStateForRestart();
    // "Manage Servers": the results window closed, the server chosen and
    // connected, the choices kept where they still mean the same.
    void ChangeServer();
    // The tables of the meet database opened on the link's connection.
    void OpenTables();
    // Writes the window's choices when they changed since last written, and
    // once the window has loaded them.
    void SaveChoices(const WindowSelection& selection, const OutputChoice& output);
    // The setup dialog wrote "Options": its values are taken back.
    void SetupChanged();
    // The restart's line in the status bar, with `extra` after it; nothing
    // in a program that was not restarted.
    void ShowRestartNote(const QString& extra = {});

    bool Closing() const { return closing_; }
    const QString& ServerName() const { return serverName_; }
    MeetServerLink* Link() const { return link_.get(); }
    RegistryIniFile* AppRegistry() const { return appRegistry_.get(); }
    bool Restarted() const { return restartNote_.has_value(); }

    DisplayContext& Display() { return display_; }
    MeetDatasets& Datasets() { return datasets_; }
    GeneratorSettings& Settings() { return settings_; }
    ScoringChoices& Choices() { return choices_; }
    ScoringController& Scoring() { return *scoring_; }
    NowUpFeeds& Feeds() { return *feeds_; }
    NcaaLineups& Ncaa() { return *ncaa_; }

private:
    void waitInPlace();
    void resumeScoringAfterRestart();

    ProgramOperator& operator_;
    Options options_;
    ProgramWindow window_;
    std::unique_ptr<MeetServerLink> link_;
    // Why the link could not be made: raised again inside start-up's guard,
    // so that it is shown there.
    std::exception_ptr linkError_;
    DisplayContext display_;
    // Where the now-up feeds put their lines: the composition of display_.
    CompositionWriter nowUpWriter_ {display_};
    GeneratorSettings settings_;
    MeetDatasets datasets_;
    ScoringChoices choices_;
    std::unique_ptr<NowUpFeeds> feeds_;
    std::unique_ptr<ScoringController> scoring_;
    std::unique_ptr<NcaaLineups> ncaa_;
    std::unique_ptr<RegistryIniFile> registry_;
    std::unique_ptr<RegistryIniFile> appRegistry_;
    QStringList passwordFileProblems_;
    bool closing_ = false;
    QString serverName_;
    // The choices as last written; written again only when they change, and
    // not before the window has loaded them.
    std::optional<WindowSelection> savedSelection_;
    std::optional<OutputChoice> savedOutput_;
    // This program was started by its predecessor after a lost connection.
    std::optional<RestartNote> restartNote_;
    QDateTime restartedAt_;
    // When this program got its connection to the meet server.
    QDateTime connectedAt_;
};

} // namespace orvane
