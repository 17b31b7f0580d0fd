// The "Display Results" window's controls: what they are, their names,
// texts and places. The window's own file binds them.
#include "results/ui/results_graphic.h"

#include "platform/ui/object_name.h"
#include "results/ui/hlv_checked_combo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Makes a line edit that takes only decimal digits, up to `digits` of them. The pattern \d{0,N}
// also accepts an empty field, so the operator can clear it. setMaxLength cuts typed or pasted
// text at N characters. For example, with digits 3 the edit takes "120", but not "1200" or "1a".
// The validator is parented to the edit, so it is deleted with it.
QLineEdit* digitsEdit(const QString& name, int digits)
{
    auto* edit = named(new QLineEdit, name);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), edit));
    edit->setMaxLength(digits);
    // This is only a default cap. A caller can narrow the edit further, as EditAA does after it is
    // placed.
    edit->setMaximumWidth(40);
    return edit;
}

// Builds a titled box with one radio button per item, laid out in a grid of `columns` columns and
// filled row by row. Item i goes to row i / columns and column i % columns. For example, four
// items in two columns give Team1 Team2 on the first row and Team3 None below. The new
// QButtonGroup is handed back through `group`, and each button's id is its item index, so callers
// read or set the choice by index.
QGroupBox* radioGroup(const QString& name, const QString& title, const QStringList& items, int columns,
    QButtonGroup*& group, QObject* owner)
{
    auto* box = named(new QGroupBox(title), name);
    auto* layout = new QGridLayout(box);
    // Narrow side margins: the window's fixed width holds three groups and
    // their neighbours side by side, with every caption whole.
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(6, margins.top(), 6, margins.bottom());
    // The button group is not a widget and cannot belong to the box, so `owner` keeps it alive.
    // Adding the buttons to it also makes them exclusive.
    group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        // Each button gets the group's name plus "Item" and its index, for example rgrpTeamItem2.
        auto* radio = named(new QRadioButton(items[i]), QStringLiteral("%1Item%2").arg(name).arg(i));
        group->addButton(radio, i);
        layout->addWidget(radio, i / columns, i % columns);
    }
    return box;
}

} // namespace

