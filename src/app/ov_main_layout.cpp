// The main window's controls: what they are, their names, texts and
// places. The output group is made in ov_main.cpp, the Display group in
// ov_main_display_group.cpp; ov_main.cpp binds the controls.
#include "app/ov_main.h"

#include "platform/ui/object_name.h"
#include "platform/ui/screen_centre.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

namespace {

const char* const SideSuffix[4] = {"", "x", "y", "z"};

// The object name of a row control: prefix, event digit, side digit
// ("chkEvent31", "EditScore12").
QString RowControlName(const char* prefix, int event, int side)
{
    return QLatin1String(prefix) + QString::number(event) + QString::number(side);
}

QLabel* caption(const QString& text, QWidget* parent = nullptr)
{
    return new QLabel(text, parent);
}

// The status line: a message is wrapped at word boundaries onto as many
// lines as it needs, the bar growing with it (the controls above scroll),
// so it is read whole on any screen, never cut in the middle of a word as
// the bar's own one-line message would be. The bar keeps its message
// (currentMessage); a label left of the other status widgets shows it.
class WrappingStatusBar : public QStatusBar {
public:
    WrappingStatusBar()
    {
        auto* text = named(new QLabel, QStringLiteral("lblStatusLine"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // Any width will do: the words wrap.
        text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 20);
        addPermanentWidget(text, 1);
        connect(this, &QStatusBar::messageChanged, text, &QLabel::setText);
    }

protected:
    // The panel only: the label shows the message.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    }
};

} // namespace

void TfrmOVMain::buildWindow()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // Tight margins: the window fits a laptop screen of 1366 x 768.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(buildRibbon());

    auto* modes = new QHBoxLayout;
    chkDual = named(new QCheckBox(QStringLiteral("Enable dual-session display")), QStringLiteral("chkDual"));
    modes->addWidget(chkDual);
    rgrpRotation = named(new QGroupBox(QStringLiteral("NCAA Rotation")), QStringLiteral("rgrpRotation"));
    rotationLayout = new QGridLayout(rgrpRotation);
    rotationGroup = new QButtonGroup(this);
    modes->addWidget(rgrpRotation, 1);
    layout->addLayout(modes);

    auto* sides = new QHBoxLayout;
    sides->addWidget(buildSide(1));
    sides->addWidget(buildSide(2));
    layout->addLayout(sides, 1);

    // A hidden marker whose far corner fixes the design size of the window.
    btnWindowSize = named(new QPushButton(central), QStringLiteral("btnWindowSize"));
    btnWindowSize->setGeometry(1000, 640, 9, 9);
    btnWindowSize->hide();
    // On a screen smaller than the controls need, the window scrolls rather
    // than putting controls out of reach.
    auto* scroll = named(new QScrollArea, QStringLiteral("scrollMain"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    central->setObjectName(QStringLiteral("pnlMain"));
    scroll->setWidget(central);
    setCentralWidget(scroll);
    setStatusBar(new WrappingStatusBar);

    Timer1 = named(new QTimer(this), QStringLiteral("Timer1"));
    Timer2 = named(new QTimer(this), QStringLiteral("Timer2"));
    Timer3 = named(new QTimer(this), QStringLiteral("Timer3"));
    Timer4 = named(new QTimer(this), QStringLiteral("Timer4"));
    Timer1->setInterval(4000);
    Timer2->setInterval(2000);
    Timer3->setInterval(4000);
    Timer4->setInterval(10000);
}

void TfrmOVMain::sizeWindow()
{
    QWidget* central = static_cast<QScrollArea*>(centralWidget())->widget();
    // The design size, or what the controls need with the font in use, but
    // never more than the screen has room for.
    const QRect marker = btnWindowSize->geometry();
    const QSize design(marker.left() + marker.width() + 8, marker.top() + marker.height() + 8);
    resize(design.expandedTo(central->sizeHint()).boundedTo(ScreenRoomFor(this)));
}

QWidget* TfrmOVMain::buildRibbon()
{
    dxRibbon1 = named(new QTabWidget, QStringLiteral("dxRibbon1"));
    dxTabMain = named(new QWidget, QStringLiteral("dxTabMain"));
    auto* row = new QHBoxLayout(dxTabMain);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);

    auto* meetGroup = named(new QGroupBox(QStringLiteral("Select a Meet")), QStringLiteral("dxRibbonGroupMeet"));
    // The caption above the box, not beside it: the ribbon then fits a
    // 1280 pixel wide screen with every caption whole.
    auto* meetLayout = new QVBoxLayout(meetGroup);
    meetLayout->addStretch(1);
    meetLayout->addWidget(caption(QStringLiteral("Meet")));
    dblcboMeets = named(new QComboBox, QStringLiteral("dblcboMeets"));
    dblcboMeets->setMaxVisibleItems(20);
    // A long meet name does not widen the window: the box shows 18
    // characters, its list the whole names.
    dblcboMeets->setMinimumContentsLength(18);
    dblcboMeets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    meetLayout->addWidget(dblcboMeets);
    meetLayout->addStretch(1);
    row->addWidget(meetGroup);

    auto* serverGroup = named(new QGroupBox(QStringLiteral("Server")), QStringLiteral("dxRibbonGroupServer"));
    auto* serverLayout = new QVBoxLayout(serverGroup);
    dxbtnLocateServer = named(new QPushButton(QStringLiteral("Manage Servers")), QStringLiteral("dxbtnLocateServer"));
    serverLayout->addWidget(dxbtnLocateServer);
    dxbtnDisplayResults = named(new QPushButton(QStringLiteral("Results")), QStringLiteral("dxbtnDisplayResults"));
    serverLayout->addWidget(dxbtnDisplayResults);
    row->addWidget(serverGroup);

    auto* scoringGroup = named(new QGroupBox(QStringLiteral("Scoring")), QStringLiteral("dxRibbonGroupScoring"));
    auto* scoringLayout = new QGridLayout(scoringGroup);
    btnScoreStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("btnScoreStart"));
    btnScoreStop = named(new QPushButton(QStringLiteral("Stop")), QStringLiteral("btnScoreStop"));
    btnScoreStop->hide();
    scoringLayout->addWidget(btnScoreStart, 0, 0);
    scoringLayout->addWidget(btnScoreStop, 0, 0);
    grpStatus = named(new QLabel(QStringLiteral("Stopped")), QStringLiteral("grpStatus"));
    grpStatus->setAlignment(Qt::AlignCenter);
    grpStatus->setMinimumWidth(90);
    grpStatus->setAutoFillBackground(true);
    scoringLayout->addWidget(grpStatus, 0, 1);
    chkPause = named(new QCheckBox(QStringLiteral("Pause Scoreboard Display")), QStringLiteral("chkPause"));
    scoringLayout->addWidget(chkPause, 1, 0, 1, 2);
    row->addWidget(scoringGroup);

