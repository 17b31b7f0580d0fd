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
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

template<typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

constexpr int TeamNone = ResultsSelection::TeamNone;
constexpr int DesignateByAA = 2;

QLineEdit* digitsEdit(const QString& name, int digits)
{
    auto* edit = named(new QLineEdit, name);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), edit));
    edit->setMaxLength(digits);
    edit->setMaximumWidth(40);
    return edit;
}

QGroupBox* radioGroup(const QString& name, const QString& title, const QStringList& items, int columns,
    QButtonGroup*& group, QObject* owner)
{
    auto* box = named(new QGroupBox(title), name);
    auto* layout = new QGridLayout(box);
    // Narrow side margins: the window's fixed width holds three groups and
    // their neighbours side by side, with every caption whole.
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(6, margins.top(), 6, margins.bottom());
    group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = named(new QRadioButton(items[i]), QStringLiteral("%1Item%2").arg(name).arg(i));
        group->addButton(radio, i);
        layout->addWidget(radio, i / columns, i % columns);
    }
    return box;
}

void setIndex(QButtonGroup* group, int index)
{
    if (auto* button = group->button(index))
        button->setChecked(true);
}

} // namespace

TfrmResultsGraphic::TfrmResultsGraphic(ResultsWindowEnv env, QWidget* parent)
    : QDialog(parent)
    , env_(std::move(env))
    , Registry(std::make_unique<RegistryIniFile>(FamilyKey))
{
    setObjectName(QStringLiteral("frmResultsGraphic"));
    setWindowTitle(QStringLiteral("Display Results"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(false);
    selection_ = std::make_unique<ResultsSelection>(env_.meetDatabase);
    engine_ = std::make_unique<ResultsEngine>(static_cast<ResultsContext&>(*this));
    cycle_ = std::make_unique<ResultCycle>(
        *engine_, static_cast<ResultsContext&>(*this), static_cast<ResultCycleHost&>(*this), *env_.display);
    buildWindow();
    if (env_.addTimer)
        env_.addTimer(cycle_->Timer1());
    FormCreate();
}

TfrmResultsGraphic::~TfrmResultsGraphic()
{
    // Nothing may call back into the window while its parts go.
    selection_->Unbind();
    for (THLVcxCheckedCombo* combo : {chkcboSession, chkcboLevels, chkcboAges, chkcboGyms, chkcboTeamID})
        combo->disconnect(this);
    cycle_.reset();
    engine_.reset();
    selection_.reset();
}

// ---- The controls ------------------------------------------------------------------

void TfrmResultsGraphic::buildWindow()
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    auto* layout = new QVBoxLayout(this);

    // Meets and their weights.
    auto* meets = new QGridLayout;
    for (int m = 0; m < 4; ++m) {
        const QString n = QString::number(m + 1);
        if (m == 0) {
            meets->addWidget(new QLabel(QStringLiteral("Meet #1")), 0, 0);
        } else {
            chkMeet[m] = named(new QCheckBox(QStringLiteral("Meet #") + n), QStringLiteral("chkMeet") + n);
            meets->addWidget(chkMeet[m], m, 0);
        }
        dblcboMeet[m] = named(new QComboBox, QStringLiteral("dblcboMeet") + n);
        dblcboMeet[m]->setMaxVisibleItems(20);
        meets->addWidget(dblcboMeet[m], m, 1);
        EditPct[m] = named(new QSpinBox, QStringLiteral("EditPct") + n);
        EditPct[m]->setRange(1, 100);
        EditPct[m]->setValue(100);
        meets->addWidget(EditPct[m], m, 2);
        if (m > 0) {
            dblcboMeet[m]->setEnabled(false);
            EditPct[m]->setEnabled(false);
        }
    }
    meets->setColumnStretch(1, 1);
    chkMeet[2]->setEnabled(false);
    chkMeet[3]->setEnabled(false);
    layout->addLayout(meets);

    // Event group, event and the filters.
    auto* filters = new QGridLayout;
    int row = 0;
    filters->addWidget(new QLabel(QStringLiteral("Event Group:")), row, 0);
    dblcboEvents = named(new QComboBox, QStringLiteral("dblcboEvents"));
    filters->addWidget(dblcboEvents, row, 1);
    filters->addWidget(new QLabel(QStringLiteral("Event:")), row, 2);
    cboEvents = named(new QComboBox, QStringLiteral("cboEvents"));
    cboEvents->setMaxVisibleItems(20);
    filters->addWidget(cboEvents, row, 3);
    ++row;
    // Made without a parent like the other controls: each joins the
    // window's Tab order where its layout puts it on the screen.
    const auto combo = [](const QString& name) { return named(new THLVcxCheckedCombo, name); };
    filters->addWidget(new QLabel(QStringLiteral("Session:")), row, 0);
    chkcboSession = combo(QStringLiteral("chkcboSession"));
    filters->addWidget(chkcboSession, row, 1);
    lblLevel = named(new QLabel(QStringLiteral("Level:")), QStringLiteral("lblLevel"));
    filters->addWidget(lblLevel, row, 2);
    chkcboLevels = combo(QStringLiteral("chkcboLevels"));
    filters->addWidget(chkcboLevels, row, 3);
    ++row;
    lblAgeDiv = named(new QLabel(QStringLiteral("Age Group:")), QStringLiteral("lblAgeDiv"));
    filters->addWidget(lblAgeDiv, row, 0);
    chkcboAges = combo(QStringLiteral("chkcboAges"));
    filters->addWidget(chkcboAges, row, 1);
    lblGym = named(new QLabel(QStringLiteral("Gym:")), QStringLiteral("lblGym"));
    filters->addWidget(lblGym, row, 2);
    chkcboGyms = combo(QStringLiteral("chkcboGyms"));
    filters->addWidget(chkcboGyms, row, 3);
    ++row;
    btnAddEvent = named(new QPushButton(QStringLiteral("Add Each Event")), QStringLiteral("btnAddEvent"));
    filters->addWidget(btnAddEvent, row, 3);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    layout->addLayout(filters);

    // Team settings.
    auto* team = new QHBoxLayout;
    team->setSpacing(4);
    rgrpTeam = radioGroup(QStringLiteral("rgrpTeam"), QStringLiteral("Team ID to use"),
        {QStringLiteral("Team1"), QStringLiteral("Team2"), QStringLiteral("Team3"), QStringLiteral("None")}, 2,
        teamGroup, this);
    rgrpTeam->setEnabled(false);
    team->addWidget(rgrpTeam);
    auto* ids = new QVBoxLayout;
    lblSpecific = named(new QLabel(QStringLiteral("Specific")), QStringLiteral("lblSpecific"));
    lblTeamID = named(new QLabel(QStringLiteral("ID to use:")), QStringLiteral("lblTeamID"));
    chkcboTeamID = combo(QStringLiteral("chkcboTeamID"));
    chkcboTeamID->setMinimumWidth(75); // room for a team id or "Multiple"
    for (QWidget* w : std::initializer_list<QWidget*> {lblSpecific, lblTeamID, chkcboTeamID}) {
        w->setEnabled(false);
        ids->addWidget(w);
    }
    team->addLayout(ids, 1);
    rgrpDesignate = radioGroup(QStringLiteral("rgrpDesignate"), QStringLiteral("Designate Teams"),
        {QStringLiteral("by Gym"), QStringLiteral("by ID"), QStringLiteral("by AA")}, 1, designateGroup, this);
    rgrpDesignate->setEnabled(false);
    team->addWidget(rgrpDesignate);
    // The all-around count belongs to "by AA": it sits on that choice's row.
    EditAA = digitsEdit(QStringLiteral("EditAA"), 2);
    EditAA->setEnabled(false);
    EditAA->setToolTip(QStringLiteral("All-around gymnasts counted per gym when teams are designated by AA"));
    lblAA = named(new QLabel(QStringLiteral("(0 = all)")), QStringLiteral("lblAA"));
    lblAA->setEnabled(false);
    lblAA->setBuddy(EditAA);
    auto* designateRows = static_cast<QGridLayout*>(rgrpDesignate->layout());
    designateRows->addWidget(EditAA, DesignateByAA, 1);
    designateRows->addWidget(lblAA, DesignateByAA, 2);
    designateRows->setColumnStretch(2, 1);
    // Two digits and "(0 = all)" beside "by AA" leave the choices' captions
    // their room in the window's fixed width.
    designateRows->setHorizontalSpacing(4);
    EditAA->setMaximumWidth(EditAA->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16);
    auto* counts = new QGridLayout;
    lblCount = named(new QLabel(QStringLiteral("# Scores to count:")), QStringLiteral("lblCount"));
    EditCount = digitsEdit(QStringLiteral("EditCount"), 3);
    lblCountAll = named(new QLabel(QStringLiteral("(0 for all)")), QStringLiteral("lblCountAll"));
    for (QWidget* w : std::initializer_list<QWidget*> {lblCount, EditCount, lblCountAll})
        w->setEnabled(false);
    counts->addWidget(lblCount, 0, 0, 1, 2);
    counts->addWidget(EditCount, 1, 0);
    counts->addWidget(lblCountAll, 1, 1);
    counts->setRowStretch(2, 1);
    team->addLayout(counts);
    layout->addLayout(team);

    // The screen's own settings.
    auto* screen = new QGridLayout;
    screen->addWidget(named(new QLabel(QStringLiteral("Places to show:")), QStringLiteral("lblPlaces")), 0, 0);
    EditPlaces = digitsEdit(QStringLiteral("EditPlaces"), 3);
    screen->addWidget(EditPlaces, 0, 1);
    screen->addWidget(named(new QLabel(QStringLiteral("(0 for all)")), QStringLiteral("lblPlacesAll")), 0, 2);
    auto* leaders = new QHBoxLayout;
    leaders->addWidget(new QLabel(QStringLiteral("Leader Board:")));
    for (int b = 0; b < 3; ++b) {
        rdoLeader[b] = named(new QRadioButton(QString::number(b + 1)), QStringLiteral("rdoLeader%1").arg(b + 1));
        leaders->addWidget(rdoLeader[b]);
    }
    rdoLeader[0]->setChecked(true);
    screen->addLayout(leaders, 0, 3, 1, 3);
    auto* lines = new QHBoxLayout;
    lines->addWidget(new QLabel(QStringLiteral("Leader Lines")));
    spinLeaderLines = named(new QSpinBox, QStringLiteral("spinLeaderLines"));
    spinLeaderLines->setRange(4, 8);
    spinLeaderLines->setValue(8);
    lines->addWidget(spinLeaderLines);
    lines->addStretch(1);
    screen->addLayout(lines, 1, 4, 1, 2);
    chkNCAA = named(new QCheckBox(QStringLiteral("NCAA Mode")), QStringLiteral("chkNCAA"));
    chkNCAA->setToolTip(QStringLiteral("NCAA Mode only counts scores for gymnasts whose event flags are checked"));
    chkNCAAGrid = named(new QCheckBox(QStringLiteral("NCAA Grid")), QStringLiteral("chkNCAAGrid"));
    chkNCAAGrid->setEnabled(false);
    chkIncExhib = named(new QCheckBox(QStringLiteral("Inc exhib athletes?")), QStringLiteral("chkIncExhib"));
    chkIncExhib->setChecked(true);
    chkIncExhib->setEnabled(false);
    chkFACannot = named(new QCheckBox(QStringLiteral("FA's can't take a place")), QStringLiteral("chkFACannot"));
    chk2Attempt = named(new QCheckBox(QStringLiteral("Only 2 attempts")), QStringLiteral("chk2Attempt"));
    screen->addWidget(chkNCAA, 1, 0);
    screen->addWidget(chkNCAAGrid, 1, 1, 1, 2);
    screen->addWidget(chkIncExhib, 1, 3);
    screen->addWidget(chkFACannot, 2, 0, 1, 3);
    screen->addWidget(chk2Attempt, 2, 3);
    screen->addWidget(new QLabel(QStringLiteral("Title:")), 3, 0);
    EditTitle = named(new QLineEdit, QStringLiteral("EditTitle"));
    EditTitle->setMaxLength(18);
    // Brackets would end or shift the fields of the queue item the title
    // goes into, and the screen would be misread when its turn comes.
    EditTitle->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\[\\]]{0,18}")), EditTitle));
    screen->addWidget(EditTitle, 3, 1, 1, 3);
    btnAdd = named(new QPushButton(QStringLiteral("Add")), QStringLiteral("btnAdd"));
    btnRemove = named(new QPushButton(QStringLiteral("Remove")), QStringLiteral("btnRemove"));
    screen->addWidget(btnAdd, 3, 4);
    screen->addWidget(btnRemove, 3, 5);
    layout->addLayout(screen);

    // The queue.
    auto* queue = new QHBoxLayout;
    lstQueue = named(new QListWidget, QStringLiteral("lstQueue"));
    lstQueue->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstQueue->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    {
        // The list is disabled while the cycle runs and its selected lines
        // are the screens on the boards: they stay as readable as when the
        // list is enabled.
        QPalette palette = lstQueue->palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
        lstQueue->setPalette(palette);
    }
    queue->addWidget(lstQueue, 1);
    auto* moves = new QVBoxLayout;
    sbtnUp = named(new QToolButton, QStringLiteral("sbtnUp"));
    sbtnUp->setArrowType(Qt::UpArrow);
    sbtnDown = named(new QToolButton, QStringLiteral("sbtnDown"));
    sbtnDown->setArrowType(Qt::DownArrow);
    sbtnUp->setEnabled(false);
    sbtnDown->setEnabled(false);
    moves->addWidget(sbtnUp);
    moves->addWidget(sbtnDown);
    moves->addStretch(1);
    queue->addLayout(moves);
    layout->addLayout(queue, 1);

    // The cycle.
    auto* cycle = new QHBoxLayout;
    btnStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("btnStart"));
    btnStop = named(new QPushButton(QStringLiteral("Stop")), QStringLiteral("btnStop"));
    btnStop->setEnabled(false);
    cycle->addWidget(btnStart);
    cycle->addWidget(btnStop);
    btnClear = named(new QPushButton(QStringLiteral("Clear")), QStringLiteral("btnClear"));
    cycle->addWidget(btnClear);
    // Says why a close request is refused while the screens cycle.
    lblStatus = named(new QLabel, QStringLiteral("lblStatus"));
    cycle->addWidget(lblStatus, 1);
    layout->addLayout(cycle);
    auto* interval = new QHBoxLayout;
    interval->addWidget(new QLabel(QStringLiteral("Time between result screens:")));
    spinTime = named(new QSpinBox, QStringLiteral("spinTime"));
    spinTime->setRange(5, 99);
    spinTime->setValue(5);
    interval->addWidget(spinTime);
    interval->addWidget(new QLabel(QStringLiteral("(5-99 seconds)")));
    interval->addStretch(1);
    layout->addLayout(interval);

    auto* bottom = new QHBoxLayout;
    rgrpNameFormat = radioGroup(QStringLiteral("rgrpNameFormat"), QStringLiteral("Name Display Format"),
        {QStringLiteral("First Last"), QStringLiteral("Last, First"), QStringLiteral("F Last"), QStringLiteral("Last")},
        4, nameFormatGroup, this);
    setIndex(nameFormatGroup, 0);
    bottom->addWidget(rgrpNameFormat, 1);
    btnClose = named(new QPushButton(QStringLiteral("Close")), QStringLiteral("btnClose"));
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    // A hidden marker whose far corner fixes the design size of the window.
    btnWindowSize = named(new QPushButton(this), QStringLiteral("btnWindowSize"));
    btnWindowSize->setGeometry(512, 680, 9, 9);
    btnWindowSize->hide();

    // "Leader Lines" sits right of the check boxes of its row.
    setTabOrder(chkIncExhib, spinLeaderLines);
    setTabOrder(spinLeaderLines, chkFACannot);

    // No button is the window's default: Return in a field (the title, say)
    // presses nothing and opens no filter. A focused button still takes
    // Return (keyPressEvent) and Space.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Bindings.
    ConnectGuarded(dblcboMeet[0], &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            moveMeet(1, dblcboMeet[0]->itemData(index).toInt());
        dblcboMeet1Change();
    });
    for (int m = 1; m < 4; ++m)
        ConnectGuarded(dblcboMeet[m], &QComboBox::currentIndexChanged, this, [this, m](int index) {
            if (index >= 0)
                moveMeet(m + 1, dblcboMeet[m]->itemData(index).toInt());
        });
    for (int m = 1; m < 4; ++m)
        ConnectGuarded(chkMeet[m], &QCheckBox::toggled, this, [this, m] { chkMeetClick(m + 1); });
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

    const QRect marker = btnWindowSize->geometry();
    resize(marker.left() + marker.width() + 8, marker.top() + marker.height() + 8);
    setFixedWidth(width());
    setMinimumHeight(520);
}

