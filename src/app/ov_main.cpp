/*
 * Drives the main window of the display generator: it builds the controls, hands the core
 * (ProgramLife) a set of window callbacks and turns control changes into generator and choice
 * state. Almost every change ends in syncGenerator. That call copies the check boxes, lists and
 * output choice into display_.generator and choices_, tells scoring the choices changed and saves
 * them, except while a saved selection is being restored. Scoring reports back through callbacks
 * that set the timers, the status rows, the editable controls and the status line. Closing asks
 * before it stops running scores or a cycling results window, then stops them and closes the core.
 */
#include "app/ov_main.h"

#include "app/ov_about.h"
#include "app/server_connection_link.h"
#include "app/setup_units.h"
#include "database/ui/server_connection_ui.h"
#include "display/board_output.h"
#include "display/device_link.h"
#include "display/output_types.h"
#include "display/slot_composition.h"
#include "display/ui/elided_label.h"
#include "display/ui/output_status_window.h"
#include "display/whole_image.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/registry_ini.h"
#include "platform/serial_port.h"
#include "platform/slot_guard.h"
#include "platform/ui/app_exception.h"
#include "platform/ui/message_box.h"
#include "platform/ui/object_name.h"
#include "platform/version_info.h"
#include "results/ui/results_graphic.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <algorithm>