    row->addWidget(buildOutputGroup(), 1);
    row->addWidget(buildDisplayTestGroup());

    auto* setupGroup = named(new QGroupBox(QStringLiteral("Setup")), QStringLiteral("dxRibbonGroupSetup"));
    auto* setupLayout = new QVBoxLayout(setupGroup);
    dxbtnSetupUnits = named(new QPushButton(QStringLiteral("Setup")), QStringLiteral("dxbtnSetupUnits"));
    dxbtnAbout = named(new QPushButton(QStringLiteral("About Orvane")), QStringLiteral("dxbtnAbout"));
    setupLayout->addWidget(dxbtnSetupUnits);
    setupLayout->addWidget(dxbtnAbout);
    row->addWidget(setupGroup);
    for (QGroupBox* group : dxTabMain->findChildren<QGroupBox*>()) {
        group->layout()->setContentsMargins(4, 4, 4, 4);
        group->layout()->setSpacing(4);
    }

    dxRibbon1->addTab(dxTabMain, QStringLiteral("Orvane"));
    return dxRibbon1;
}

QWidget* TfrmOVMain::buildSide(int side)
{
    const int k = side - 1;
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    QList<QWidget*>& labels = sideLabels[k];

    auto* eventsLabel = caption(QStringLiteral("Events to Display:"));
    labels << eventsLabel;
    layout->addWidget(eventsLabel);
    dblcboEvent[k] = named(new QComboBox, QStringLiteral("dblcboEvent%1").arg(side));
    dblcboEvent[k]->setProperty("tag", side);
    layout->addWidget(dblcboEvent[k]);

    auto* sessions = new QGridLayout;
    auto* primary = caption(QStringLiteral("Primary"));
    auto* additional = caption(QStringLiteral("-------- Additional --------"));
    labels << primary << additional;
    sessions->addWidget(primary, 0, 0);
    sessions->addWidget(additional, 0, 1, 1, 3);
    for (int box = 0; box < 4; ++box) {
        auto* combo
            = named(new QComboBox, QStringLiteral("cboSession%1%2").arg(side).arg(QLatin1String(SideSuffix[box])));
        combo->setMaxVisibleItems(20);
        combo->setMinimumContentsLength(6);
        combo->addItem(QString());
        cboSession[k][box] = combo;
        sessions->addWidget(combo, 1, box);
    }
    lblMust[k] = named(new QLabel(QStringLiteral("(Required)")), QStringLiteral("lblMust%1").arg(side));
    labels << lblMust[k];
    sessions->addWidget(lblMust[k], 2, 0);
    layout->addLayout(sessions);

    grpStatusSide[k]
        = named(new QGroupBox(QStringLiteral("Generator Status")), QStringLiteral("grpStatus%1").arg(side));
    auto* rows = new QGridLayout(grpStatusSide[k]);
    rowsLayout[k] = rows;
    const char* const headers[] = {"Display", "Comp", "Score", "Waiting", "Pause"};
    for (int c = 0; c < 5; ++c) {
        auto* header = caption(QString::fromLatin1(headers[c]));
        labels << header;
        rows->addWidget(header, 0, c == 4 ? 6 : c + 1);
    }
    for (int event = 1; event <= 6; ++event) {
        auto* label = named(new QLabel(QStringLiteral("Event%1").arg(event)), RowControlName("lblEvent", event, side));
        auto* display = named(new QCheckBox, RowControlName("chkEvent", event, side));
        display->setChecked(true);
        auto* num = named(new QLineEdit, RowControlName("EditNum", event, side));
        auto* score = named(new QLineEdit, RowControlName("EditScore", event, side));
        auto* wait = named(new QLineEdit, RowControlName("EditWait", event, side));
        auto* pause = named(new QCheckBox, RowControlName("chkPause", event, side));
        for (QLineEdit* edit : {num, score, wait}) {
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            edit->setMaximumWidth(70);
        }
        rows->addWidget(label, event, 0);
        rows->addWidget(display, event, 1);
        rows->addWidget(num, event, 2);
        rows->addWidget(score, event, 3);
        rows->addWidget(wait, event, 4);
        rows->addWidget(pause, event, 6);
        statusRow(event, side) = {label, display, num, score, wait, pause};
    }
    Bevel[k] = named(new QFrame, QStringLiteral("Bevel%1").arg(side));
    Bevel[k]->setFrameShape(QFrame::VLine);
    Bevel[k]->setFrameShadow(QFrame::Sunken);
    rows->addWidget(Bevel[k], 1, 5, 6, 1);
    rows->setRowStretch(7, 1);
    layout->addWidget(grpStatusSide[k], 1);
    return panel;
}

} // namespace orvane