void TfrmResultsGraphic::bindDatasets()
{
    selection_->Bind({&chkcboSession->Model(), &chkcboLevels->Model(), &chkcboAges->Model(), &chkcboGyms->Model(),
        &chkcboTeamID->Model()});
    selection_->Events.afterScroll = [this] { dsEventsDataChange(); };
}

void TfrmResultsGraphic::fillMeetBox(QComboBox* box, Dataset& meets)
{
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
    box->setCurrentIndex(box->findData(meetID));
}

void TfrmResultsGraphic::moveEvents(std::int32_t eventID)
{
    selection_->Events.Locate(QStringLiteral("EventID"), eventID);
    {
        const QSignalBlocker block(dblcboEvents);
        dblcboEvents->setCurrentIndex(dblcboEvents->findData(eventID));
    }
    dblcboEventsChange();
}

// ---- Creation and closing ----------------------------------------------------------

void TfrmResultsGraphic::FormCreate()
{
    const ResultsMainMeet main = env_.mainMeet ? env_.mainMeet() : ResultsMainMeet {};
    MaxExtent_ = 0;
    chkNCAA->setChecked(main.NCAAMode);

    selection_->Updating = true;
    const ResultsCustomSettings custom = ResultsCustomSettings::Load(*Registry);
    EditPlaces->setText(QStringLiteral("0"));
    EditCount->setText(QString::number(custom.TeamScoresCount));
    EditAA->setText(QString::number(custom.TeamScoresAA));
    setIndex(designateGroup, custom.TeamDesignate);
    setIndex(teamGroup, custom.TeamID);

    bindDatasets();
    selection_->OpenMeets();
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
    try {
        FormClose();
    } catch (...) {
        failure = std::current_exception();
    }
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
    if (failure)
        QMetaObject::invokeMethod(
            qApp, [failure] { HandSlotException(qApp, failure); }, Qt::QueuedConnection);
}