namespace orvane {

namespace {

// The part whose failures stay in the status line until it works again.
constexpr const char* OutputFilePart = "output file";

// A box of the main window.
MessageBoxRequest BoxRequest(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    // The icon and texts go into one request so every box of this window has the window as its
    // parent.
    MessageBoxRequest request;
    request.parent = parent;
    request.caption = caption;
    request.text = text;
    request.icon = icon;
    return request;
}

// Information and Warning map across. Critical, and any value outside the switch, give a critical
// box.
QMessageBox::Icon BoxIcon(ProgramOperator::Icon icon)
{
    switch (icon) {
    case ProgramOperator::Icon::Information:
        return QMessageBox::Information;
    case ProgramOperator::Icon::Warning:
        return QMessageBox::Warning;
    case ProgramOperator::Icon::Critical:
        break;
    }
    return QMessageBox::Critical;
}

// The question before the main window closes names what still goes out to
// the boards; none when nothing does.
QString CloseQuestion(bool scoring, bool cycling)
{
    if (scoring && cycling)
        return QStringLiteral("Scoring and the results cycle are running. Stop them and close Orvane?");
    if (scoring)
        return QStringLiteral("Scoring is running. Stop it and close Orvane?");
    if (cycling)
        return QStringLiteral("The results cycle is running. Stop it and close Orvane?");
    return {};
}

// "Text Files|*.TXT" as a file dialog writes it: "Text Files (*.TXT)".
QString QtFileFilter(const QString& filter)
{
    // Only a filter with exactly one '|' is rewritten. For example, "A|*.a|B" has three parts and
    // is returned unchanged.
    const QStringList parts = filter.split(QLatin1Char('|'));
    return parts.size() == 2 ? QStringLiteral("%1 (%2)").arg(parts[0], parts[1]) : filter;
}

// A drop-down list as wide as its longest entry, whatever the box's width.
void FitListWidth(QComboBox* box)
{
    // The minimum width is the widest item text, plus two average characters, plus a scroll bar.
    // For example, a widest item of 200 with a 7-pixel character and a 16-pixel bar gives 230. It
    // is only a minimum, so a wider box keeps its own width.
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    const int scrollBar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    box->view()->setMinimumWidth(widest + 2 * box->fontMetrics().averageCharWidth() + scrollBar);
}

void selectByData(QComboBox* box, const QVariant& value)
{
    // findData gives -1 when no item carries the value, and index -1 leaves the box with no
    // selection.
    box->setCurrentIndex(box->findData(value));
}

} // namespace

// Only makeLink is filled in here. The install function is moved into the lambda, and the link's
// dialogs get the window passed as `owner` as their parent.
MainWindowOptions ProgramWindowOptions(
    std::function<void(std::function<void(QObject*, std::exception_ptr)> handler)> install)
{
    MainWindowOptions options;
    // The link reads the meet-server settings when it is made, in the
    // window's constructor; a failure there is shown by FormCreate.
    options.makeLink = [install = std::move(install)](QWidget* owner) {
        return std::make_unique<ServerConnectionLink>(std::make_unique<WidgetServerConnectionUi>(owner), install);
    };
    return options;
}

// The members after life_ are initialised from it, so life_ must be declared before them in the
// class: initialisers run in declaration order, not in the order written here.
TfrmOVMain::TfrmOVMain(MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent)
    , options_(std::move(options))
    , life_(std::make_unique<ProgramLife>(static_cast<ProgramOperator&>(*this),
          ProgramLife::Options {options_.feeds, options_.requestTermination, options_.arguments}))
    , display_(life_->Display())
    , GeneratorSettings_(life_->Settings())
    , datasets_(life_->Datasets())
    , choices_(life_->Choices())
    , feeds_(&life_->Feeds())
    , scoring_(&life_->Scoring())
    , ncaa_(&life_->Ncaa())
{
    // Start and Stop filter presses by the time of this clock, so a default is put in when the
    // caller gives none.
    if (!options_.pressClock)
        options_.pressClock = SteadyTickCount;
    setObjectName(QStringLiteral("frmOVMain"));
    // A now-up port that cannot be bound stays in the status bar until it is.
    ConnectGuarded(feeds_, &NowUpFeeds::listenProblemChanged, this,
        [](const QString& problem) { SetOngoingProblem(QStringLiteral("now-up feeds"), problem); });
    // Order matters here. The widgets must exist before they are bound, and they must be bound
    // before the core gets the window's callbacks. The link is made last, with this window as the
    // owner of its dialogs, and only when the options provide a maker.
    buildWindow();
    bindControls();
    life_->SetWindow(programWindow());
    if (options_.makeLink)
        life_->MakeLink([this] { return options_.makeLink(this); });
}

TfrmOVMain::~TfrmOVMain()
{
    // The core must not call back into a window that is gone; the display
    // context (and its link) goes with the window.
    SetErrorStatusSink({});
    // The board is closed here, while the display context it belongs to still exists.
    display_.Board().Close();
    // The status window shows this window's image.
    delete outputStatus_.data();
}

const QString& TfrmOVMain::ServerName() const
{
    // The reference is to the core's own string, so it is valid only while life_ exists.
    return life_->ServerName();
}

// ---- The controls' bindings and the output group ----------------------------------

void TfrmOVMain::bindControls()
{
    // The session boxes and the rows' check boxes set the generator state
    // before any other handler of theirs runs.
    for (int side = 1; side <= 2; ++side) {
        // These lambdas ignore the new index. syncGenerator reads every control again on each
        // change.
        for (QComboBox* combo : cboSession[side - 1])
            ConnectGuarded(combo, &QComboBox::currentIndexChanged, this, [this] { syncGenerator(); });
        for (int event = 1; event <= 6; ++event) {
            const StatusRow& row = statusRow(event, side);
            ConnectGuarded(row.display, &QCheckBox::toggled, this, [this] { syncGenerator(); });
            ConnectGuarded(row.pause, &QCheckBox::toggled, this, [this] { syncGenerator(); });
        }
    }
    // Timer2 writes the output each time it fires. Its interval and running state are set by
    // applyScoringView.
    ConnectGuarded(Timer2, &QTimer::timeout, this, [this] { Timer2Tick(); });

    // The operator's choice counts only when it changes the value: picking
    // the meet or group already chosen keeps the sessions and rows as they
    // are. The program sets these boxes with their signals blocked.
    ConnectGuarded(dblcboMeets, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 comes from clearing the list or from selecting no item, and it selects no meet.
        if (index < 0)
            return;
        // The meets dataset moves to the chosen record first, because the change handler reads the
        // selected meet from it.
        datasets_.Meets.Locate(QStringLiteral("MeetID"), dblcboMeets->itemData(index));
        dblcboMeetsChange();
    });
    for (int side = 1; side <= 2; ++side) {
        ConnectGuarded(dblcboEvent[side - 1], &QComboBox::currentIndexChanged, this, [this, side](int index) {
            if (index < 0)
                return;
            // The dataset's event group for this side is set before the rows are rebuilt, since
            // dblcboEvent1Change reads that side's event count and names from it.
            datasets_.SelectEventGroup(side, dblcboEvent[side - 1]->itemData(index).toInt());
            dblcboEvent1Change(side);
        });
        // Only the first session box of each side changes the count of rotation buttons.
        ConnectGuarded(
            cboSession[side - 1][0], &QComboBox::currentIndexChanged, this, [this] { cboSession1PropertiesChange(); });
    }
    ConnectGuarded(chkDual, &QCheckBox::clicked, this, [this] { chkDualClick(); });
    // NCAA mode runs the same handler as Dual, because it enables the rotation group and changes
    // the primary-session note.
    ConnectGuarded(chkNCAA, &QCheckBox::clicked, this, [this] { chkDualClick(); });
    ConnectGuarded(rotationGroup, &QButtonGroup::idClicked, this, [this](int id) {
        // The button id is the 0-based index given in buildRotationButtons.
        rotation_.itemIndex = id;
        syncGenerator();
    });
    ConnectGuarded(outputGroup, &QButtonGroup::buttonClicked, this, [this] { rdoVireonClick(); });
    ConnectGuarded(chkSTXETX, &QCheckBox::toggled, this, [this] { syncGenerator(); });
    // The link asks the check box each time it needs to know, so a toggle applies at once without
    // a handler.
    display_.link.SetDebugIOEnabledSource([this] { return chkDebugIO->isChecked(); });
    ConnectGuarded(dxbtnLocateServer, &QPushButton::clicked, this, [this] { dxbtnLocateServerClick(); });
    ConnectGuarded(dxbtnDisplayResults, &QPushButton::clicked, this, [this] { dxbtnDisplayResultsClick(); });
    ConnectGuarded(btnScoreStart, &QPushButton::clicked, this, [this] { btnScoreStartClick(); });
    ConnectGuarded(btnScoreStop, &QPushButton::clicked, this, [this] { btnScoreStopClick(); });
    ConnectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectGuarded(dxbtnSetupUnits, &QPushButton::clicked, this, [this] { dxbtnSetupUnitsClick(); });
    ConnectGuarded(dxbtnAbout, &QPushButton::clicked, this, [this] { dxbtnAboutClick(); });
    ConnectGuarded(btnSelectFile, &QPushButton::clicked, this, [this] { btnSelectFileClick(); });
    // The dialog is kept in a callable member that btnSelectFileClick calls. It answers nothing
    // when the operator cancels or chooses no file.
    runSaveDialog = [this](const SaveFileRequest& request) -> std::optional<QString> {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.filter.isEmpty())
            dialog.setNameFilter(QtFileFilter(request.filter));
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    // clicked fires only on the operator's click, not on setChecked, so restoreSelection's
    // setChecked does not reach scoring through this handler.
    ConnectGuarded(chkPause, &QCheckBox::clicked, this, [this](bool checked) {
        scoring_->chkPauseClick(checked);
        saveChoices();
    });
    // Timers 1 and 3 go straight to scoring. Their intervals and whether they run come from
    // scoring as well, through applyScoringView.
    ConnectGuarded(Timer1, &QTimer::timeout, this, [this] { scoring_->Timer1Timer(); });
    ConnectGuarded(Timer3, &QTimer::timeout, this, [this] { scoring_->Timer3Timer(); });

