#pragma once
// The main window: the operator's choices (meet, event groups, sessions,
// events shown, output type), the generator status columns and the timers
// that drive the pollers and the whole-image outputs. The program's life
// (settings, start-up, restart, change of server) is ProgramLife's, the
// logic the core's; this window binds its controls to them, keeps
// GeneratorState current and shows the boxes they ask for.
//
// Controls carry their names as objectName, the rows' too ("chkEvent31",
// "EditScore12", ...), for tests and tools that look for them; the window
// keeps its own pointers.
#include "app/meet_server_link.h"
#include "app/program_life.h"
#include "app/restart_note.h"
#include "display/display_context.h"
#include "display/generator_settings.h"
#include "display/meet_selection.h"
#include "display/ncaa_lineups.h"
#include "display/now_up_feeds.h"
#include "display/score_poller.h"
#include "display/scoring_controller.h"
#include "display/ui/output_status_window.h"
#include "results/ui/results_graphic.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace orvane {

struct MainWindowOptions {
    // Makes the window's link to the meet server; the window is the owner of
    // its dialogs.
    std::function<std::unique_ptr<MeetServerLink>(QWidget* owner)> makeLink;
    // Where the now-up listeners bind (every interface on the fixed ports).
    NowUpFeedsConfig feeds;
    // Ends the program once the message loop runs; a queued quit when empty.
    std::function<void()> requestTermination;
    // The clock the presses of "Start" and "Stop" are timed by (the
    // machine's steady clock when empty).
    TickClock pressClock;
    // The program's command line after the program's name: a program that
    // restarted itself hands the next one its note there.
    QStringList arguments;
    // Why this copy runs without the one-copy lock of its settings folder
    // (empty: it holds it); the status line names it while the program runs.
    QString lockProblem;
};

// The options of the program's own window: the link over the connection
// procedure with its dialogs and the user's meet-server settings. `install`
// makes a handler the application's exception handler.
MainWindowOptions ProgramWindowOptions(
    std::function<void(std::function<void(QObject*, std::exception_ptr)> handler)> install);

class TfrmOVMain : public QMainWindow, private ProgramOperator {
    Q_OBJECT
public:
    explicit TfrmOVMain(MainWindowOptions options, QWidget* parent = nullptr);
    ~TfrmOVMain() override;

    // Creation: exception handler, settings, connection. Run once, right
    // after construction and before the window is shown.
    void FormCreate();
    // Start-up, or a change of server, was given up: the program ends, and
    // the window does no work and writes nothing.
    bool Closing() const { return life_->Closing(); }

    const GeneratorSettings& Settings() const { return GeneratorSettings_; }
    MeetDatasets& Datasets() { return datasets_; }
    NowUpFeeds& Feeds() { return *feeds_; }
    ScoringController& Scoring() { return *scoring_; }
    const ScoringChoices& Choices() const { return choices_; }
    const QString& ServerName() const;

    // The results window's part in a change of server: asked to close, it
    // answers whether it is still open. None until the results window exists.
    std::function<bool()> closeResultsWindow;
    // Tells the results window that the meet changed.
    std::function<void(std::int32_t meetID)> resultsSetMeet;

    // Handlers (public so tests can run them as the operator would).
    void dblcboMeetsChange();
    void LoadSessions();
    void cboSession1PropertiesChange();
    void chkDualClick();
    void dblcboEvent1Change(int side);
    void dxbtnLocateServerClick();
    void rdoVireonClick();
    void btnScoreStartClick();
    void btnScoreStopClick();
    void Button1Click();
    void dxbtnSetupUnitsClick();
    void dxbtnAboutClick();
    void btnSelectFileClick();
    // "Clear Events", "Show Sample" and the NCAA rotation tick.
    void btnClearClick();
    void btnShowTestClick();
    void Timer4Timer();
    NcaaLineups& Ncaa() { return *ncaa_; }
    // What the window composes into and sends through.
    DisplayContext& Display() { return display_; }
    // The "Output Status" window, or null before the first click.
    TfrmOutputStatus* OutputStatus() const { return outputStatus_.data(); }

    // The save dialog of "Select File": returns the chosen full file name,
    // none on cancel. Tests replace it.
    struct SaveFileRequest {
        QString defaultSuffix; // appended to a name typed without one
        QString filter; // "Text Files|*.TXT"
        QString fileName; // preset
    };
    std::function<std::optional<QString>(const SaveFileRequest&)> runSaveDialog;
    // "Results": creates the one "Display Results" window when there is
    // none, restores it when minimised, and shows it.
    void dxbtnDisplayResultsClick();
    TfrmResultsGraphic* ResultsWindow() const { return frmResultsGraphic; }