void TfrmResultsGraphic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!centred_) {
        centred_ = true;
        PlaceOnScreen();
    }
}

QRect PlaceResultsWindow(QSize client, int minimumHeight, QSize frameExtra, const QRect& available)
{
    const int room = available.height() - frameExtra.height();
    if (client.height() > room)
        client.setHeight(std::max(room, minimumHeight));
    QRect frame(QPoint(0, 0), client + frameExtra);
    frame.moveCenter(available.center());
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
    QSize extra = frameGeometry().size() - size();
    QPoint offset = geometry().topLeft() - frameGeometry().topLeft(); // of the client area in the frame
    if (extra.isNull()) {
        extra = available.size() - ScreenRoomFor(this);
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
        SayStopFirst();
        return;
    }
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
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmResultsGraphic::MayDropQueue()
{
    const int lines = lstQueue->count();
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
    cycle_->Timer1()->stop();
    cycle_->btnClearClick();
    selection_->Close();
}

void TfrmResultsGraphic::SetMeet(std::int32_t MeetID)
{
    const ResultsMainMeet main = env_.mainMeet ? env_.mainMeet() : ResultsMainMeet {};
    chkNCAA->setChecked(main.NCAAMode);
    moveMeet(1, MeetID);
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
        const int n = events.HasRecord() ? events.IntField(QStringLiteral("NumEvents")) : 0;
        for (int e = 1; e <= n; ++e)
            cboEvents->addItem(events.FieldByName(QStringLiteral("Event%1").arg(e)).toString());
        cboEvents->addItem(QStringLiteral("AA"));
        cboEvents->addItem(QStringLiteral("Team"));
        cboEvents->setCurrentIndex(0);
    }
    cboEventsChange();
}