    // Scoring calls this whenever its buttons, status panel or timer settings change.
    scoring_->viewChanged = [this] { applyScoringView(); };
    // A tick that failed (not a lost connection) is named in the status bar
    // until the ticks go through again.
    scoring_->tickProblemChanged
        = [](const QString& problem) { SetOngoingProblem(QStringLiteral("score ticks"), problem); };
    // So is a graphics server that does not take the scores.
    scoring_->outputProblemChanged
        = [](const QString& problem) { SetOngoingProblem(QStringLiteral("graphics server"), problem); };
    // Checked events the boards have no slot for are named while it is so.
    scoring_->noBoardSlotChanged = [](const QString& text) { SetOngoingProblem(QStringLiteral("board slots"), text); };
    // Scores that wait for a gymnast stay named in the status line, beside
    // its passing messages, while they wait.
    scoring_->unjoinedChanged = [this](const QString& text) {
        // The label is made on the first text that is not empty. An empty text before then makes
        // nothing.
        if (!lblUnjoined) {
            if (text.isEmpty())
                return;
            lblUnjoined = named(new QLabel, QStringLiteral("lblUnjoined"));
            statusBar()->addPermanentWidget(lblUnjoined);
        }
        lblUnjoined->setText(text);
        lblUnjoined->setToolTip(text);
        lblUnjoined->setVisible(!text.isEmpty());
    };
    // Scores another copy on the server takes from these boards: one box a
    // run, and the status line names them until the next Start.
    scoring_->takenElsewhereChanged = [this](const QString& status, const QString& box) {
        // An empty status ends the notice. A status with a box text shows the box and keeps the
        // status. A status alone only stays in the status line.
        const QString part = QStringLiteral("scores taken elsewhere");
        const QString caption = QString::fromLatin1(ScoringController::TakenElsewhereCaption);
        if (status.isEmpty()) {
            ErrorNoticeEnded(part);
        } else if (!box.isEmpty()) {
            ShowErrorNotice(BoxRequest(this, QMessageBox::Warning, caption, box), part, status);
        } else {
            SetOngoingProblem(part, ErrorNoticeLine(caption, status));
        }
    };
    scoring_->editableChanged = [this](const EditableChoices& editable) { applyEditableChoices(editable); };
    // Every tick reports each free event's row, nearly always as it shows
    // already: a text an edit shows is not set again (that would lay it out
    // anew for nothing).
    scoring_->Status().changed = [this](int event, int side, const RowStatus& status) {
        // Each row has three edits, and each is set only when its text differs.
        const StatusRow& row = statusRow(event, side);
        const std::pair<QLineEdit*, const QString*> cells[]
            = {{row.num, &status.EditNum}, {row.score, &status.EditScore}, {row.wait, &status.EditWait}};
        for (const auto& [edit, text] : cells)
            if (edit->text() != *text)
                edit->setText(*text);
    };
    // Scoring calls these hooks to reload the selection and to open or close the gymnasts table.
    scoring_->hooks.refreshSelection = [this] {
        datasets_.RefreshSelection();
        syncGenerator();
    };
    scoring_->hooks.setGymnastsOpen = [this](bool open) {
        if (open)
            datasets_.Gymnasts.Open();
        else
            datasets_.Gymnasts.Close();
    };

    bindNcaaAndSample();

    // Running the Dual handler once sets the side-2 controls and the rotation group to match the
    // check boxes' starting state.
    chkDualClick();
    sizeWindow();
}

QWidget* TfrmOVMain::buildOutputGroup()
{
    auto* outputBox = named(new QGroupBox(QStringLiteral("Output")), QStringLiteral("dxRibbonGroupOutput"));
    auto* outputLayout = new QGridLayout(outputBox);
    outputGroup = new QButtonGroup(this);
    // Three buttons to a column, as many columns as there are output types;
    // the check boxes take the column after them and the file row the row
    // below.
    constexpr int rows = 3;
    // The division rounds up. For example, 7 output types give (7+2)/3 = 3 columns, so the check
    // boxes take column 3.
    const int columns = (int(OutputTypes().size()) + rows - 1) / rows;
    int i = 0;
    for (const OutputDescriptor& d : OutputTypes()) {
        auto* radio = named(new QRadioButton(QString::fromLatin1(d.label)), QString::fromLatin1(d.buttonName));
        outputGroup->addButton(radio);
        // Buttons fill down before across. The fifth button (i = 4) lands at row 1, column 1.
        outputLayout->addWidget(radio, i % rows, i / rows);
        // Checked as the settings have it without any values.
        radio->setChecked(d.flag.DefaultBool());
        // outputButtons keeps the order of OutputTypes(). checkedOutput and applyOutputChoice both
        // rely on this, because they pair the two by the same index.
        outputButtons.push_back(radio);
        ++i;
    }
    chkNCAA = named(new QCheckBox(QStringLiteral("NCAA Mode")), QStringLiteral("chkNCAA"));
    outputLayout->addWidget(chkNCAA, 0, columns);
    chkDebugIO = named(new QCheckBox(QStringLiteral("Debug IO Output?")), QStringLiteral("chkDebugIO"));
    outputLayout->addWidget(chkDebugIO, 1, columns);
    chkSTXETX = named(new QCheckBox(QStringLiteral("Include STX/ETX characters?")), QStringLiteral("chkSTXETX"));
    outputLayout->addWidget(chkSTXETX, 2, columns);
    // The file row: a long file name is shortened in the middle (the
    // tooltip shows it whole) and never widens the window.
    btnSelectFile = named(new QPushButton(QStringLiteral("Select File")), QStringLiteral("btnSelectFile"));
    outputLayout->addWidget(btnSelectFile, rows, 0);
    auto* fileName = new ElidedLabel;
    fileName->setElideMode(Qt::ElideMiddle);
    // The preferred width is 16 'x' widths. An Ignored horizontal policy lets the layout shrink or
    // widen the label whatever the length of its text.
    fileName->setPreferredWidth(fileName->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 16);
    fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblFileName = named(fileName, QStringLiteral("lblFileName"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(lblFileName, 1);
    lblStatus = named(new QLabel, QStringLiteral("lblStatus"));
    fileRow->addWidget(lblStatus);
    Button1 = named(new QPushButton(QStringLiteral("Output Status")), QStringLiteral("Button1"));
    fileRow->addWidget(Button1);
    // The file row starts in column 1 and spans columns + 1 columns, so it reaches the stretch
    // column set below.
    outputLayout->addLayout(fileRow, rows, 1, 1, columns + 1);
    // A wider window gives the room to the file name.
    outputLayout->setColumnStretch(columns + 1, 1);
    return outputBox;
}

QList<QWidget*> TfrmOVMain::side2Controls() const
{
    // These are the side-2 controls that the Dual check box enables and disables.
    QList<QWidget*> controls {grpStatusSide[1], dblcboEvent[1]};
    for (QComboBox* box : cboSession[1])
        controls << box;
    controls << sideLabels[1];
    for (int event = 1; event <= 6; ++event) {
        const StatusRow& row = statusRow(event, 2);
        controls << row.event << row.display << row.pause << row.num << row.score << row.wait;
    }
    return controls;
}

// ---- Creation, show and close ------------------------------------------------------

void TfrmOVMain::message(QMessageBox::Icon icon, const QString& captionText, const QString& text)
{
    MessageBox(BoxRequest(this, icon, captionText, text));
}

void TfrmOVMain::Tell(const Message& message)
{
    MessageBox(BoxRequest(this, BoxIcon(message.icon), message.caption, message.text));
}

void TfrmOVMain::Notice(const Message& message, const QString& part, const QString& status)
{
    // The box is shown and `part` is recorded with `status`, so the status line keeps naming it
    // until NoticeEnded is called for the same part.
    ShowErrorNotice(BoxRequest(this, BoxIcon(message.icon), message.caption, message.text), part, status);
}

void TfrmOVMain::NoticeEnded(const QString& part, const QString& note)
{
    ErrorNoticeEnded(part, note);
}

void TfrmOVMain::ResetNotices()
{
    ResetErrorNotices();
}

// The core reaches the window only through these callbacks. Each captures this, and they live in
// life_, which the window owns.
ProgramWindow TfrmOVMain::programWindow()
{
    ProgramWindow w;
    w.selection = [this] { return windowSelection(); };
    w.names = [this] { return choiceNames(); };
    w.output = [this] { return outputChoice(); };
    w.applyOutputChoice = [this](const OutputChoice& choice) { applyOutputChoice(choice); };
    w.restoreSelection
        = [this](const WindowSelection& selection, const ChoiceNames& names) { restoreSelection(selection, names); };
    w.tablesOpened = [this] { fillLookupLists(); };
    w.selectLastMeet = [this] { selectLastMeet(); };
    w.eventGroupChanged = [this](int side) { dblcboEvent1Change(side); };
    w.dualChanged = [this] { chkDualClick(); };
    w.choicesChanged = [this] { syncGenerator(); };
    // The answer is true while a results window still exists, that is, when it refused to close.
    // It is false when none was ever opened.
    w.closeResults = [this] { return closeResultsWindow && closeResultsWindow(); };
    w.resultsCycling = [this] { return frmResultsGraphic && frmResultsGraphic->Cycle().Running(); };
    w.stopResultsCycle = [this] {
        if (frmResultsGraphic)
            frmResultsGraphic->Cycle().btnStopClick();
    };
    // The state is taken only from an open results window. With none open there is nothing to
    // keep.
    w.resultsState = [this]() -> std::optional<ResultsWindowState> {
        if (frmResultsGraphic)
            return frmResultsGraphic->SavedState();
        return std::nullopt;
    };
    w.reopenResults = [this](const ResultsWindowState& state) { reopenResultsWindow(state); };
    w.restartNoteChanged = [this](const QString& text) { showRestartNote(text); };
    return w;
}

void TfrmOVMain::FormCreate()
{
    // The core starts with the four timers, which a lost connection stops. If Start fails, the
    // function returns before the status sink and the lock problem are set up.
    dxRibbon1->setCurrentWidget(dxTabMain);
    if (!life_->Start({Timer1, Timer2, Timer3, Timer4}))
        return;
    // The status line: the last note or passing failure, then every failure
    // still going on, until it ends.
    SetErrorStatusSink([this, note = QString()](const QString& captionText, const QString& text) mutable {
        const QStringList items = StatusLineItems(
            note, captionText.isEmpty() ? QString() : ErrorNoticeLine(captionText, text), text, OngoingErrorNotices());
        // Many failures at once may not fit the line: the tip holds them all.
        statusBar()->setToolTip(items.join(QLatin1Char('\n')));
        // The line reads "HH:mm:ss  first  |  second …". When there are no items, the message is
        // cleared.
        statusBar()->showMessage(items.isEmpty()
                ? QString()
                : QStringLiteral("%1  %2").arg(
                    QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), items.join(QStringLiteral("  |  "))));
    });
    // The lock problem found in main is shown as an ongoing failure from the start.
    if (!options_.lockProblem.isEmpty())
        SetOngoingProblem(QStringLiteral("one-copy lock"), options_.lockProblem);
    life_->TellPasswordFileProblems();
}

void TfrmOVMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show runs FormShow. A later show, such as after the window is restored from
    // minimised, skips it.
    if (shown_)
        return;
    shown_ = true;
    // RunGuarded sends an exception thrown while the core shows itself to the guarded handler, not
    // out of the show event.
    RunGuarded(this, [this] { FormShow(); });
}

