#pragma once
// The "Display Results" window: the operator composes result screens
// (event, all-around and team rankings of one to four meets, filtered by
// session, level, age group, gym and team id) and queues them in lstQueue.
// Each queue line is a QueueItem built by the item builders from the
// controls. The window reads the main window's current meet and works on the
// meet database; its "Custom" settings live in the family key.
//
// Controls carry their names as objectName.
#include <QDialog>
#include <QRect>
#include <QSqlDatabase>
#include <cstdint>
#include <functional>
#include <memory>

#include "database/datasets.h"
#include "display/board_output.h"
#include "results/item_builders.h"
#include "results/result_cycle.h"
#include "results/result_lines.h"
#include "results/results_selection.h"
#include "results/results_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTime;
class QTimer;
class QToolButton;

namespace orvane {

struct DisplayContext;

class RegistryIniFile;
class THLVcxCheckedCombo;

// Where the results window goes on first showing: its frame (the client
// area of `client` plus `frameExtra`, the window manager's title bar and
// borders) centred on the available area, the client area made lower (not
// below minimumHeight) when the frame would not fit, and the frame's top
// and left never off the available area, so the title bar can be reached.
QRect PlaceResultsWindow(QSize client, int minimumHeight, QSize frameExtra, const QRect& available);

// The main window's current meet as the results window reads it.
struct ResultsMainMeet {
    std::int32_t MeetID = 0;
    bool NCAAMode = false;
    bool UseAgeDiv = false;
    std::int32_t Def_EventID = 0;
};

// What the window needs of the main window.
struct ResultsWindowEnv {
    QSqlDatabase meetDatabase;
    std::function<ResultsMainMeet()> mainMeet;
    // Registers a timer that a lost connection must stop.
    std::function<void(QTimer*)> addTimer;
    // The main window's display context, which the cycle composes into and
    // sends through (the output chosen there, read for every send); it
    // outlives the window.
    DisplayContext* display = nullptr;
};

class TfrmResultsGraphic : public QDialog, private MessageReporter, private ResultCycleHost, private ResultsContext {
    Q_OBJECT
public:
    explicit TfrmResultsGraphic(ResultsWindowEnv env, QWidget* parent = nullptr);
    ~TfrmResultsGraphic() override;

    // The main window's meet changed.
    void SetMeet(std::int32_t MeetID);

    // The queue lines, in order.
    QStringList QueueLines() const;
    int MaxExtent() const { return MaxExtent_; }
    bool UseSessAgeGroups() const { return selection_->UseSessAgeGroups(); }

    // The controls as the item builders read them.
    ItemControls ReadControls();

    // Handlers (public so tests can run them as the operator would).
    void dblcboMeet1Change();
    // "Meet #n" (n from 2 to 4) checked or unchecked.
    void chkMeetClick(int n);
    void dblcboEventsChange();
    void cboEventsChange();
    void dsEventsDataChange();
    void chkcboSessionChange();
    void chkcboLevelsChange();
    void rgrpTeamClick();
    void rgrpDesignateClick();
    void chkNCAAClick();
    bool ValidateInputs();
    void btnAddClick();
    void btnAddEventClick();
    void btnRemoveClick();
    void sbtnUpClick();
    void sbtnDownClick();
    void UpdateMoveButtons();
    int QueueTextWidth(const QString& line) const;

    // The result-screen cycle ("Start", "Stop", "Clear" and Timer1).
    ResultCycle& Cycle() { return *cycle_; }
    ResultsEngine& Engine() { return *engine_; }
    QTimer* Timer1() { return cycle_->Timer1(); }

    // The name display format (rgrpNameFormat item index).
    int NameFormatIndex() override;
    // "Leader Lines" and "Time between result screens".
    int LeaderLines() override;
    int IntervalSeconds() override;

    // The status line's text when a close is refused while the cycle runs.
    static QString StopFirstText();

    // The queue and the cycle, for the program a restart starts; cycling
    // also when a lost connection stopped the cycle.
    ResultsWindowState SavedState() const;
    // Puts the queue and the cycle's settings back and, when the state was
    // cycling, starts the cycle and says so in the status line.
    void RestoreState(const ResultsWindowState& state);
    // The status line's text after a restart started the cycle again.
    static QString CycleResumedText(const QTime& at);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape: while the cycle runs, the status line says to press Stop
    // first; otherwise the window closes as "Close" does, after a question
    // when the queue holds lines.
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The team choice "None" and the designation "by AA".
    static constexpr int TeamNone = ResultsSelection::TeamNone;
    static constexpr int DesignateByAA = 2;
    static void setIndex(QButtonGroup* group, int index);