bool TfrmResultsGraphic::isTeam() const
{
    return cboEvents->currentText() == QLatin1String("Team");
}

int TfrmResultsGraphic::teamIndex() const
{
    const int id = teamGroup->checkedId();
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
        RefreshTeamIDs();
    const Dataset& events = selection_->Events;
    const int twoScore = events.HasRecord() ? events.IntField(QStringLiteral("TwoScore")) : 0;
    chk2Attempt->setEnabled(cboEvents->currentIndex() + 1 == twoScore);
    chkNCAAClick();
}

void TfrmResultsGraphic::chkNCAAClick()
{
    const QString text = cboEvents->currentText();
    chkIncExhib->setEnabled(text != QLatin1String("AA") && text != QLatin1String("Team") && chkNCAA->isChecked());
    chkNCAAGrid->setEnabled(isTeam() && chkNCAA->isChecked());
}

// ---- Filters ----------------------------------------------------------------------------------

void TfrmResultsGraphic::RefreshLevels()
{
    selection_->RefreshLevels();
}

void TfrmResultsGraphic::RefreshTeamIDs()
{
    selection_->RefreshTeamIDs(teamIndex());
}

void TfrmResultsGraphic::chkcboSessionChange()
{
    if (closed_)
        return;
    selection_->SessionsChanged(shownTeam());
}