void TfrmOVMain::FormShow()
{
    life_->Show();
}

// ---- Keeping the choices, restart --------------------------------------------------

WindowSelection TfrmOVMain::windowSelection() const
{
    WindowSelection s;
    // 0 stands for no meet selected, and restoreSelection then restores no meet.
    s.MeetID = datasets_.SelectedMeetID().value_or(0);
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        s.EventGroup[k] = dblcboEvent[k]->currentData().toInt();
        for (int box = 0; box < 4; ++box)
            s.Sessions[k][box] = sessionText(side, box);
        for (int event = 1; event <= 6; ++event) {
            s.Display[k][event - 1] = statusRow(event, side).display->isChecked();
            s.Paused[k][event - 1] = statusRow(event, side).pause->isChecked();
        }
    }
    s.Dual = chkDual->isChecked();
    s.PauseAll = chkPause->isChecked();
    s.RotationItem = rotation_.itemIndex;
    return s;
}

void TfrmOVMain::saveChoices()
{
    // While a selection is being restored, each control it sets would otherwise save a
    // half-restored selection. The one save comes from the final syncGenerator.
    if (restoring_)
        return;
    life_->SaveChoices(windowSelection(), outputChoice());
}

ChoiceNames TfrmOVMain::choiceNames() const
{
    ChoiceNames names;
    names.meet = dblcboMeets->currentText();
    for (int k = 0; k < 2; ++k) {
        names.eventGroup[k] = dblcboEvent[k]->currentText();
        for (int box = 0; box < 4; ++box)
            names.sessions[k][box] = cboSession[k][box]->currentText();
    }
    return names;
}