    void ShowError(const QString& caption, const QString& text) override;
    // ResultCycleHost.
    int QueueCount() override;
    QString QueueLine(int index) override;
    void SetQueueLineSelected(int index, bool selected) override;
    BoardOutput& Output() override;
    void RereadHost() override;
    void SetCycleRunning(bool running) override;
    // ResultsContext.
    QSqlDatabase MeetDatabase() override { return env_.meetDatabase; }
    QSqlDatabase LocalDatabase() override { return selection_->LocalDatabase(); }

    // The controls, made in the layout file.
    void buildWindow();
    void bindControls();
    void PlaceOnScreen();
    // Asks before the queued lines go (true: they may go).
    bool MayDropQueue();
    void SayStopFirst();
    void FormCreate();
    void FormClose();
    void bindDatasets();
    void fillMeetBox(QComboBox* box, Dataset& meets);
    void moveMeet(int n, std::int32_t meetID);
    void moveEvents(std::int32_t eventID);
    void addQueueLine(const QString& line);
    // The first selected queue line changes places with its neighbour above
    // (step -1) or below (step 1), and the selection goes with it; at the
    // end of the queue nothing moves.
    void moveSelectedLine(int step);
    void widen(const QString& line);
    bool isTeam() const;
    int teamIndex() const;
    int designateIndex() const;
    // The team choice whose ids the team-id list shows: none unless the
    // event is "Team".
    int shownTeam() const;
    ComboChoice choice(THLVcxCheckedCombo* combo, const QString& field);

    ResultsWindowEnv env_;
    std::unique_ptr<RegistryIniFile> Registry;
    int MaxExtent_ = 0;
    bool closed_ = false;
    bool centred_ = false;
    bool cycleRunning_ = false;
    QString hostTieBreak_;
    // The meets, event groups and filter lists, and the local in-memory
    // database the rankings copy the meet's gymnasts to.
    std::unique_ptr<ResultsSelection> selection_;
    std::unique_ptr<ResultsEngine> engine_;
    std::unique_ptr<ResultCycle> cycle_;

    QComboBox* dblcboMeet[4] = {};
    QCheckBox* chkMeet[4] = {}; // [0] unused
    QSpinBox* EditPct[4] = {};
    QComboBox* dblcboEvents = nullptr;
    QComboBox* cboEvents = nullptr;
    THLVcxCheckedCombo* chkcboSession = nullptr;
    THLVcxCheckedCombo* chkcboLevels = nullptr;
    THLVcxCheckedCombo* chkcboAges = nullptr;
    THLVcxCheckedCombo* chkcboGyms = nullptr;
    THLVcxCheckedCombo* chkcboTeamID = nullptr;
    QLabel* lblLevel = nullptr;
    QLabel* lblAgeDiv = nullptr;
    QLabel* lblGym = nullptr;
    QLabel* lblSpecific = nullptr;
    QLabel* lblTeamID = nullptr;
    QLabel* lblAA = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblCountAll = nullptr;
    QPushButton* btnAddEvent = nullptr;
    QGroupBox* rgrpTeam = nullptr;
    QButtonGroup* teamGroup = nullptr;
    QGroupBox* rgrpDesignate = nullptr;
    QButtonGroup* designateGroup = nullptr;
    QLineEdit* EditAA = nullptr;
    QLineEdit* EditCount = nullptr;
    QLineEdit* EditPlaces = nullptr;
    QRadioButton* rdoLeader[3] = {};
    QSpinBox* spinLeaderLines = nullptr;
    QCheckBox* chkNCAA = nullptr;
    QCheckBox* chkNCAAGrid = nullptr;
    QCheckBox* chkIncExhib = nullptr;
    QCheckBox* chkFACannot = nullptr;
    QCheckBox* chk2Attempt = nullptr;
    QLineEdit* EditTitle = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QListWidget* lstQueue = nullptr;
    QToolButton* sbtnUp = nullptr;
    QToolButton* sbtnDown = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QSpinBox* spinTime = nullptr;
    QPushButton* btnClear = nullptr;
    QGroupBox* rgrpNameFormat = nullptr;
    QButtonGroup* nameFormatGroup = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnWindowSize = nullptr;
    QLabel* lblStatus = nullptr;
};

} // namespace orvane