void TfrmResultsGraphic::chkcboLevelsChange()
{
    if (closed_)
        return;
    const ResultsMainMeet main = env_.mainMeet ? env_.mainMeet() : ResultsMainMeet {};
    chkcboAges->setEnabled(selection_->LevelsChanged(shownTeam(), main.UseAgeDiv));
}

// ---- Team settings ------------------------------------------------------------------------

void TfrmResultsGraphic::rgrpTeamClick()
{
    ResultsCustomSettings::WriteTeamID(*Registry, teamIndex());
    const bool ids = teamIndex() != TeamNone;
    for (QWidget* w : std::initializer_list<QWidget*> {lblSpecific, lblTeamID, chkcboTeamID})
        w->setEnabled(ids);
    if (ids)
        RefreshTeamIDs();
}

void TfrmResultsGraphic::rgrpDesignateClick()
{
    const int designate = designateIndex();
    ResultsCustomSettings::WriteTeamDesignate(*Registry, designate);
    const bool byAA = designate == DesignateByAA;
    EditAA->setEnabled(byAA);
    lblAA->setEnabled(byAA);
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
    if (c.Filters())
        c.Values = combo->Model().GetCheckedValues(field);
    return c;
}

ItemControls TfrmResultsGraphic::ReadControls()
{
    ItemControls c;
    c.Title = EditTitle->text();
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
    if (!chkcboTeamID->Model().DataField().isEmpty())
        c.TeamIDs = choice(chkcboTeamID, chkcboTeamID->Model().DataField());
    c.AgesSelState = chkcboAges->Model().SelState();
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
    for (QLineEdit* edit : {EditPlaces, EditCount, EditAA})
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    const QVariant m1 = selection_->Meet1.FieldByName(QStringLiteral("MeetID"));
    const QVariant m2 = selection_->Meet2.FieldByName(QStringLiteral("MeetID"));
    const QVariant m3 = selection_->Meet3.FieldByName(QStringLiteral("MeetID"));
    const QVariant m4 = selection_->Meet4.FieldByName(QStringLiteral("MeetID"));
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
        cboEvents->setCurrentIndex(i);
        addQueueLine(BuildQueueItem(ReadControls(), selection_->AgeDates(), *this));
    }
    cboEvents->setCurrentIndex(remembered);
    UpdateMoveButtons();
}