void TfrmOVMain::restoreSelection(const WindowSelection& s, const ChoiceNames& names)
{
    // An entry counts as the saved one when its number is there under the
    // saved name (a note without names goes by the number alone).
    const auto sameAt = [](QComboBox* box, const QVariant& value, const QString& name) {
        // A saved meet 12 named "Spring" is matched only when an entry with data 12 still reads
        // "Spring". An empty saved name accepts any entry with data 12.
        const int index = box->findData(value);
        return index >= 0 && (name.isEmpty() || box->itemText(index) == name) ? index : -1;
    };
    restoring_ = true;
    // The meet comes back only when its ID is not 0 and matches by number and name. Sessions below
    // depend on this.
    const bool meetBack = s.MeetID != 0 && sameAt(dblcboMeets, s.MeetID, names.meet) >= 0;
    if (meetBack) {
        // Signals are blocked so the operator's handler does not run. The dataset move and the
        // change handler are run here once, explicitly.
        const QSignalBlocker block(dblcboMeets);
        selectByData(dblcboMeets, s.MeetID);
        datasets_.Meets.Locate(QStringLiteral("MeetID"), s.MeetID);
        dblcboMeetsChange();
    }
    for (int side = 1; side <= 2; ++side) {
        QComboBox* box = dblcboEvent[side - 1];
        const std::int32_t group = s.EventGroup[side - 1];
        // An event group is skipped when none was saved, when it no longer matches, or when it is
        // already shown. Skipping the shown group avoids rebuilding its rows for nothing.
        if (group == 0 || sameAt(box, group, names.eventGroup[side - 1]) < 0 || box->currentData().toInt() == group)
            continue;
        {
            const QSignalBlocker block(box);
            selectByData(box, group);
        }
        datasets_.SelectEventGroup(side, group);
        dblcboEvent1Change(side);
    }
    // setChecked does not emit clicked, so the Dual handler is called by hand.
    chkDual->setChecked(s.Dual);
    chkDualClick();
    for (int side = 1; side <= 2; ++side) {
        const int k = side - 1;
        // Sessions belong to their meet: none is put back into another meet.
        for (int box = 0; box < 4; ++box) {
            QComboBox* combo = cboSession[k][box];
            const int index = meetBack ? sameAt(combo, s.Sessions[k][box], names.sessions[k][box]) : -1;
            // A session that is not restored falls back to index 0, the empty entry that
            // LoadSessions puts first.
            combo->setCurrentIndex(std::max(index, 0));
        }
        for (int event = 1; event <= 6; ++event) {
            statusRow(event, side).display->setChecked(s.Display[k][event - 1]);
            statusRow(event, side).pause->setChecked(s.Paused[k][event - 1]);
        }
    }
    chkPause->setChecked(s.PauseAll);
    // The saved rotation is used only if a button with that id exists under the current count.
    // Otherwise the current index stays.
    if (auto* button = rotationGroup->button(s.RotationItem)) {
        rotation_.itemIndex = s.RotationItem;
        button->setChecked(true);
    }
    // The flag is cleared before syncGenerator so that its saveChoices stores the restored
    // selection.
    restoring_ = false;
    syncGenerator();
}

void TfrmOVMain::reopenResultsWindow(const ResultsWindowState& state)
{
    // No results window is opened again while the program is closing.
    if (life_->Closing())
        return;
    // The results window is made or brought forward first, so the state restore finds it.
    dxbtnDisplayResultsClick();
    if (frmResultsGraphic)
        frmResultsGraphic->RestoreState(state);
}

void TfrmOVMain::showRestartNote(const QString& text)
{
    if (!lblRestart) {
        lblRestart = named(new QLabel, QStringLiteral("lblRestart"));
        // Wrapped in a column of its own, so the status line's messages keep
        // the room to be read whole.
        lblRestart->setWordWrap(true);
        // The note wraps within 60 to 64 average characters, which gives it a column of fixed
        // width.
        lblRestart->setMinimumWidth(lblRestart->fontMetrics().averageCharWidth() * 60);
        lblRestart->setMaximumWidth(lblRestart->fontMetrics().averageCharWidth() * 64);
        statusBar()->addPermanentWidget(lblRestart);
    }
    lblRestart->setText(text);
}

void TfrmOVMain::Timer2Tick()
{
    // The output type is read before the tick. When the tick reports no status, only a file output
    // shows the success text.
    const OutputType type = display_.generator.output;
    try {
        if (const auto status = Timer2Timer(display_))
            lblStatus->setText(*status);
        else if (type == OutputType::File)
            lblStatus->setText(QString::fromLatin1(XmlStatusSuccess));
        // outputFailing_ ensures the ended-notice with its note is given once, on the first
        // success after a failure.
        if (outputFailing_)
            ErrorNoticeEnded(QString::fromLatin1(OutputFilePart), QStringLiteral("The output file is written again."));
        outputFailing_ = false;
    } catch (const FileError& e) {
        // Not through the application's handler: the timer goes on, and the
        // next tick writes the file as soon as the cause is gone.
        outputFailing_ = true;
        lblStatus->setText(QString::fromLatin1(XmlStatusFailed));
        ShowErrorNotice(BoxRequest(this, QMessageBox::Critical, QStringLiteral("Output File Error"),
                            e.message()
                                + QStringLiteral("\r\rOrvane tries again every 2 seconds; the file is written as "
                                                 "soon as the cause is gone.")),
            QString::fromLatin1(OutputFilePart));
    }
}