// Creates every control of the window, band by band from top to bottom: meets, filters, team
// settings, screen settings, queue, cycle and name format. It sets each control's starting value
// and whether it starts enabled. It then sets the window's size from the hidden marker button and
// fixes the width. Return is taken away from all push buttons.
void TfrmResultsGraphic::buildWindow()
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    auto* layout = new QVBoxLayout(this);

    // Meets and their weights.
    auto* meets = new QGridLayout;
    // Four meet rows. Meet #1 is always used, so its row has a plain label instead of a check box.
    // Because of this, only chkMeet[1] to chkMeet[3] are created here.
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
        // A meet's weight runs from 1 to 100 and starts at 100.
        EditPct[m]->setRange(1, 100);
        EditPct[m]->setValue(100);
        meets->addWidget(EditPct[m], m, 2);
        // The combo and weight of meets #2 to #4 start disabled, while meet #1 can be used from
        // the start.
        if (m > 0) {
            dblcboMeet[m]->setEnabled(false);
            EditPct[m]->setEnabled(false);
        }
    }
    meets->setColumnStretch(1, 1);
    // The check boxes of meets #3 and #4 start disabled too, so only meet #2 can be ticked at
    // first.
    chkMeet[2]->setEnabled(false);
    chkMeet[3]->setEnabled(false);
    layout->addLayout(meets);

    // Event group, event and the filters.
    auto* filters = new QGridLayout;
    // Counts the filter rows: the event row, then Session/Level, then Age Group/Gym, then the
    // button row.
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
    // The button sits alone in column 3 of the last row, under the Level and Gym combos.
    filters->addWidget(btnAddEvent, row, 3);
    // Columns 1 and 3, which hold the combos, take all the spare width, so the label columns keep
    // their natural width.
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    layout->addLayout(filters);

    // Team settings.
    auto* team = new QHBoxLayout;
    team->setSpacing(4);
    // Four team choices in two columns make a 2 x 2 grid. The whole box starts disabled.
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
    // The label pair and the team ID combo are stacked in one column and start disabled.
    for (QWidget* w : std::initializer_list<QWidget*> {lblSpecific, lblTeamID, chkcboTeamID}) {
        w->setEnabled(false);
        ids->addWidget(w);
    }
    // Stretch factor 1 gives this column all the spare width of the team row.
    team->addLayout(ids, 1);
    // With one column, each choice has its own row and its row equals its id: by Gym 0, by ID 1,
    // by AA 2.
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
    // The cast holds because radioGroup always gives its box a QGridLayout. DesignateByAA has to
    // match row 2, where the one-column grid puts "by AA".
    auto* designateRows = static_cast<QGridLayout*>(rgrpDesignate->layout());
    designateRows->addWidget(EditAA, DesignateByAA, 1);
    designateRows->addWidget(lblAA, DesignateByAA, 2);
    // The note column takes the row's spare width, so the count edit stays narrow.
    designateRows->setColumnStretch(2, 1);
    // Two digits and "(0 = all)" beside "by AA" leave the choices' captions
    // their room in the window's fixed width.
    designateRows->setHorizontalSpacing(4);
    // Sets the width to two "0" characters plus 16 for frame and padding, which replaces the 40
    // set by digitsEdit. For example, a 6-pixel digit gives 28 pixels.
    EditAA->setMaximumWidth(EditAA->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16);
    auto* counts = new QGridLayout;
    lblCount = named(new QLabel(QStringLiteral("# Scores to count:")), QStringLiteral("lblCount"));
    // Three digits allow a score count of up to 999.
    EditCount = digitsEdit(QStringLiteral("EditCount"), 3);
    lblCountAll = named(new QLabel(QStringLiteral("(0 for all)")), QStringLiteral("lblCountAll"));
    for (QWidget* w : std::initializer_list<QWidget*> {lblCount, EditCount, lblCountAll})
        w->setEnabled(false);
    // The label spans both columns of row 0, and the edit and its note share row 1. Stretch on row
    // 2 keeps the three controls at the top of the band.
    counts->addWidget(lblCount, 0, 0, 1, 2);
    counts->addWidget(EditCount, 1, 0);
    counts->addWidget(lblCountAll, 1, 1);
    counts->setRowStretch(2, 1);
    team->addLayout(counts);
    layout->addLayout(team);

    // The screen's own settings.
    auto* screen = new QGridLayout;
    // The grid has four rows: places and the leader board; NCAA, exhibition and leader lines; FA
    // and attempts; then the title with Add and Remove. Columns 3 to 5 hold the right-hand
    // controls.
    screen->addWidget(named(new QLabel(QStringLiteral("Places to show:")), QStringLiteral("lblPlaces")), 0, 0);
    EditPlaces = digitsEdit(QStringLiteral("EditPlaces"), 3);
    screen->addWidget(EditPlaces, 0, 1);
    screen->addWidget(named(new QLabel(QStringLiteral("(0 for all)")), QStringLiteral("lblPlacesAll")), 0, 2);
    auto* leaders = new QHBoxLayout;
    leaders->addWidget(new QLabel(QStringLiteral("Leader Board:")));
    // These three radios have no button group. They are exclusive only through QRadioButton's
    // auto-exclusivity among siblings, and the layout gives all three the window as parent.
    for (int b = 0; b < 3; ++b) {
        rdoLeader[b] = named(new QRadioButton(QString::number(b + 1)), QStringLiteral("rdoLeader%1").arg(b + 1));
        leaders->addWidget(rdoLeader[b]);
    }
    // Board 1 is chosen at start, so one leader board is always selected.
    rdoLeader[0]->setChecked(true);
    screen->addLayout(leaders, 0, 3, 1, 3);
    auto* lines = new QHBoxLayout;
    lines->addWidget(new QLabel(QStringLiteral("Leader Lines")));
    spinLeaderLines = named(new QSpinBox, QStringLiteral("spinLeaderLines"));
    // Between 4 and 8 leader lines, starting at 8.
    spinLeaderLines->setRange(4, 8);
    spinLeaderLines->setValue(8);
    lines->addWidget(spinLeaderLines);
    lines->addStretch(1);
    // Leader Lines fills columns 4 and 5 of row 1, to the right of that row's check boxes.
    screen->addLayout(lines, 1, 4, 1, 2);
    chkNCAA = named(new QCheckBox(QStringLiteral("NCAA Mode")), QStringLiteral("chkNCAA"));
    chkNCAA->setToolTip(QStringLiteral("NCAA Mode only counts scores for gymnasts whose event flags are checked"));
    chkNCAAGrid = named(new QCheckBox(QStringLiteral("NCAA Grid")), QStringLiteral("chkNCAAGrid"));
    chkNCAAGrid->setEnabled(false);
    chkIncExhib = named(new QCheckBox(QStringLiteral("Inc exhib athletes?")), QStringLiteral("chkIncExhib"));
    // Exhibition athletes are included by default, but the box starts disabled.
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
    // The validator below also allows at most 18 characters, so the two limits must change
    // together.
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
    // Extended selection lets Shift and Ctrl pick several queued screens at once.
    lstQueue->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstQueue->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    {
        // The list is disabled while the cycle runs and its selected lines
        // are the screens on the boards: they stay as readable as when the
        // list is enabled.
        QPalette palette = lstQueue->palette();
        // Copies the active highlight colours into the disabled palette, so selected lines look
        // the same whether the list is enabled or not.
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
    // Both move buttons start disabled.
    sbtnUp->setEnabled(false);
    sbtnDown->setEnabled(false);
    moves->addWidget(sbtnUp);
    moves->addWidget(sbtnDown);
    moves->addStretch(1);
    queue->addLayout(moves);
    // Stretch 1 gives the queue band all the window's spare height.
    layout->addLayout(queue, 1);

    // The cycle.
    auto* cycle = new QHBoxLayout;
    btnStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("btnStart"));
    btnStop = named(new QPushButton(QStringLiteral("Stop")), QStringLiteral("btnStop"));
    // Stop starts disabled, so only Start can be pressed at first.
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
    // The range 5 to 99 has to agree with the "(5-99 seconds)" label next to it.
    spinTime->setRange(5, 99);
    spinTime->setValue(5);
    interval->addWidget(spinTime);
    interval->addWidget(new QLabel(QStringLiteral("(5-99 seconds)")));
    interval->addStretch(1);
    layout->addLayout(interval);

    auto* bottom = new QHBoxLayout;
    // Four items in four columns put all the name formats on one row.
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

    const QRect marker = btnWindowSize->geometry();
    // The marker at (512, 680), 9 pixels square, with an 8-pixel border, gives 512 + 9 + 8 = 529
    // wide and 680 + 9 + 8 = 697 high.
    resize(marker.left() + marker.width() + 8, marker.top() + marker.height() + 8);
    // The width stays fixed at 529, while the height can grow or shrink down to 520.
    setFixedWidth(width());
    setMinimumHeight(520);
}

} // namespace orvane