int TfrmResultsGraphic::QueueTextWidth(const QString& line) const
{
    const QFontMetrics metrics(lstQueue->font());
    return metrics.horizontalAdvance(line.left(500)) + metrics.averageCharWidth();
}

void TfrmResultsGraphic::widen(const QString& line)
{
    const int w = QueueTextWidth(line) + 15;
    if (w > MaxExtent_)
        MaxExtent_ = w;
}

void TfrmResultsGraphic::btnRemoveClick()
{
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
    const QList<QListWidgetItem*> selected = lstQueue->selectedItems();
    if (selected.isEmpty())
        return;
    int k = lstQueue->count();
    for (QListWidgetItem* item : selected)
        k = std::min(k, lstQueue->row(item));
    if (k < 1)
        return;
    QListWidgetItem* above = lstQueue->item(k - 1);
    QListWidgetItem* here = lstQueue->item(k);
    const QString text = above->text();
    above->setText(here->text());
    here->setText(text);
    above->setSelected(true);
    here->setSelected(false);
}

void TfrmResultsGraphic::sbtnDownClick()
{
    const QList<QListWidgetItem*> selected = lstQueue->selectedItems();
    if (selected.isEmpty())
        return;
    int k = lstQueue->count();
    for (QListWidgetItem* item : selected)
        k = std::min(k, lstQueue->row(item));
    if (k >= lstQueue->count() - 1)
        return;
    QListWidgetItem* here = lstQueue->item(k);
    QListWidgetItem* below = lstQueue->item(k + 1);
    const QString text = below->text();
    below->setText(here->text());
    here->setText(text);
    below->setSelected(true);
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
    return item ? item->text() : QString();
}