void TfrmOVMain::closeEvent(QCloseEvent* event)
{
    // The question is skipped when the core is already closing, or when the window was never
    // shown.
    if (life_->Closing() || !shown_) {
        event->accept();
        return;
    }
    // Closing this window ends the program: scores or result screens that
    // still go out to the boards are not stopped without a question.
    const bool cycling = frmResultsGraphic && frmResultsGraphic->Cycle().Running();
    // The question names scoring when it is in any state but Stopped, and the cycle when the
    // results window is cycling.
    const QString question = CloseQuestion(scoring_->State() != ScoringState::Stopped, cycling);
    if (!question.isEmpty()) {
        MessageBoxRequest request = BoxRequest(this, QMessageBox::Question, QStringLiteral("Orvane"), question);
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.defaultButton = QMessageBox::No;
        // No is the default. Any answer but Yes, including closing the box, keeps the window open.
        if (MessageBox(request) != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    RunGuarded(this, [this] {
        // Not through the Stop button's handler: its filter of a double
        // press must not keep a close from stopping.
        if (scoring_->State() != ScoringState::Stopped)
            scoring_->btnScoreStopClick();
        // The results window goes with this one, its cycle stopped first
        // (a cycling results window refuses to close).
        if (frmResultsGraphic) {
            if (frmResultsGraphic->Cycle().Running())
                frmResultsGraphic->Cycle().btnStopClick();
            frmResultsGraphic->close();
            // The results window is deleted at once after close, so none of it remains when
            // FormClose hands the output choice to the core.
            delete frmResultsGraphic.data();
        }
        FormClose();
    });
    event->accept();
    // No other window keeps the program alive once this one is closed.
    life_->RequestTermination();
}

void TfrmOVMain::FormClose()
{
    // The scoring timers stop before the core closes with the output choice that is kept.
    Timer1->stop();
    Timer3->stop();
    life_->Close(outputChoice());
}

void TfrmOVMain::fillLookupLists()
{
    // The meets list is cleared and refilled with signals blocked. Ending at index -1 leaves no
    // meet chosen until selectLastMeet or restoreSelection sets one.
    const QSignalBlocker blockMeets(dblcboMeets);
    dblcboMeets->clear();
    const Dataset& meets = datasets_.Meets;
    // Each item's text is the record's Name and its data is the MeetID. Later lookups by findData
    // match on these IDs.
    for (int i = 0; i < meets.RecordCount(); ++i)
        dblcboMeets->addItem(
            meets.Record(i).value(QStringLiteral("Name")).toString(), meets.Record(i).value(QStringLiteral("MeetID")));
    dblcboMeets->setCurrentIndex(-1);
    for (int side = 1; side <= 2; ++side) {
        QComboBox* box = dblcboEvent[side - 1];
        const QSignalBlocker blockEvents(box);
        box->clear();
        const Dataset& groups = datasets_.EventDisp(side);
        for (int i = 0; i < groups.RecordCount(); ++i)
            box->addItem(groups.Record(i).value(QStringLiteral("Group")).toString(),
                groups.Record(i).value(QStringLiteral("EventID")));
        box->setCurrentIndex(-1);
    }
    for (QComboBox* box : {dblcboMeets, dblcboEvent[0], dblcboEvent[1]})
        FitListWidth(box);
}

void TfrmOVMain::selectLastMeet()
{
    // When there is no last meet, the list keeps no selection.
    if (const auto meet = datasets_.SelectLastMeet()) {
        const QSignalBlocker block(dblcboMeets);
        selectByData(dblcboMeets, *meet);
        dblcboMeetsChange();
    }
}

// ---- Output choice ---------------------------------------------------------------------

OutputType TfrmOVMain::checkedOutput() const
{
    // The first checked button in OutputTypes order gives the type. None results when no button is
    // checked.
    for (std::size_t k = 0; k < outputButtons.size(); ++k)
        if (outputButtons[k]->isChecked())
            return OutputTypes()[k].type;
    return OutputType::None;
}

void TfrmOVMain::applyOutputChoice(const OutputChoice& choice)
{
    // An exclusive button group does not let its checked button be unchecked. Exclusivity is
    // lifted so that every button can be cleared when choice.output matches none of them.
    outputGroup->setExclusive(false);
    for (std::size_t k = 0; k < outputButtons.size(); ++k)
        outputButtons[k]->setChecked(choice.output == OutputTypes()[k].type);
    outputGroup->setExclusive(true);
    chkNCAA->setChecked(choice.NCAAMode);
    // The file name goes into the settings before rdoVireonClick, whose syncGenerator copies it
    // into the generator.
    GeneratorSettings_.OutputFileName = choice.OutputFileName;
    chkSTXETX->setChecked(choice.STXETX);
    showFileName(choice.OutputFileName);
    rdoVireonClick();
}

OutputChoice TfrmOVMain::outputChoice() const
{
    // The file name comes from the settings, not from the label, which may be shortened.
    return {checkedOutput(), chkNCAA->isChecked(), GeneratorSettings_.OutputFileName, chkSTXETX->isChecked()};
}

void TfrmOVMain::showFileName(const QString& fileName)
{
    lblFileName->setText(fileName);
    lblFileName->setToolTip(fileName);
}

void TfrmOVMain::rdoVireonClick()
{
    // The file controls and the STX/ETX box are shown only for the types the display rules name.
    // The generator is then updated for the new type.
    const OutputType type = checkedOutput();
    btnSelectFile->setVisible(ShowsFileControls(type));
    lblFileName->setVisible(ShowsFileControls(type));
    lblStatus->setVisible(ShowsFileControls(type));
    chkSTXETX->setVisible(ShowsStxEtx(type));
    syncGenerator();
}

// ---- The generator state the composition reads -------------------------------------------

void TfrmOVMain::syncGenerator()
{
    // The check boxes and lists are copied into the generator state that the composition reads.
    // choices_ then gets the sessions, pauses and intervals for the pollers and Start.
    GeneratorState& g = display_.generator;
    for (int side = 1; side <= 2; ++side)
        for (int event = 1; event <= 6; ++event)
            g.setChkEvent(event, side, statusRow(event, side).display->isChecked());
    g.chkDual = chkDual->isChecked();
    g.EventDisp1 = datasets_.EventGroup(1);
    g.EventDisp2 = datasets_.EventGroup(2);
    // Made once when the choice changes, so what an output remembers stays.
    ChooseOutput(display_, checkedOutput());
    g.NameFormat = GeneratorSettings_.NameFormat;
    g.chkSTXETX = chkSTXETX->isChecked();
    g.OutputFileName = GeneratorSettings_.OutputFileName;
    g.rotationItemIndex = rotation_.itemIndex;
    ApplySelectedMeet(g, choices_, datasets_.CurrentMeet());

    // What the pollers and Start read.
    for (int side = 1; side <= 2; ++side) {
        SideChoices& choice = choices_.side(side);
        for (int box = 0; box < 4; ++box)
            choice.sessions[box] = sessionText(side, box);
        for (int event = 1; event <= 6; ++event)
            choice.paused[event - 1] = statusRow(event, side).pause->isChecked();
    }
    choices_.chkNCAA = chkNCAA->isChecked();
    choices_.chkPause = chkPause->isChecked();
    choices_.Interval = GeneratorSettings_.Interval;
    choices_.IntervalMax = GeneratorSettings_.IntervalMax;
    choices_.CycleRate = GeneratorSettings_.CycleRate;
    // The status rows show no score of choices left behind.
    scoring_->ChoicesChanged();
    saveChoices();
}

// ---- Start, Stop and Pause ------------------------------------------------------------------

void TfrmOVMain::btnScoreStartClick()
{
    // The press is taken only if scoring accepts its time. A press too soon after the last Start
    // or Stop is dropped.
    if (!scoring_->TakeStartStopPress(options_.pressClock()))
        return;
    ResetErrorNotices();
    // Start reads choices_, so the controls are copied in just before it.
    syncGenerator();
    if (const auto failure = scoring_->btnScoreStartClick()) {
        message(QMessageBox::Critical, failure->caption, failure->text);
        // The failure names the missing choice, and focus moves to the control that sets it.
        controlOf(failure->focus)->setFocus();
    }
}

QWidget* TfrmOVMain::controlOf(MissingChoice choice) const
{
    // A missing first session of side 1 or 2 leads to that side's first session box. OutputFile,
    // and any value outside the switch, lead to Select File.
    switch (choice) {
    case MissingChoice::Session1:
        return cboSession[0][0];
    case MissingChoice::Session2:
        return cboSession[1][0];
    case MissingChoice::OutputFile:
        break;
    }
    return btnSelectFile;
}

void TfrmOVMain::applyEditableChoices(const EditableChoices& editable)
{
    // Scoring decides which choices may change. For example, choices that feed running scores are
    // turned off while it runs.
    chkDual->setEnabled(editable.dual);
    dblcboMeets->setEnabled(editable.meet);
    for (int k = 0; k < 2; ++k) {
        dblcboEvent[k]->setEnabled(editable.eventGroup[k]);
        for (QComboBox* box : cboSession[k])
            box->setEnabled(editable.sessions[k]);
    }
    dxbtnSetupUnits->setEnabled(editable.setup);
    dxbtnLocateServer->setEnabled(editable.server);
    btnClear->setEnabled(editable.clearAndSample);
    btnShowTest->setEnabled(editable.clearAndSample);
    chkEventTest->setEnabled(editable.clearAndSample);
    for (QRadioButton* radio : outputButtons)
        radio->setEnabled(editable.output);
    chkNCAA->setEnabled(editable.ncaa);
}

void TfrmOVMain::btnScoreStopClick()
{
    if (!scoring_->TakeStartStopPress(options_.pressClock()))
        return;
    ResetErrorNotices();
    scoring_->btnScoreStopClick();
    // The restart note no longer tells how scoring went on after the restart.
    if (lblRestart)
        life_->ShowRestartNote();
}

void TfrmOVMain::applyScoringView()
{
    btnScoreStart->setVisible(scoring_->StartVisible());
    btnScoreStop->setVisible(scoring_->StopVisible());
    const StatusPanel& panel = scoring_->grpStatus();
    grpStatus->setText(panel.text);
    QPalette palette = grpStatus->palette();
    // The panel gets the colour scoring gives it, and its text is always black.
    palette.setColor(QPalette::Window, QColor(panel.colour.red, panel.colour.green, panel.colour.blue));
    palette.setColor(QPalette::WindowText, Qt::black);
    grpStatus->setPalette(palette);
    const std::pair<QTimer*, TimerSetting> timers[] = {
        {Timer1, scoring_->Timer1()},
        {Timer2, scoring_->Timer2()},
        {Timer3, scoring_->Timer3()},
        {Timer4, scoring_->Timer4()},
    };
    // start() restarts a running timer, so an enabled timer is started only when it is not already
    // running. Its current countdown is kept.
    for (const auto& [timer, setting] : timers) {
        timer->setInterval(setting.intervalMs);
        if (!setting.enabled)
            timer->stop();
        else if (!timer->isActive())
            timer->start();
    }
}

// ---- Meet, event and session selection -------------------------------------------------

QString TfrmOVMain::sessionText(int side, int box) const
{
    // The first entry's data is empty, so no session gives an empty string.
    return cboSession[side - 1][box]->currentData().toString();
}

void TfrmOVMain::dblcboMeetsChange()
{
    // With no meet selected, event 0 is used, which matches no item and leaves both event lists
    // empty.
    const std::int32_t defaultEvent = datasets_.SelectedMeetID() ? datasets_.DefaultEventID() : 0;
    for (int side = 1; side <= 2; ++side) {
        QComboBox* box = dblcboEvent[side - 1];
        const QVariant old = box->currentData();
        datasets_.SelectEventGroup(side, defaultEvent);
        {
            const QSignalBlocker block(box);
            selectByData(box, defaultEvent);
        }
        // The rows are rebuilt only when the shown group changed. If both meets default to the
        // same event ID, the rows stay as they are.
        if (box->currentData() != old)
            dblcboEvent1Change(side);
    }
    // An open results window follows the newly chosen meet.
    if (resultsSetMeet) {
        if (const auto meet = datasets_.SelectedMeetID())
            resultsSetMeet(*meet);
    }
    // The sessions belong to the meet, so they are reloaded before the generator is synced.
    LoadSessions();
    syncGenerator();
}

void TfrmOVMain::LoadSessions()
{
    for (auto& side : cboSession)
        for (QComboBox* box : side) {
            const QSignalBlocker block(box);
            // Each box starts with an empty entry at index 0, which stands for no session.
            box->clear();
            box->addItem(QString());
        }
    datasets_.LoadSessions();
    for (const MemSession& session : datasets_.dxmemSessions)
        for (auto& side : cboSession)
            for (QComboBox* box : side) {
                const QSignalBlocker block(box);
                // Each item reads "code  description" and carries the code as data. Both sides get
                // the same list.
                box->addItem(QStringLiteral("%1  %2").arg(session.Session, session.Desc), session.Session);
            }
    for (auto& side : cboSession)
        for (QComboBox* box : side)
            FitListWidth(box);
    // The rotation count depends on the first sessions, which were just reset to empty.
    cboSession1PropertiesChange();
}

void TfrmOVMain::cboSession1PropertiesChange()
{
    // Nothing happens until the sessions table is open.
    if (!datasets_.Sessions.Active())
        return;
    const int n = datasets_.RotationButtonCount(sessionText(1, 0), chkDual->isChecked(), sessionText(2, 0));
    // The buttons are rebuilt only when SetCount reports that the count changed, so an unchanged
    // count keeps the operator's pick.
    if (rotation_.SetCount(n))
        buildRotationButtons();
    syncGenerator();
}

void TfrmOVMain::buildRotationButtons()
{
    for (QAbstractButton* button : rotationGroup->buttons()) {
        // The old buttons are taken out of the group before they are deleted.
        rotationGroup->removeButton(button);
        delete button;
    }
    for (int i = 0; i < rotation_.columns; ++i) {
        auto* button = named(new QRadioButton(QString::number(i + 1)), QStringLiteral("rgrpRotationItem%1").arg(i + 1));
        // The ids run from 0 to columns−1, the same range as rotation_.itemIndex.
        rotationGroup->addButton(button, i);
        rotationLayout->addWidget(button, 0, i);
    }
    // The current index is checked again if it still exists in the new row.
    if (auto* first = rotationGroup->button(rotation_.itemIndex))
        first->setChecked(true);
}

void TfrmOVMain::chkDualClick()
{
    const bool dual = chkDual->isChecked();
    for (QWidget* control : side2Controls())
        if (control)
            control->setEnabled(dual);
    // The rotation buttons are used only in NCAA mode.
    rgrpRotation->setEnabled(chkNCAA->isChecked());
    lblMust[0]->setText(PrimarySessionNote(dual, chkNCAA->isChecked()));
    if (datasets_.Sessions.Active())
        cboSession1PropertiesChange();
    syncGenerator();
}

void TfrmOVMain::dblcboEvent1Change(int side)
{
    // Rows up to the event count are shown. With 4 events, rows 5 and 6 are hidden and the bevel
    // spans rows 1 to 4.
    const int n = datasets_.NumEvents(side);
    const EventGroupRecord group = datasets_.EventGroup(side);
    QGridLayout* rows = rowsLayout[side - 1];
    int lastShown = 0;
    for (int event = 1; event <= 6; ++event) {
        const bool visible = event <= n;
        const StatusRow& row = statusRow(event, side);
        if (visible) {
            row.event->setText(FromWin1252(group.Event[event - 1]));
            lastShown = event;
        }
        QWidget* const controls[] = {row.event, row.num, row.score, row.wait, row.display, row.pause};
        for (QWidget* control : controls)
            control->setVisible(visible);
    }
    // The bevel down the pause column ends at the last row shown.
    QFrame* bevel = Bevel[side - 1];
    rows->removeWidget(bevel);
    if (lastShown > 0) {
        // The bevel starts at grid row 1, column 5, and spans lastShown rows.
        rows->addWidget(bevel, 1, 5, lastShown, 1);
        bevel->show();
    } else {
        // With no events shown, the bevel is hidden.
        bevel->hide();
    }
    syncGenerator();
}

// ---- Manage Servers ---------------------------------------------------------------------

void TfrmOVMain::dxbtnLocateServerClick()
{
    life_->ChangeServer();
}

// ---- Output Status, Setup, About and the output file ----------------------------------

void TfrmOVMain::Button1Click()
{
    const bool created = !outputStatus_;
    TfrmOutputStatus* window = ShowOutputStatus(outputStatus_, display_.image);
    // Only a newly made status window has its timer handed to the link, so the timer is added once
    // and a lost connection stops it.
    if (created && life_->Link())
        life_->Link()->AddTimer(window->Timer1);
}

void TfrmOVMain::dxbtnSetupUnitsClick()
{
    // Setup does not open while closing, or before the settings registry exists.
    if (life_->Closing() || !life_->AppRegistry())
        return;
    // The UDP client is disconnected before the dialog, which is given the device link and may
    // change its settings.
    display_.link.DisconnectUdpClient();
    {
        // The dialog lives in its own scope, so it is gone before SetupChanged and syncGenerator
        // read the settings.
        TfrmSetupUnits frmSetupUnits(GeneratorSettings_, *life_->AppRegistry(), display_.link, this);
        frmSetupUnits.exec();
    }
    life_->SetupChanged();
    syncGenerator();
}

void TfrmOVMain::dxbtnAboutClick()
{
    TfrmAbout frmAbout(ProductVersion(), LegalCopyright(), this);
    frmAbout.exec();
}

void TfrmOVMain::btnSelectFileClick()
{
    SaveFileRequest request;
    // The suffix and filter depend on the checked output type.
    const OutputFileDialog kind = OutputFileDialogFor(checkedOutput());
    request.defaultSuffix = kind.defaultExt;
    request.filter = kind.filter;
    request.fileName = GeneratorSettings_.OutputFileName;
    const std::optional<QString> chosen = runSaveDialog ? runSaveDialog(request) : std::nullopt;
    // Cancelling leaves the file name as it was.
    if (!chosen)
        return;
    showFileName(*chosen);
    GeneratorSettings_.OutputFileName = *chosen;
    syncGenerator();
}

// ---- Results ------------------------------------------------------------------------------

void TfrmOVMain::dxbtnDisplayResultsClick()
{
    // The window is made on the first click only. Later clicks just restore it and bring it to the
    // front.
    if (!frmResultsGraphic) {
        ResultsWindowEnv env;
        // With no link, the results window gets a default (invalid) database connection.
        env.meetDatabase = life_->Link() ? life_->Link()->MeetDatabase() : QSqlDatabase();
        // The meet is read from the current Meets record on each call. With no record, the fields
        // keep ResultsMainMeet's defaults.
        env.mainMeet = [this] {
            ResultsMainMeet meet;
            if (datasets_.Meets.HasRecord()) {
                meet.MeetID = datasets_.Meets.IntField(QStringLiteral("MeetID"));
                meet.NCAAMode = datasets_.Meets.BoolField(QStringLiteral("NCAAMode"));
                meet.UseAgeDiv = datasets_.Meets.BoolField(QStringLiteral("UseAgeDiv"));
                meet.Def_EventID = datasets_.Meets.IntField(QStringLiteral("Def_EventID"));
            }
            return meet;
        };
        env.display = &display_;
        env.addTimer = [this](QTimer* timer) {
            if (MeetServerLink* link = life_->Link())
                link->AddTimer(timer);
        };
        frmResultsGraphic = new TfrmResultsGraphic(std::move(env), this);
        // Asked to close, the results window refuses while its screens
        // cycle; once closed it goes at once, before the server changes.
        closeResultsWindow = [this] {
            // close() can be refused while the screens cycle. Only a closed window is deleted, and
            // QPointer then reads null.
            if (frmResultsGraphic && frmResultsGraphic->close())
                delete frmResultsGraphic.data();
            return !frmResultsGraphic.isNull();
        };
        resultsSetMeet = [this](std::int32_t meetID) {
            if (frmResultsGraphic)
                frmResultsGraphic->SetMeet(meetID);
        };
    }
    if (frmResultsGraphic->isMinimized())
        frmResultsGraphic->showNormal();
    frmResultsGraphic->show();
    frmResultsGraphic->raise();
    frmResultsGraphic->activateWindow();
}

} // namespace orvane