    // The whole-image timer's tick: a file that cannot be written is shown
    // without holding the timer ("FAILED", the status line, one box), and
    // the next tick writes again.
    void Timer2Tick();
    // The connection was lost (ProgramLife::KeepStateForRestart).
    bool KeepStateForRestart() { return life_->KeepStateForRestart(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls, made in ov_main_layout.cpp (the output group in
    // ov_main.cpp, beside its bindings).
    void buildWindow();
    QWidget* buildDisplayTestGroup();
    void bindNcaaAndSample();
    QWidget* buildRibbon();
    QWidget* buildOutputGroup();
    QWidget* buildSide(int side);
    // The window's first size, once the controls are bound and set.
    void sizeWindow();
    void bindControls();
    void FormShow();
    void FormClose();
    void fillLookupLists();
    void selectLastMeet();
    void buildRotationButtons();
    void applyOutputChoice(const OutputChoice& choice);
    void showFileName(const QString& fileName);
    OutputChoice outputChoice() const;
    OutputType checkedOutput() const;
    void syncGenerator();
    void applyScoringView();
    // Enables the controls of the choices scoring holds or gives back.
    void applyEditableChoices(const EditableChoices& editable);
    // The control that takes the focus when Start asks for `choice`.
    QWidget* controlOf(MissingChoice choice) const;
    void message(QMessageBox::Icon icon, const QString& caption, const QString& text);
    // The message boxes the program's life asks for.
    void Tell(const Message& message) override;
    void Notice(const Message& message, const QString& part = {}, const QString& status = {}) override;
    void NoticeEnded(const QString& part, const QString& note = {}) override;
    void ResetNotices() override;
    // The window's side of the program's life.
    ProgramWindow programWindow();
    WindowSelection windowSelection() const;
    void saveChoices();
    ChoiceNames choiceNames() const;
    // Puts back the saved choices that are still there under their saved
    // names; a session only with its meet.
    void restoreSelection(const WindowSelection& selection, const ChoiceNames& names);
    void reopenResultsWindow(const ResultsWindowState& state);
    void showRestartNote(const QString& text);
    QString sessionText(int side, int box) const;
    QList<QWidget*> side2Controls() const;

    // One row of a side's generator status: an event of the side's group.
    struct StatusRow {
        QLabel* event = nullptr; // lblEvent: the event's name
        QCheckBox* display = nullptr; // chkEvent
        QLineEdit* num = nullptr; // EditNum
        QLineEdit* score = nullptr; // EditScore
        QLineEdit* wait = nullptr; // EditWait
        QCheckBox* pause = nullptr; // chkPause
    };
    // Event `event` (1..6) of side `side` (1..2).
    StatusRow& statusRow(int event, int side) { return statusRows_[side - 1][event - 1]; }
    const StatusRow& statusRow(int event, int side) const { return statusRows_[side - 1][event - 1]; }

    MainWindowOptions options_;
    // The program's life, and the parts of it the window binds to.
    std::unique_ptr<ProgramLife> life_;
    DisplayContext& display_;
    GeneratorSettings& GeneratorSettings_;
    MeetDatasets& datasets_;
    ScoringChoices& choices_;
    NowUpFeeds* feeds_;
    ScoringController* scoring_;
    NcaaLineups* ncaa_;
    QPointer<TfrmOutputStatus> outputStatus_;
    bool shown_ = false;
    RotationButtons rotation_;
    // The choices are not written while the window puts them back.
    bool restoring_ = false;
    bool outputFailing_ = false;
    QLabel* lblRestart = nullptr;
    // Queued scores of the shown events that wait for a gymnast (made when
    // there first are some).
    QLabel* lblUnjoined = nullptr;

    // Ribbon.
    QTabWidget* dxRibbon1 = nullptr;
    QWidget* dxTabMain = nullptr;
    QComboBox* dblcboMeets = nullptr;
    QPushButton* dxbtnLocateServer = nullptr;
    QPushButton* btnScoreStart = nullptr;
    QPushButton* btnScoreStop = nullptr;
    QCheckBox* chkPause = nullptr;
    QLabel* grpStatus = nullptr;
    QButtonGroup* outputGroup = nullptr;
    // The output radio buttons, one per row of OutputTypes(), in its order.
    std::vector<QRadioButton*> outputButtons;
    QCheckBox* chkNCAA = nullptr;
    QCheckBox* chkSTXETX = nullptr;
    QCheckBox* chkDebugIO = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnWindowSize = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* dxbtnSetupUnits = nullptr;
    QPushButton* dxbtnAbout = nullptr;
    QPushButton* btnSelectFile = nullptr;
    QPushButton* dxbtnDisplayResults = nullptr;
    QPointer<TfrmResultsGraphic> frmResultsGraphic;

    // Selection and the two sides.
    QCheckBox* chkDual = nullptr;
    QGroupBox* rgrpRotation = nullptr;
    QGridLayout* rotationLayout = nullptr;
    QButtonGroup* rotationGroup = nullptr;
    QComboBox* dblcboEvent[2] = {};
    QComboBox* cboSession[2][4] = {};
    QLabel* lblMust[2] = {};
    QGroupBox* grpStatusSide[2] = {};
    QGridLayout* rowsLayout[2] = {};
    QFrame* Bevel[2] = {};
    QList<QWidget*> sideLabels[2];
    StatusRow statusRows_[2][6] = {};

    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;

    // NCAA lineups, clear and sample display.
    QPushButton* btnClear = nullptr;
    QPushButton* btnShowTest = nullptr;
    QCheckBox* chkEventTest = nullptr;
};

} // namespace orvane
