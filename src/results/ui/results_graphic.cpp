/*
 * Runs the Display Results dialog. The operator chooses up to four meets with weights, an event
 * group and one of its events, AA or Team, filters from checked combos, and team settings. These
 * choices become queue lines, which a ResultCycle shows on the display board in turn. The
 * selection's datasets, the engine and the cycle are created first, because the widgets' handlers
 * call into them. FormCreate then fills the controls while selection_->Updating is raised, so that
 * filling them writes no settings back. Closing is refused while the cycle runs and asks before a
 * non-empty queue is lost. FormClose shuts things down once. SavedState and RestoreState carry the
 * queue and the timings across a restart.
 */
#include "results/ui/results_graphic.h"

#include "display/display_context.h"
#include "platform/registry_ini.h"
#include "platform/slot_guard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen_centre.h"
#include "results/results_settings.h"
#include "results/ui/hlv_checked_combo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTime>
#include <QTimer>
#include <QToolButton>

namespace orvane {

void TfrmResultsGraphic::setIndex(QButtonGroup* group, int index)
{
    // An id with no button leaves the group as it was.
    if (auto* button = group->button(index))
        button->setChecked(true);
}

TfrmResultsGraphic::TfrmResultsGraphic(ResultsWindowEnv env, QWidget* parent)
    : QDialog(parent)
    , env_(std::move(env))
    , Registry(std::make_unique<RegistryIniFile>(FamilyKey))
{
    setObjectName(QStringLiteral("frmResultsGraphic"));
    setWindowTitle(QStringLiteral("Display Results"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(false);
    // The engine and the cycle get the window itself as their ResultsContext and ResultCycleHost.
    // The cycle holds the engine, so the engine must exist first.
    selection_ = std::make_unique<ResultsSelection>(env_.meetDatabase);
    engine_ = std::make_unique<ResultsEngine>(static_cast<ResultsContext&>(*this));
    cycle_ = std::make_unique<ResultCycle>(
        *engine_, static_cast<ResultsContext&>(*this), static_cast<ResultCycleHost&>(*this), *env_.display);
    buildWindow();
    bindControls();
    // The cycle's timer is handed to the environment when it asks for it.
    if (env_.addTimer)
        env_.addTimer(cycle_->Timer1());
    // Runs last, once every control exists and is bound.
    FormCreate();
}

TfrmResultsGraphic::~TfrmResultsGraphic()
{
    // Nothing may call back into the window while its parts go.
    selection_->Unbind();
    for (THLVcxCheckedCombo* combo : {chkcboSession, chkcboLevels, chkcboAges, chkcboGyms, chkcboTeamID})
        combo->disconnect(this);
    // Reset in reverse order of creation: the cycle uses the engine, and both use the window's
    // selection.
    cycle_.reset();
    engine_.reset();
    selection_.reset();
}

// ---- The controls' bindings ---------------------------------------------------------

void TfrmResultsGraphic::bindControls()
{
    // Meet 1's box also brings the event group to that meet's default event.
    ConnectGuarded(dblcboMeet[0], &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            moveMeet(1, dblcboMeet[0]->itemData(index).toInt());
        dblcboMeet1Change();
    });
    // The other boxes only move their own meet's dataset.
    for (int m = 1; m < 4; ++m)
        ConnectGuarded(dblcboMeet[m], &QComboBox::currentIndexChanged, this, [this, m](int index) {
            if (index >= 0)
                moveMeet(m + 1, dblcboMeet[m]->itemData(index).toInt());
        });
    // The checks of meets 2 to 4 pass chkMeetClick their meet number, m + 1.
    for (int m = 1; m < 4; ++m)
        ConnectGuarded(chkMeet[m], &QCheckBox::toggled, this, [this, m] { chkMeetClick(m + 1); });
    // The events dataset is moved first, so that the rebuild of the event list reads the new
    // group.
    ConnectGuarded(dblcboEvents, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        selection_->Events.Locate(QStringLiteral("EventID"), dblcboEvents->itemData(index));
        dblcboEventsChange();
    });
    ConnectGuarded(cboEvents, &QComboBox::currentIndexChanged, this, [this] { cboEventsChange(); });
    ConnectGuarded(chkcboSession, &THLVcxCheckedCombo::SelectChange, this, [this] { chkcboSessionChange(); });
    ConnectGuarded(chkcboLevels, &THLVcxCheckedCombo::SelectChange, this, [this] { chkcboLevelsChange(); });
    ConnectGuarded(teamGroup, &QButtonGroup::idClicked, this, [this] { rgrpTeamClick(); });
    ConnectGuarded(designateGroup, &QButtonGroup::idClicked, this, [this] { rgrpDesignateClick(); });
    // These writes are skipped while FormCreate fills the edit from the saved settings.
    ConnectGuarded(EditAA, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!selection_->Updating)
            ResultsCustomSettings::WriteTeamScoresAA(*Registry, text);
    });
    ConnectGuarded(EditCount, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!selection_->Updating)
            ResultsCustomSettings::WriteTeamScoresCount(*Registry, text);
    });
    ConnectGuarded(chkNCAA, &QCheckBox::clicked, this, [this] { chkNCAAClick(); });
    ConnectGuarded(chkNCAAGrid, &QCheckBox::clicked, this, [this] { chkNCAAClick(); });
    ConnectGuarded(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    ConnectGuarded(btnAddEvent, &QPushButton::clicked, this, [this] { btnAddEventClick(); });
    ConnectGuarded(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    ConnectGuarded(lstQueue, &QListWidget::itemSelectionChanged, this, [this] { UpdateMoveButtons(); });
    ConnectGuarded(sbtnUp, &QToolButton::clicked, this, [this] { sbtnUpClick(); });
    ConnectGuarded(sbtnDown, &QToolButton::clicked, this, [this] { sbtnDownClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    ConnectGuarded(btnStart, &QPushButton::clicked, this, [this] { cycle_->btnStartClick(); });
    ConnectGuarded(btnStop, &QPushButton::clicked, this, [this] { cycle_->btnStopClick(); });
    ConnectGuarded(btnClear, &QPushButton::clicked, this, [this] { cycle_->btnClearClick(); });
}

void TfrmResultsGraphic::bindDatasets()
{
    // The five combos' models are handed to the selection, which fills them from its datasets.
    selection_->Bind({&chkcboSession->Model(), &chkcboLevels->Model(), &chkcboAges->Model(), &chkcboGyms->Model(),
        &chkcboTeamID->Model()});
    // Each move of the events dataset refreshes the filters and the level label.
    selection_->Events.afterScroll = [this] { dsEventsDataChange(); };
}

void TfrmResultsGraphic::fillMeetBox(QComboBox* box, Dataset& meets)
{
    // Blocked, so refilling does not run the meet handlers. The MeetID stored as item data is what
    // findData looks up later.
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < meets.RecordCount(); ++i) {
        const QSqlRecord& r = meets.Record(i);
        box->addItem(r.value(QStringLiteral("Name")).toString(), r.value(QStringLiteral("MeetID")));
    }
}

void TfrmResultsGraphic::moveMeet(int n, std::int32_t meetID)
{
    selection_->Meet(n).Locate(QStringLiteral("MeetID"), meetID);
    QComboBox* box = dblcboMeet[n - 1];
    const QSignalBlocker block(box);
    // The box follows the dataset without firing its own handler. A meet that is not in the box
    // gives index -1, which leaves the box empty.
    box->setCurrentIndex(box->findData(meetID));
}

void TfrmResultsGraphic::moveEvents(std::int32_t eventID)
{
    selection_->Events.Locate(QStringLiteral("EventID"), eventID);
    {
        const QSignalBlocker block(dblcboEvents);
        dblcboEvents->setCurrentIndex(dblcboEvents->findData(eventID));
    }
    // Called directly because the box's signal is blocked, so the event list is rebuilt exactly
    // once.
    dblcboEventsChange();
}

// ---- Creation and closing ----------------------------------------------------------

void TfrmResultsGraphic::FormCreate()
{
    // Without a main-meet source, a default-constructed ResultsMainMeet is used.
    const ResultsMainMeet main = env_.mainMeet ? env_.mainMeet() : ResultsMainMeet {};
    MaxExtent_ = 0;
    chkNCAA->setChecked(main.NCAAMode);

    // Raised so that the settings written into the edits and groups are not written straight back,
    // and so that dblcboMeet1Change returns early.
    selection_->Updating = true;
    const ResultsCustomSettings custom = ResultsCustomSettings::Load(*Registry);
    EditPlaces->setText(QStringLiteral("0"));
    EditCount->setText(QString::number(custom.TeamScoresCount));
    EditAA->setText(QString::number(custom.TeamScoresAA));
    setIndex(designateGroup, custom.TeamDesignate);
    setIndex(teamGroup, custom.TeamID);

    bindDatasets();
    selection_->OpenMeets();
    // All four meet boxes start on the main meet.
    for (int m = 0; m < 4; ++m) {
        fillMeetBox(dblcboMeet[m], selection_->Meet(m + 1));
        moveMeet(m + 1, main.MeetID);
    }
    selection_->OpenEventLists();
    {
        const Dataset& events = selection_->Events;
        const QSignalBlocker block(dblcboEvents);
        dblcboEvents->clear();
        for (int i = 0; i < events.RecordCount(); ++i) {
            const QSqlRecord& r = events.Record(i);
            dblcboEvents->addItem(r.value(QStringLiteral("Group")).toString(), r.value(QStringLiteral("EventID")));
        }
    }
    moveEvents(main.Def_EventID);
    spinLeaderLines->setValue(8);
    for (QSpinBox* pct : EditPct)
        pct->setValue(100);
    // Lowered before the host's tie-break setting is read and before the filter lists are filled.
    selection_->Updating = false;
    RereadHost();

    selection_->FillLists(main.UseAgeDiv);
    if (!main.UseAgeDiv)
        chkcboAges->setEnabled(false);
}

void TfrmResultsGraphic::closeEvent(QCloseEvent* event)
{
    // While result screens cycle, "Close" is disabled, and a close request
    // from the window system or the main window does what it does: nothing.
    // The boards and the queue stay as they are; the operator (the window
    // system's close box) is told to press Stop first.
    if (cycle_->Running()) {
        event->ignore();
        if (event->spontaneous())
            SayStopFirst();
        return;
    }
    // The close box is as easily hit as Escape: the queue is not thrown
    // away without a question.
    if (event->spontaneous() && !MayDropQueue()) {
        event->ignore();
        return;
    }
    // Not QDialog's handler: it would reject, and rejecting closes. Whatever
    // goes wrong on the way, the window goes: an error is reported after it
    // closed.
    std::exception_ptr failure;
    // FormClose guards itself with closed_, so a second close does nothing more.
    try {
        FormClose();
    } catch (...) {
        failure = std::current_exception();
    }
    // Set only on the accepted path, so a refused close leaves the window alive.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
    if (failure)
        QMetaObject::invokeMethod(
            qApp, [failure] { HandSlotException(qApp, failure); }, Qt::QueuedConnection);
}

void TfrmResultsGraphic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed only on the first show; later shows keep wherever the operator moved it.
    if (!centred_) {
        centred_ = true;
        PlaceOnScreen();
    }
}

QRect PlaceResultsWindow(QSize client, int minimumHeight, QSize frameExtra, const QRect& available)
{
    // Example: available 1920x1040, client 800x1200, frame extra 10x40. The room is 1000, so the
    // client is cut to 1000 (or to minimumHeight if larger), and the frame of 810x1040 is centred.
    const int room = available.height() - frameExtra.height();
    if (client.height() > room)
        client.setHeight(std::max(room, minimumHeight));
    QRect frame(QPoint(0, 0), client + frameExtra);
    frame.moveCenter(available.center());
    // When minimumHeight makes the frame taller than the screen, centring would push the title bar
    // off the top; it is pulled back onto the screen and the bottom overhangs instead.
    frame.moveTop(std::max(frame.top(), available.top()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    return frame;
}

void TfrmResultsGraphic::PlaceOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before the window is first shown its frame is not known: room is
    // left for a window manager's title bar and borders, so that the title
    // bar (the only handle to move the window) is on the screen and the
    // buttons at the bottom are too. The queue list gives up the height.
    const QRect available = screen->availableGeometry();
    // Frame minus client size. Before the first show the window manager has not drawn a frame, so
    // this is zero.
    QSize extra = frameGeometry().size() - size();
    QPoint offset = geometry().topLeft() - frameGeometry().topLeft(); // of the client area in the frame
    if (extra.isNull()) {
        extra = available.size() - ScreenRoomFor(this);
        // The side borders are assumed equal, and the rest of the height is taken as title bar.
        // Example: an extra of (8, 38) gives an offset of (4, 34).
        offset = QPoint(extra.width() / 2, extra.height() - extra.width() / 2);
    }
    const QRect frame = PlaceResultsWindow(size(), minimumHeight(), extra, available);
    // The client area's place and size: a window manager puts its title bar
    // above it.
    setGeometry(QRect(frame.topLeft() + offset, frame.size() - extra));
}

void TfrmResultsGraphic::reject()
{
    // Escape: the window is closed with its "Close" button; a stray
    // Escape (one meant for a list already closed) must not take the
    // queued screens with it.
    if (cycle_->Running()) {
        // Shown in the status line rather than as a dialog box.
        SayStopFirst();
        return;
    }
    // close() from code is not a spontaneous event, so closeEvent does not ask the same question a
    // second time.
    if (MayDropQueue())
        close();
}

void TfrmResultsGraphic::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused button takes Return; nothing else does (no default
        // button, and a filter's field opens with Space, F4 or Alt+Down).
        QWidget* focus = focusWidget();
        for (QPushButton* button : {btnAddEvent, btnAdd, btnRemove, btnStart, btnStop, btnClear, btnClose})
            if (focus == button && button->isEnabled())
                button->click();
        // Accepted even when no enabled button had focus, so QDialog's default-button handling
        // never runs.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmResultsGraphic::MayDropQueue()
{
    const int lines = lstQueue->count();
    // An empty queue closes without a question. The question defaults to No.
    if (lines == 0)
        return true;
    const QString text = lines == 1
        ? QStringLiteral("The queue holds 1 result screen. Close the window and lose it?")
        : QStringLiteral("The queue holds %1 result screens. Close the window and lose them?").arg(lines);
    return MessageBox({this, QStringLiteral("Display Results"), text, QMessageBox::Question,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No})
        == QMessageBox::Yes;
}

void TfrmResultsGraphic::SayStopFirst()
{
    lblStatus->setText(StopFirstText());
}

QString TfrmResultsGraphic::StopFirstText()
{
    return QStringLiteral("Press Stop before closing the window.");
}

void TfrmResultsGraphic::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    // The timer is stopped before the cycle is cleared, so no tick can land in between.
    cycle_->Timer1()->stop();
    cycle_->btnClearClick();
    // After this, closed_ makes the filter handlers do nothing.
    selection_->Close();
}

void TfrmResultsGraphic::SetMeet(std::int32_t MeetID)
{
    const ResultsMainMeet main = env_.mainMeet ? env_.mainMeet() : ResultsMainMeet {};
    // The NCAA mode is read again because the main meet may have changed.
    chkNCAA->setChecked(main.NCAAMode);
    moveMeet(1, MeetID);
    // Called directly, since moveMeet changes the box with its signal blocked.
    dblcboMeet1Change();
}

// ---- Meets ----------------------------------------------------------------------------

void TfrmResultsGraphic::dblcboMeet1Change()
{
    if (selection_->Updating)
        return;
    moveEvents(selection_->Meet1.IntField(QStringLiteral("Def_EventID")));
}

void TfrmResultsGraphic::chkMeetClick(int n)
{
    // Meet n's box and weight follow its check; meet n + 1 may be checked
    // only while meet n is, and is unchecked with it.
    const int m = n - 1;
    // Example: unchecking meet 2 disables its box and weight and unchecks meet 3. That toggle runs
    // this again for meet 3, which in turn unchecks meet 4.
    const bool on = chkMeet[m]->isChecked();
    dblcboMeet[m]->setEnabled(on);
    EditPct[m]->setEnabled(on);
    if (m + 1 < 4) {
        chkMeet[m + 1]->setEnabled(on);
        if (!on)
            chkMeet[m + 1]->setChecked(false);
    }
}

// ---- Event group and event ---------------------------------------------------------------

void TfrmResultsGraphic::dblcboEventsChange()
{
    {
        const QSignalBlocker block(cboEvents);
        cboEvents->clear();
        const Dataset& events = selection_->Events;
        // With no group record, only AA and Team are listed.
        const int n = events.HasRecord() ? events.IntField(QStringLiteral("NumEvents")) : 0;
        for (int e = 1; e <= n; ++e)
            cboEvents->addItem(events.FieldByName(QStringLiteral("Event%1").arg(e)).toString());
        cboEvents->addItem(QStringLiteral("AA"));
        cboEvents->addItem(QStringLiteral("Team"));
        // Position matters: ReadControls reports the index, and the two-attempt check compares
        // index + 1 with TwoScore.
        cboEvents->setCurrentIndex(0);
    }
    // Called directly, because the index change above was blocked.
    cboEventsChange();
}

bool TfrmResultsGraphic::isTeam() const
{
    // Team is recognised by its text, which is the last entry added to the list.
    return cboEvents->currentText() == QLatin1String("Team");
}

int TfrmResultsGraphic::teamIndex() const
{
    const int id = teamGroup->checkedId();
    // With no team button checked, TeamNone is used.
    return id < 0 ? TeamNone : id;
}

int TfrmResultsGraphic::designateIndex() const
{
    const int id = designateGroup->checkedId();
    return id < 0 ? 0 : id;
}

int TfrmResultsGraphic::shownTeam() const
{
    return isTeam() ? teamIndex() : TeamNone;
}

void TfrmResultsGraphic::dsEventsDataChange()
{
    selection_->EventGroupChanged(shownTeam());
    const Dataset& events = selection_->Events;
    lblLevel->setText(events.RecordCount() > 0
            ? events.FieldByName(QStringLiteral("Level_Name")).toString() + QLatin1Char(':')
            : QStringLiteral("Level:"));
}

// Team output uses the count, designation and team controls; individual output uses the gym filter
// and the FA option instead.
void TfrmResultsGraphic::cboEventsChange()
{
    const bool team = isTeam();
    const bool byAA = designateIndex() == DesignateByAA;
    for (QWidget* w : std::initializer_list<QWidget*> {lblCount, lblCountAll, EditCount, rgrpDesignate})
        w->setEnabled(team);
    rgrpTeam->setEnabled(team && !byAA);
    EditAA->setEnabled(team && byAA);
    lblAA->setEnabled(team && byAA);
    for (QWidget* w : std::initializer_list<QWidget*> {chkFACannot, chkcboGyms, lblGym})
        w->setEnabled(!team);
    const bool ids = team && teamIndex() != TeamNone;
    for (QWidget* w : std::initializer_list<QWidget*> {lblSpecific, lblTeamID, chkcboTeamID})
        w->setEnabled(ids);
    if (ids)
        selection_->RefreshTeamIDs(teamIndex());
    const Dataset& events = selection_->Events;
    const int twoScore = events.HasRecord() ? events.IntField(QStringLiteral("TwoScore")) : 0;
    // Enabled only when the event's 1-based position equals the group's TwoScore. Example:
    // TwoScore 3 enables it for the third event, index 2.
    chk2Attempt->setEnabled(cboEvents->currentIndex() + 1 == twoScore);
    chkNCAAClick();
}

void TfrmResultsGraphic::chkNCAAClick()
{
    const QString text = cboEvents->currentText();
    // Exhibitions can be included only for a single event in NCAA mode; the NCAA grid applies only
    // to Team.
    chkIncExhib->setEnabled(text != QLatin1String("AA") && text != QLatin1String("Team") && chkNCAA->isChecked());
    chkNCAAGrid->setEnabled(isTeam() && chkNCAA->isChecked());
}

// ---- Filters ----------------------------------------------------------------------------------


void TfrmResultsGraphic::chkcboSessionChange()
{
    // After FormClose the filters no longer reach the selection.
    if (closed_)
        return;
    selection_->SessionsChanged(shownTeam());
}

void TfrmResultsGraphic::chkcboLevelsChange()
{
    if (closed_)
        return;
    const ResultsMainMeet main = env_.mainMeet ? env_.mainMeet() : ResultsMainMeet {};
    // LevelsChanged decides whether the Ages filter applies to the chosen levels.
    chkcboAges->setEnabled(selection_->LevelsChanged(shownTeam(), main.UseAgeDiv));
}

// ---- Team settings ------------------------------------------------------------------------

void TfrmResultsGraphic::rgrpTeamClick()
{
    // The choice is saved at once, as the designation is.
    ResultsCustomSettings::WriteTeamID(*Registry, teamIndex());
    const bool ids = teamIndex() != TeamNone;
    for (QWidget* w : std::initializer_list<QWidget*> {lblSpecific, lblTeamID, chkcboTeamID})
        w->setEnabled(ids);
    if (ids)
        selection_->RefreshTeamIDs(teamIndex());
}

void TfrmResultsGraphic::rgrpDesignateClick()
{
    const int designate = designateIndex();
    ResultsCustomSettings::WriteTeamDesignate(*Registry, designate);
    const bool byAA = designate == DesignateByAA;
    EditAA->setEnabled(byAA);
    lblAA->setEnabled(byAA);
    // Designating by AA clears the team choice, both on screen and in the saved settings.
    if (byAA) {
        setIndex(teamGroup, TeamNone);
        ResultsCustomSettings::WriteTeamID(*Registry, TeamNone);
        for (QWidget* w : std::initializer_list<QWidget*> {lblSpecific, lblTeamID, chkcboTeamID})
            w->setEnabled(false);
    }
    rgrpTeam->setEnabled(!byAA);
}

// ---- Items -----------------------------------------------------------------------------------

void TfrmResultsGraphic::ShowError(const QString& caption, const QString& text)
{
    MessageBox({this, caption, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton});
}

ComboChoice TfrmResultsGraphic::choice(THLVcxCheckedCombo* combo, const QString& field)
{
    ComboChoice c;
    c.SelState = combo->Model().SelState();
    // Checked values are read only when the combo's selection state actually filters.
    if (c.Filters())
        c.Values = combo->Model().GetCheckedValues(field);
    return c;
}

ItemControls TfrmResultsGraphic::ReadControls()
{
    ItemControls c;
    c.Title = EditTitle->text();
    // The leader-board choice is 1, 2 or 3, following the order of the radio buttons.
    c.LeaderBoard = rdoLeader[0]->isChecked() ? 1 : rdoLeader[1]->isChecked() ? 2 : 3;
    c.EventText = cboEvents->currentText();
    c.EventIndex = cboEvents->currentIndex();
    const Dataset& events = selection_->Events;
    c.EventID = events.FieldByName(QStringLiteral("EventID")).toString();
    c.TwoScore = events.IntField(QStringLiteral("TwoScore"));
    c.NumEvents = events.IntField(QStringLiteral("NumEvents"));
    c.Levels = choice(chkcboLevels, QStringLiteral("Level"));
    c.Gyms = choice(chkcboGyms, QStringLiteral("GymID"));
    c.Sessions = choice(chkcboSession, QStringLiteral("Session"));
    // Team IDs are read only when the model has a data field; that field comes from the selection,
    // which sets it in RefreshTeamIDs.
    if (!chkcboTeamID->Model().DataField().isEmpty())
        c.TeamIDs = choice(chkcboTeamID, chkcboTeamID->Model().DataField());
    c.AgesSelState = chkcboAges->Model().SelState();
    // Age groups are read only for selection states 1 and 2.
    if (c.AgesSelState == 1 || c.AgesSelState == 2)
        c.CheckedAgeGroups = selection_->CheckedAgeGroups();
    c.AgeLevel = selection_->Levels.FieldByName(QStringLiteral("Level")).toString();
    c.Places = EditPlaces->text();
    c.Count = EditCount->text();
    c.AA = EditAA->text();
    c.FACannot = chkFACannot->isChecked();
    c.NCAA = chkNCAA->isChecked();
    c.NCAAGrid = chkNCAAGrid->isChecked();
    c.IncExhib = chkIncExhib->isChecked();
    c.TwoAttempt = chk2Attempt->isChecked();
    for (int m = 0; m < 4; ++m) {
        c.MeetIDs[m] = selection_->Meet(m + 1).FieldByName(QStringLiteral("MeetID")).toString();
        // Meet 1 always counts; meets 2 to 4 count only while checked.
        c.MeetChecked[m] = m == 0 || chkMeet[m]->isChecked();
        c.Pct[m] = EditPct[m]->value();
    }
    c.ScoreMethod = selection_->Meet1.IntField(QStringLiteral("ScoreMethod"));
    c.InternationalStyle = selection_->Meet1.BoolField(QStringLiteral("InternationalStyle"));
    c.TeamIndex = teamIndex();
    c.DesignateIndex = designateIndex();
    return c;
}

bool TfrmResultsGraphic::ValidateInputs()
{
    // An empty edit becomes "0", so each queue line carries a number.
    for (QLineEdit* edit : {EditPlaces, EditCount, EditAA})
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    const QVariant m1 = selection_->Meet1.FieldByName(QStringLiteral("MeetID"));
    const QVariant m2 = selection_->Meet2.FieldByName(QStringLiteral("MeetID"));
    const QVariant m3 = selection_->Meet3.FieldByName(QStringLiteral("MeetID"));
    const QVariant m4 = selection_->Meet4.FieldByName(QStringLiteral("MeetID"));
    // Only checked meets are compared, so unchecked boxes may repeat a meet. Example: meet 3
    // checked and equal to meet 1 is a clash.
    const bool clash = (chkMeet[1]->isChecked() && m2 == m1) || (chkMeet[2]->isChecked() && (m3 == m1 || m3 == m2))
        || (chkMeet[3]->isChecked() && (m4 == m1 || m4 == m2 || m4 == m3));
    if (clash) {
        MessageBox({this, QStringLiteral("Validation Error"), QStringLiteral("Please choose different meets"),
            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton});
        return false;
    }
    return true;
}

void TfrmResultsGraphic::addQueueLine(const QString& line)
{
    auto* item = new QListWidgetItem(line, lstQueue);
    // The new line is selected, so a run of additions leaves them all marked.
    item->setSelected(true);
    widen(line);
}

void TfrmResultsGraphic::btnAddClick()
{
    if (!ValidateInputs())
        return;
    addQueueLine(BuildQueueItem(ReadControls(), selection_->AgeDates(), *this));
    UpdateMoveButtons();
}

void TfrmResultsGraphic::btnAddEventClick()
{
    if (!ValidateInputs())
        return;
    const int remembered = cboEvents->currentIndex();
    for (int i = 0; i < cboEvents->count(); ++i) {
        // Each step runs cboEventsChange, so the controls' enabled states follow each event, AA
        // and Team in turn.
        cboEvents->setCurrentIndex(i);
        addQueueLine(BuildQueueItem(ReadControls(), selection_->AgeDates(), *this));
    }
    // The operator's event is restored afterwards.
    cboEvents->setCurrentIndex(remembered);
    UpdateMoveButtons();
}

int TfrmResultsGraphic::QueueTextWidth(const QString& line) const
{
    const QFontMetrics metrics(lstQueue->font());
    // Only the first 500 characters are measured, plus one average character of slack.
    return metrics.horizontalAdvance(line.left(500)) + metrics.averageCharWidth();
}

void TfrmResultsGraphic::widen(const QString& line)
{
    const int w = QueueTextWidth(line) + 15;
    // Grows only; a removal recomputes the width from the lines that are left.
    if (w > MaxExtent_)
        MaxExtent_ = w;
}

void TfrmResultsGraphic::btnRemoveClick()
{
    // Walked from the end, so taking an item does not shift the rows not yet visited.
    for (int i = lstQueue->count() - 1; i >= 0; --i) {
        if (lstQueue->item(i)->isSelected())
            delete lstQueue->takeItem(i);
    }
    MaxExtent_ = 0;
    for (int i = 0; i < lstQueue->count(); ++i)
        MaxExtent_ = std::max(MaxExtent_, QueueTextWidth(lstQueue->item(i)->text()) + 15);
    UpdateMoveButtons();
}

void TfrmResultsGraphic::sbtnUpClick()
{
    moveSelectedLine(-1);
}

void TfrmResultsGraphic::sbtnDownClick()
{
    moveSelectedLine(1);
}

void TfrmResultsGraphic::moveSelectedLine(int step)
{
    const QList<QListWidgetItem*> selected = lstQueue->selectedItems();
    if (selected.isEmpty())
        return;
    // The topmost selected line is the one moved.
    int k = lstQueue->count();
    for (QListWidgetItem* item : selected)
        k = std::min(k, lstQueue->row(item));
    const int to = k + step;
    if (to < 0 || to >= lstQueue->count())
        return;
    QListWidgetItem* other = lstQueue->item(to);
    QListWidgetItem* here = lstQueue->item(k);
    // Texts are swapped rather than items, and the selection moves with the text. Example: k = 2
    // with step -1 swaps rows 1 and 2 and selects row 1.
    const QString text = other->text();
    other->setText(here->text());
    here->setText(text);
    other->setSelected(true);
    here->setSelected(false);
}

void TfrmResultsGraphic::UpdateMoveButtons()
{
    // While the cycle runs it selects the lines it shows; the queue keeps
    // its order until "Stop".
    const bool one = !cycleRunning_ && lstQueue->selectedItems().size() == 1;
    sbtnUp->setEnabled(one);
    sbtnDown->setEnabled(one);
}

QStringList TfrmResultsGraphic::QueueLines() const
{
    QStringList lines;
    for (int i = 0; i < lstQueue->count(); ++i)
        lines << lstQueue->item(i)->text();
    return lines;
}

int TfrmResultsGraphic::QueueCount()
{
    return lstQueue->count();
}

QString TfrmResultsGraphic::QueueLine(int index)
{
    QListWidgetItem* item = lstQueue->item(index);
    // An index outside the list gives an empty text; the setter below does nothing for one.
    return item ? item->text() : QString();
}

void TfrmResultsGraphic::SetQueueLineSelected(int index, bool selected)
{
    if (QListWidgetItem* item = lstQueue->item(index))
        item->setSelected(selected);
}

BoardOutput& TfrmResultsGraphic::Output()
{
    return env_.display->Board();
}

void TfrmResultsGraphic::RereadHost()
{
    hostTieBreak_ = ReadHostTieBreak(env_.meetDatabase);
}

void TfrmResultsGraphic::SetCycleRunning(bool running)
{
    cycleRunning_ = running;
    // While running, the queue and the controls that change it are locked; only Stop stays usable.
    for (QWidget* w : std::initializer_list<QWidget*> {
             spinTime, btnStart, btnAdd, btnRemove, btnClear, btnClose, lstQueue, sbtnUp, sbtnDown})
        w->setEnabled(!running);
    btnStop->setEnabled(running);
    if (!running) {
        UpdateMoveButtons();
        // The stop-first and resumed notes are cleared when the cycle stops.
        lblStatus->clear();
    }
}

int TfrmResultsGraphic::NameFormatIndex()
{
    const int id = nameFormatGroup->checkedId();
    return id < 0 ? 0 : id;
}

int TfrmResultsGraphic::LeaderLines()
{
    return spinLeaderLines->value();
}

int TfrmResultsGraphic::IntervalSeconds()
{
    return spinTime->value();
}

ResultsWindowState TfrmResultsGraphic::SavedState() const
{
    ResultsWindowState state;
    state.queue = QueueLines();
    // A cycle stopped by a lost connection also counts as cycling, so the restored window starts
    // it again.
    state.cycling = cycle_->Running() || cycle_->StoppedByLostConnection();
    state.intervalSeconds = spinTime->value();
    state.leaderLines = spinLeaderLines->value();
    const int format = nameFormatGroup->checkedId();
    state.nameFormat = format < 0 ? 0 : format;
    return state;
}

void TfrmResultsGraphic::RestoreState(const ResultsWindowState& state)
{
    // A running cycle keeps its own queue, and the restore is ignored.
    if (cycle_->Running())
        return;
    lstQueue->clear();
    MaxExtent_ = 0;
    for (const QString& line : state.queue)
        addQueueLine(line);
    // addQueueLine selects each line, so the selection is cleared once all lines are in.
    lstQueue->clearSelection();
    spinTime->setValue(state.intervalSeconds);
    spinLeaderLines->setValue(state.leaderLines);
    setIndex(nameFormatGroup, state.nameFormat);
    UpdateMoveButtons();
    if (state.cycling && lstQueue->count() > 0) {
        cycle_->btnStartClick();
        // The resumed note is shown only when the start actually took effect.
        if (cycle_->Running())
            lblStatus->setText(CycleResumedText(QTime::currentTime()));
    }
}

QString TfrmResultsGraphic::CycleResumedText(const QTime& at)
{
    // Short enough for the status line beside the cycle's buttons.
    return QStringLiteral("Cycling again since the restart at %1.").arg(at.toString(QStringLiteral("HH:mm:ss")));
}

} // namespace orvane