void TfrmResultsGraphic::SetQueueLineSelected(int index, bool selected)
{
    if (QListWidgetItem* item = lstQueue->item(index))
        item->setSelected(selected);
}

BoardOutput& TfrmResultsGraphic::Output()
{
    return env_.display->generator.Board();
}

void TfrmResultsGraphic::RereadHost()
{
    hostTieBreak_ = ReadHostTieBreak(env_.meetDatabase);
}

void TfrmResultsGraphic::SetCycleRunning(bool running)
{
    cycleRunning_ = running;
    for (QWidget* w : std::initializer_list<QWidget*> {
             spinTime, btnStart, btnAdd, btnRemove, btnClear, btnClose, lstQueue, sbtnUp, sbtnDown})
        w->setEnabled(!running);
    btnStop->setEnabled(running);
    if (!running) {
        UpdateMoveButtons();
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
    state.cycling = cycle_->Running() || cycle_->StoppedByLostConnection();
    state.intervalSeconds = spinTime->value();
    state.leaderLines = spinLeaderLines->value();
    const int format = nameFormatGroup->checkedId();
    state.nameFormat = format < 0 ? 0 : format;
    return state;
}

void TfrmResultsGraphic::RestoreState(const ResultsWindowState& state)
{
    if (cycle_->Running())
        return;
    lstQueue->clear();
    MaxExtent_ = 0;
    for (const QString& line : state.queue)
        addQueueLine(line);
    lstQueue->clearSelection();
    spinTime->setValue(state.intervalSeconds);
    spinLeaderLines->setValue(state.leaderLines);
    setIndex(nameFormatGroup, state.nameFormat);
    UpdateMoveButtons();
    if (state.cycling && lstQueue->count() > 0) {
        cycle_->btnStartClick();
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
