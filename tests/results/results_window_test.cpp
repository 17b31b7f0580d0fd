// The "Display Results" window on the sample meet: filters, queue items and
// queue editing, driven through the controls' names.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/sample_meet.h"
#include "platform/registry_ini.h"
#include "platform/ui/message_box.h"
#include "results/ui/hlv_checked_combo.h"
#include "display/display_context.h"
#include "results/ui/results_graphic.h"
#include "support/meet_db.h"
#include "support/temp_env.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// Opens a scratch meet database loaded with the sample meet for each test. It also swaps the
// message box hook for one that records "caption: text" in boxes and answers with answer, so no
// box ever blocks a test; the previous hook is restored in TearDown.
class ResultsWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        test::OpenMeetScratch(QStringLiteral("rw"), scratch, db);
        // A fatal failure inside OpenMeetScratch only returns from that helper, so SetUp has to
        // check and stop here itself.
        if (HasFatalFailure())
            return;
        ASSERT_NO_THROW(LoadSampleMeet(db));
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes << r.caption + ": " + r.text;
            return answer;
        });
    }
    void TearDown() override
    {
        // window is a QPointer, so it is already null if the window deleted itself after a close;
        // only a live window is deleted here.
        if (window)
            delete window.data();
        SetMessageBoxHook(previousHook);
    }

    // main lives in the fixture and is read through the mainMeet callback whenever the window
    // asks. A test can change it later, as TheMainWindowsMeetChangeMovesMeetOne does before
    // SetMeet.
    void open(ResultsMainMeet meet = {sample::MeetID, false, true, sample::WomenEventID})
    {
        main = meet;
        ResultsWindowEnv env;
        env.meetDatabase = db;
        env.display = &dc;
        env.mainMeet = [this] { return main; };
        // Created without a parent and owned by the test through the QPointer.
        window = new TfrmResultsGraphic(env);
        window->show();
    }
    // Finds a child by object name. A missing control records a non-fatal failure naming it, and c
    // returns null.
    template<typename W = QWidget> W* c(const QString& name)
    {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    THLVcxCheckedCombo* combo(const QString& name) { return c<THLVcxCheckedCombo>(name); }
    // A plain click on item `index`, then Ctrl clicks on the others.
    void pick(const QString& comboName, std::initializer_list<int> items)
    {
        bool first = true;
        for (int i : items) {
            // The first item is clicked plain to reset the checks; each later one is Ctrl-clicked
            // to add to them.
            combo(comboName)->ClickItem(i, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    void choose(const QString& name, const QString& text)
    {
        QComboBox* box = c<QComboBox>(name);
        const int i = box->findText(text);
        // A text not in the box fails the test and returns from choose before the current index is
        // touched.
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    QStringList items(const QString& comboName) { return combo(comboName)->Model().ItemValues(); }
    // One bracketed item per queue line. GetItemField counts fields from 1: in
    // "[2][][Events][AA]…", field 1 is "2", field 2 the empty title, field 3 "Events" and field 4
    // "AA".
    QStringList lines() { return window->QueueLines(); }
    void click(const QString& name) { c<QAbstractButton>(name)->click(); }

    test::ScopedConfigHome home;
    std::unique_ptr<test::ScratchDatabase> scratch;
    QSqlDatabase db;
    ResultsMainMeet main;
    DisplayContext dc;
    // Becomes null by itself once the window is deleted, which the close tests check after running
    // deferred deletes.
    QPointer<TfrmResultsGraphic> window;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok; // how the boxes are answered
    MessageBoxHook previousHook;
};

TEST_F(ResultsWindow, OpensOnTheMainWindowsMeetWithEveryFilterOpen)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Display Results");
    EXPECT_EQ(c<QComboBox>("dblcboMeet1")->currentText(), "Spring Classic 2024");
    EXPECT_EQ(c<QComboBox>("dblcboMeet4")->currentText(), "Spring Classic 2024");
    EXPECT_EQ(c<QComboBox>("dblcboEvents")->currentText(), "Women");
    QStringList events;
    for (int i = 0; i < c<QComboBox>("cboEvents")->count(); ++i)
        events << c<QComboBox>("cboEvents")->itemText(i);
    EXPECT_EQ(events, QStringList({"Vault", "Bars", "Beam", "Floor", "AA", "Team"}));
    EXPECT_EQ(items("chkcboSession"), QStringList({"1", "2"}));
    EXPECT_EQ(items("chkcboLevels"), QStringList({"4", "5", "6", "7"}));
    EXPECT_EQ(items("chkcboGyms").size(), sample::GymCount);
    for (const char* name : {"chkcboSession", "chkcboLevels", "chkcboGyms", "chkcboAges"})
        EXPECT_EQ(combo(name)->Text(), "All") << name;
    EXPECT_FALSE(combo("chkcboAges")->isEnabled());
    EXPECT_EQ(c<QLabel>("lblLevel")->text(), "Level:");
    EXPECT_EQ(c<QLineEdit>("EditPlaces")->text(), "0");
    EXPECT_EQ(c<QSpinBox>("spinLeaderLines")->value(), 8);
    EXPECT_EQ(c<QSpinBox>("spinTime")->value(), 5);
    EXPECT_FALSE(c<QWidget>("btnStop")->isEnabled());
    EXPECT_FALSE(c<QWidget>("rgrpTeam")->isEnabled());
    EXPECT_TRUE(c<QWidget>("chkcboGyms")->isEnabled());
    // 529 is also the designed width that PlaceResultsWindow is given in the placement test.
    EXPECT_EQ(window->width(), 529);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ResultsWindow, TheLevelLabelTakesTheGroupsLevelName)
{
    QSqlQuery q(db);
    // This is the group the window opens on, so the label reads "Div:" at once; the men's group
    // keeps the default "Level:".
    ASSERT_TRUE(q.exec("update Events set Level_Name = 'Div' where EventID = 1"));
    open();
    EXPECT_EQ(c<QLabel>("lblLevel")->text(), "Div:");
    choose("dblcboEvents", "Men");
    EXPECT_EQ(c<QLabel>("lblLevel")->text(), "Level:");
}

TEST_F(ResultsWindow, AddBuildsTheItemFromTheControls)
{
    open();
    choose("cboEvents", "AA");
    c<QRadioButton>("rdoLeader2")->setChecked(true);
    pick("chkcboLevels", {0, 1});
    EXPECT_EQ(combo("chkcboLevels")->Text(), "Multiple");
    c<QLineEdit>("EditPlaces")->clear();
    click("btnAdd");
    ASSERT_EQ(lines().size(), 1);
    // For the AA line, field 1 follows rdoLeader2, field 5 is -1, field 7 lists levels 4 and 5
    // quoted, and the cleared places box is written as 0 in field 12. Field 15 holds meet 1,
    // fields 16 to 18 are -1 for the unused meets, and fields 19 to 22 hold their shares.
    EXPECT_EQ(lines()[0].toStdString(),
        "[2][][Events][AA][-1][1]['4','5'][][][][][0][0][0][1][-1][-1][-1][1.00][0.00][0.00][0.00][0][0][0][0][1]");
    EXPECT_EQ(c<QLineEdit>("EditPlaces")->text(), "0");

    // One level, one gym, one session, a title.
    choose("cboEvents", "Beam");
    c<QRadioButton>("rdoLeader3")->setChecked(true);
    pick("chkcboLevels", {2});
    pick("chkcboGyms", {1, 3});
    pick("chkcboSession", {0});
    c<QLineEdit>("EditTitle")->setText("Beam Finals");
    c<QLineEdit>("EditPlaces")->setText("5");
    c<QCheckBox>("chkFACannot")->setChecked(true);
    // Read before Add because the expected line needs the two gym ids, joined by commas as
    // GetCheckedValues returns them.
    const QStringList gymIds = combo("chkcboGyms")->Model().GetCheckedValues("GymID");
    click("btnAdd");
    ASSERT_EQ(lines().size(), 2);
    // For Beam, field 5 becomes 3, fields 7 to 9 hold level 6, the gyms and session '1', field 12
    // holds 5 places, and chkFACannot sets field 13 to 1.
    EXPECT_EQ(lines()[1].toStdString(),
        ("[3][Beam Finals][Events][Beam][3][1]['6'][" + gymIds.join(",")
            + "]['1'][][][5][1][0][1][-1][-1][-1][1.00][0.00][0.00][0.00][0][0][0][0][1]")
            .toStdString());
    EXPECT_EQ(gymIds.size(), 2);
}

TEST_F(ResultsWindow, TheTitleTakesNoBrackets)
{
    open();
    QLineEdit* title = c<QLineEdit>("EditTitle");
    title->setFocus();
    QTest::keyClicks(title, "A[B]C");
    EXPECT_EQ(title->text(), "ABC");
    // "ABC" plus 19 typed characters stops at 18, the title's maximum length.
    QTest::keyClicks(title, "0123456789012345678");
    EXPECT_EQ(title->text().size(), 18);
}

TEST_F(ResultsWindow, AgeGroupsOfOneLevelGoIntoTheBirthdayFields)
{
    open();
    pick("chkcboLevels", {0});
    ASSERT_TRUE(combo("chkcboAges")->isEnabled());
    EXPECT_EQ(items("chkcboAges"), QStringList({"Junior", "Senior"}));
    EXPECT_FALSE(window->UseSessAgeGroups());
    pick("chkcboAges", {0});
    click("btnAdd");
    ASSERT_EQ(lines().size(), 1);
    // Age date 2024-03-15, juniors 7 to 11.
    EXPECT_EQ(GetItemField(lines()[0], 10), "2017-03-15");
    EXPECT_EQ(GetItemField(lines()[0], 11), "2012-03-16");

    // One session with its own age groups: the combo reads those.
    pick("chkcboSession", {0});
    // A single session with its own groups for this level switches the source to the session
    // groups.
    EXPECT_TRUE(window->UseSessAgeGroups());
    EXPECT_EQ(items("chkcboAges"), QStringList({"Junior", "Senior"}));
    pick("chkcboSession", {0, 1});
    EXPECT_FALSE(window->UseSessAgeGroups());

    // Several levels: age groups are off and read "All".
    pick("chkcboLevels", {0, 1});
    EXPECT_FALSE(combo("chkcboAges")->isEnabled());
    EXPECT_EQ(combo("chkcboAges")->Text(), "All");
}

TEST_F(ResultsWindow, AMeetWithoutAgeDivisionsNeverOffersAgeGroups)
{
    open({sample::MeetID, false, false, sample::WomenEventID});
    EXPECT_EQ(combo("chkcboAges")->Text(), "All");
    EXPECT_FALSE(combo("chkcboAges")->isEnabled());
    pick("chkcboLevels", {0});
    EXPECT_FALSE(combo("chkcboAges")->isEnabled());
    click("btnAdd");
    // value(0) gives an empty string when no line was added, so a missing line fails this check
    // instead of indexing past the end.
    EXPECT_EQ(GetItemField(lines().value(0), 10), "");
}

TEST_F(ResultsWindow, ClashingMeetsAreRefused)
{
    open();
    c<QCheckBox>("chkMeet2")->setChecked(true);
    EXPECT_TRUE(c<QWidget>("dblcboMeet2")->isEnabled());
    EXPECT_TRUE(c<QWidget>("chkMeet3")->isEnabled());
    // Meet 2 starts on the same meet as meet 1, so the first Add is refused with the box recorded
    // and nothing queued.
    click("btnAdd");
    EXPECT_EQ(boxes, QStringList({"Validation Error: Please choose different meets"}));
    EXPECT_TRUE(lines().isEmpty());

    choose("dblcboMeet2", "Winter Invitational 2023");
    c<QSpinBox>("EditPct2")->setValue(33);
    c<QCheckBox>("chkMeet3")->setChecked(true);
    choose("dblcboMeet3", "Winter Invitational 2023"); // meet 3 = meet 2
    click("btnAdd");
    // Meet 3 equal to meet 2 is refused too, adding a second box.
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_TRUE(lines().isEmpty());

    c<QCheckBox>("chkMeet3")->setChecked(false);
    click("btnAdd");
    ASSERT_EQ(lines().size(), 1);
    // Meet 2's id goes into field 16 and meet 3's slot reads -1 once it is off. The 33 in EditPct2
    // is written as the fraction 0.33 in field 20.
    EXPECT_EQ(GetItemField(lines()[0], 16), "2");
    EXPECT_EQ(GetItemField(lines()[0], 17), "-1");
    EXPECT_EQ(GetItemField(lines()[0], 20), "0.33");

    c<QCheckBox>("chkMeet3")->setChecked(true);
    c<QCheckBox>("chkMeet4")->setChecked(true);
    // Unchecking meet 2 also unchecks meets 3 and 4 and disables every control of slots 2 to 4.
    c<QCheckBox>("chkMeet2")->setChecked(false);
    for (const char* name : {"chkMeet3", "chkMeet4"})
        EXPECT_FALSE(c<QCheckBox>(name)->isChecked()) << name;
    for (const char* name :
        {"dblcboMeet2", "EditPct2", "dblcboMeet3", "EditPct3", "chkMeet3", "dblcboMeet4", "EditPct4", "chkMeet4"})
        EXPECT_FALSE(c<QWidget>(name)->isEnabled()) << name;
}

TEST_F(ResultsWindow, AddEachEventQueuesEveryEntryAndTheGridGoesToBoardFour)
{
    open();
    // chkNCAA must be on for the Team entry to enable chkNCAAGrid.
    c<QCheckBox>("chkNCAA")->click();
    choose("cboEvents", "Team");
    ASSERT_TRUE(c<QWidget>("chkNCAAGrid")->isEnabled());
    c<QCheckBox>("chkNCAAGrid")->click();
    choose("cboEvents", "Bars");
    // Adds the five event lines, each with leading field "1" and its own label in field 4, then
    // one Team line starting "[4]". All six are selected, and the event box returns to the choice
    // made before.
    click("btnAddEvent");
    ASSERT_EQ(lines().size(), 6);
    EXPECT_EQ(c<QListWidget>("lstQueue")->selectedItems().size(), 6);
    EXPECT_EQ(c<QComboBox>("cboEvents")->currentText(), "Bars");
    const char* const labels[] = {"Vault", "Bars", "Beam", "Floor", "AA"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetItemField(lines()[i], 1), "1");
        EXPECT_EQ(GetItemField(lines()[i], 4), labels[i]);
    }
    EXPECT_TRUE(lines()[5].startsWith("[4][][Team][1]")) << lines()[5].toStdString();
    // More than one selected line disables moving.
    EXPECT_FALSE(c<QWidget>("sbtnUp")->isEnabled());
}

TEST_F(ResultsWindow, QueueLinesMoveAndGo)
{
    open();
    for (const char* title : {"A", "B", "C"}) {
        // Cleared before each Add so every new line starts from no selected line; the titles A, B
        // and C end up in that order.
        c<QListWidget>("lstQueue")->clearSelection();
        c<QLineEdit>("EditTitle")->setText(title);
        click("btnAdd");
    }
    QListWidget* queue = c<QListWidget>("lstQueue");
    const auto titles = [this] {
        QString s;
        for (const QString& line : lines())
            s += GetItemField(line, 2);
        return s;
    };
    EXPECT_EQ(titles(), "ABC");
    // MaxExtent grows with the queued lines and goes back to 0 once the queue is empty.
    EXPECT_GT(window->MaxExtent(), 15);
    queue->clearSelection();
    queue->item(0)->setSelected(true);
    EXPECT_TRUE(c<QWidget>("sbtnUp")->isEnabled());
    // Trace: A is at the top, so Up leaves ABC. Down gives BAC with A still selected at row 1,
    // then BCA. Down at the bottom leaves BCA, and Up returns to BAC.
    click("sbtnUp"); // the first line stays
    EXPECT_EQ(titles(), "ABC");
    click("sbtnDown");
    EXPECT_EQ(titles(), "BAC");
    EXPECT_TRUE(queue->item(1)->isSelected());
    click("sbtnDown");
    EXPECT_EQ(titles(), "BCA");
    click("sbtnDown"); // the last line stays
    EXPECT_EQ(titles(), "BCA");
    click("sbtnUp");
    EXPECT_EQ(titles(), "BAC");
    EXPECT_TRUE(queue->item(1)->isSelected());
    // Rows 0 and 1 are now both selected, which disables Up and Down; Remove drops B and A and
    // leaves C.
    queue->item(0)->setSelected(true);
    EXPECT_FALSE(c<QWidget>("sbtnUp")->isEnabled());
    EXPECT_FALSE(c<QWidget>("sbtnDown")->isEnabled());
    click("btnRemove");
    EXPECT_EQ(titles(), "C");
    queue->selectAll();
    click("btnRemove");
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(window->MaxExtent(), 0);
}

TEST_F(ResultsWindow, TeamSettingsAndTheirCustomValues)
{
    {
        // The scope ends before open(), so both values are in the file when the window reads it.
        // TeamScoresCount 5 shows up as EditCount "5".
        RegistryIniFile registry(FamilyKey);
        IniFile::FromFile(registry.FileName()).WriteInteger("Custom", "TeamScoresCount", 5);
        IniFile::FromFile(registry.FileName()).WriteInteger("Custom", "TeamID", 0);
    }
    open();
    EXPECT_EQ(c<QLineEdit>("EditCount")->text(), "5");
    choose("cboEvents", "Team");
    // The Team entry enables the team choices and the id list, and disables the gyms list and
    // EditAA.
    EXPECT_TRUE(c<QWidget>("rgrpTeam")->isEnabled());
    EXPECT_TRUE(c<QWidget>("chkcboTeamID")->isEnabled());
    EXPECT_FALSE(c<QWidget>("chkcboGyms")->isEnabled());
    EXPECT_FALSE(c<QWidget>("EditAA")->isEnabled());
    const QStringList teams = items("chkcboTeamID");
    ASSERT_FALSE(teams.isEmpty());
    EXPECT_EQ(combo("chkcboTeamID")->Model().DataField(), "Team1");

    pick("chkcboTeamID", {0});
    click("btnAdd");
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(GetItemField(lines()[0], 3), "Team");
    // The team line carries the count 5 in field 9 and the picked id, quoted, in field 15.
    EXPECT_EQ(GetItemField(lines()[0], 9), "5");
    EXPECT_EQ(GetItemField(lines()[0], 10), "1");
    EXPECT_EQ(GetItemField(lines()[0], 15), "'" + teams[0] + "'");

    // One level narrows the team ids to that level's gymnasts.
    pick("chkcboLevels", {3});
    // One level may narrow the ids or leave them all, hence less-or-equal.
    EXPECT_LE(items("chkcboTeamID").size(), teams.size());

    c<QLineEdit>("EditCount")->setText("3");
    // By AA checks rgrpTeamItem3, disables the team choice, and enables EditAA.
    c<QRadioButton>("rgrpDesignateItem2")->click(); // by AA
    EXPECT_TRUE(c<QRadioButton>("rgrpTeamItem3")->isChecked());
    EXPECT_FALSE(c<QWidget>("rgrpTeam")->isEnabled());
    EXPECT_TRUE(c<QWidget>("EditAA")->isEnabled());
    c<QLineEdit>("EditAA")->setText("4");
    click("btnAdd");
    ASSERT_EQ(lines().size(), 2);
    // Field 10 reads -1, no ids are written, field 16 holds choice 2, and field 17 holds the AA
    // count 4.
    EXPECT_EQ(GetItemField(lines()[1], 10), "-1");
    EXPECT_EQ(GetItemField(lines()[1], 15), "");
    EXPECT_EQ(GetItemField(lines()[1], 16), "2");
    EXPECT_EQ(GetItemField(lines()[1], 17), "4");

    RegistryIniFile registry(FamilyKey);
    // Add writes the last team settings back to the Custom section, where the next opening reads
    // them.
    EXPECT_EQ(IniFile::FromFile(registry.FileName()).ReadInteger("Custom", "TeamDesignate", -1), 2);
    EXPECT_EQ(IniFile::FromFile(registry.FileName()).ReadInteger("Custom", "TeamID", -1), 3);
    EXPECT_EQ(IniFile::FromFile(registry.FileName()).ReadInteger("Custom", "TeamScoresCount", -1), 3);
    EXPECT_EQ(IniFile::FromFile(registry.FileName()).ReadInteger("Custom", "TeamScoresAA", -1), 4);
}

TEST_F(ResultsWindow, TheMainWindowsMeetChangeMovesMeetOne)
{
    open();
    c<QCheckBox>("chkMeet2")->setChecked(true);
    choose("dblcboMeet2", "Winter Invitational 2023");
    // main is changed first because the window reads the new meet through the mainMeet callback.
    // The older meet has no sessions, levels or gyms, so the lists empty and the session list
    // reads "None". Meet 2's choice is untouched.
    main = {sample::OlderMeetID, true, false, sample::WomenEventID};
    window->SetMeet(sample::OlderMeetID);
    EXPECT_EQ(c<QComboBox>("dblcboMeet1")->currentText(), "Winter Invitational 2023");
    EXPECT_TRUE(c<QCheckBox>("chkNCAA")->isChecked());
    EXPECT_TRUE(items("chkcboSession").isEmpty());
    EXPECT_EQ(combo("chkcboSession")->Text(), "None");
    EXPECT_TRUE(items("chkcboLevels").isEmpty());
    EXPECT_TRUE(items("chkcboGyms").isEmpty());
    EXPECT_EQ(c<QComboBox>("dblcboMeet2")->currentText(), "Winter Invitational 2023");
}

TEST_F(ResultsWindow, StartCyclesTheQueuedScreensAndStopGivesTheQueueBack)
{
    QList<QTimer*> registered;
    main = {sample::MeetID, false, true, sample::WomenEventID};
    ResultsWindowEnv env;
    env.meetDatabase = db;
    env.display = &dc;
    env.mainMeet = [this] { return main; };
    // The window hands its one timer to env.addTimer while it is built.
    env.addTimer = [&registered](QTimer* timer) { registered << timer; };
    window = new TfrmResultsGraphic(env);
    window->show();
    ASSERT_EQ(registered.size(), 1);
    EXPECT_EQ(registered[0], window->Timer1());

    // Start does nothing with an empty queue: the timer stays off and Start stays enabled.
    click("btnStart"); // an empty queue: nothing happens
    EXPECT_FALSE(window->Timer1()->isActive());
    EXPECT_TRUE(c<QWidget>("btnStart")->isEnabled());

    choose("cboEvents", "AA");
    click("btnAdd");
    c<QSpinBox>("spinTime")->setValue(7);
    click("btnStart");
    EXPECT_TRUE(window->Timer1()->isActive());
    // spinTime is in seconds: 7 gives a 7000 ms interval.
    EXPECT_EQ(window->Timer1()->interval(), 7000);
    for (const char* name : {"spinTime", "btnStart", "btnAdd", "btnRemove", "btnClear", "btnClose", "lstQueue"})
        EXPECT_FALSE(c<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(c<QWidget>("btnStop")->isEnabled());
    EXPECT_TRUE(c<QWidget>("btnAddEvent")->isEnabled());

    // Calls the tick directly rather than waiting for the timer. One tick builds the first screen
    // into ResultLines[0] and selects the queue line shown.
    window->Cycle().Timer1Timer();
    EXPECT_FALSE(window->Engine().ResultLines[0].isEmpty());
    EXPECT_TRUE(c<QListWidget>("lstQueue")->item(0)->isSelected());
    EXPECT_FALSE(c<QWidget>("sbtnUp")->isEnabled()); // the shown line is selected, the queue stays put
    EXPECT_FALSE(c<QWidget>("sbtnDown")->isEnabled());
    EXPECT_TRUE(window->Timer1()->isActive());

    click("btnStop");
    EXPECT_FALSE(window->Timer1()->isActive());
    for (const char* name : {"spinTime", "btnStart", "btnAdd", "btnRemove", "btnClear", "btnClose", "lstQueue"})
        EXPECT_TRUE(c<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(c<QWidget>("btnStop")->isEnabled());
    // After Stop the last shown line is the only one selected, so moving is enabled again.
    EXPECT_TRUE(c<QWidget>("sbtnUp")->isEnabled()); // the one line shown last stays selected
}

TEST_F(ResultsWindow, CloseDestroysTheWindow)
{
    open();
    click("btnClose");
    // Close goes through deferred deletion; running the posted DeferredDelete events deletes the
    // window, so the QPointer goes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(ResultsWindow, CloseWithFiltersSetDestroysTheWindow)
{
    struct Case {
        const char* filters;
        std::function<void(ResultsWindow&)> set;
    };
    const Case cases[] = {
        {"one session", [](ResultsWindow& t) { t.pick("chkcboSession", {0}); }},
        {"the other session", [](ResultsWindow& t) { t.pick("chkcboSession", {1}); }},
        {"one session and two levels",
            [](ResultsWindow& t) {
                t.pick("chkcboSession", {0});
                t.pick("chkcboLevels", {0, 2});
            }},
        {"one level, one age group and one gym",
            [](ResultsWindow& t) {
                t.pick("chkcboLevels", {1});
                t.pick("chkcboAges", {0});
                t.pick("chkcboGyms", {2});
            }},
        {"a team screen with one session, one level and one team id",
            [](ResultsWindow& t) {
                t.choose("cboEvents", "Team");
                t.c<QRadioButton>("rgrpTeamItem0")->click();
                t.pick("chkcboSession", {0});
                t.pick("chkcboLevels", {0});
                t.pick("chkcboTeamID", {0});
            }},
    };
    // Every case opens a new window, sets its filters, and must close without raising any box. A
    // window that survives is deleted so the next case starts clean.
    for (const Case& k : cases) {
        open();
        k.set(*this);
        click("btnClose");
        EXPECT_TRUE(boxes.isEmpty()) << k.filters << ": " << boxes.join(" / ").toStdString();
        boxes.clear();
        EXPECT_FALSE(window && window->isVisible()) << k.filters;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << k.filters;
        if (window)
            delete window.data();
    }
}

TEST_F(ResultsWindow, WhileScreensCycleEscapeAndCloseRequestsDoNothing)
{
    open();
    choose("cboEvents", "AA");
    click("btnAdd");
    click("btnStart");
    ASSERT_TRUE(window->Timer1()->isActive());
    // While screens cycle, Escape in a field, Escape on the window, and close() are all refused.
    // The status label says to stop first, and no box is raised.
    QTest::keyClick(c<QLineEdit>("EditTitle"), Qt::Key_Escape);
    QTest::keyClick(window.data(), Qt::Key_Escape);
    EXPECT_FALSE(window->close()); // the window system's close button, the main window's request
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Timer1()->isActive());
    EXPECT_EQ(lines().size(), 1);

    // Escape is not ignored in silence: the status line says what to do.
    EXPECT_EQ(c<QLabel>("lblStatus")->text(), TfrmResultsGraphic::StopFirstText());
    EXPECT_TRUE(c<QLabel>("lblStatus")->isVisible());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();

    click("btnStop");
    EXPECT_TRUE(c<QLabel>("lblStatus")->text().isEmpty());
    // Once stopped, Escape with one queued line asks first; Yes lets the window close.
    answer = QMessageBox::Yes; // the queued line may go
    QTest::keyClick(c<QLineEdit>("EditTitle"), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(ResultsWindow, EscapeAsksBeforeTheQueuedScreensGo)
{
    struct Case {
        const char* what;
        int queued;
        QMessageBox::StandardButton answer;
        bool asked;
        bool closes;
    };
    // Fields: lines queued, the answer given, whether a box must be asked, and whether the window
    // must close. An empty queue closes with no question.
    const Case cases[] = {
        {"an empty queue", 0, QMessageBox::Ok, false, true},
        {"one line, kept", 1, QMessageBox::No, true, false},
        {"seven lines, kept", 7, QMessageBox::No, true, false},
        {"seven lines, let go", 7, QMessageBox::Yes, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open();
        // Each Add with the opening controls queues one line, so k.queued clicks give k.queued
        // lines.
        for (int i = 0; i < k.queued; ++i)
            click("btnAdd");
        ASSERT_EQ(lines().size(), k.queued);
        boxes.clear();
        answer = k.answer;
        QTest::keyClick(c<QLineEdit>("EditTitle"), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(boxes.size(), k.asked ? 1 : 0) << boxes.join(" / ").toStdString();
        if (k.asked) {
            // The question names how many lines would go, such as "7 result screen".
            EXPECT_TRUE(boxes[0].contains(QString::number(k.queued) + " result screen")) << boxes[0].toStdString();
        }
        EXPECT_EQ(window.isNull(), k.closes);
        if (!window)
            continue;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(lines().size(), k.queued);
        // The "Close" button closes without a question.
        boxes.clear();
        click("btnClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
    }
}

TEST_F(ResultsWindow, ReturnOpensNoFilterAndOnlyAFocusedButtonTakesIt)
{
    open();
    // Key clicks only reach a window that is active, so the test waits for activation before going
    // on.
    QApplication::setActiveWindow(window.data());
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow(); }));
    // Returns the object name of any default push button, or an empty string when there is none.
    const auto noDefault = [this] {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->isDefault())
                return b->objectName().toStdString();
        return std::string();
    };
    const auto dropped = [this] {
        for (THLVcxCheckedCombo* f : window->findChildren<THLVcxCheckedCombo*>())
            if (f->DroppedDown())
                return f->objectName().toStdString();
        return std::string();
    };
    EXPECT_EQ(noDefault(), "");
    // Focus goes through every control once, as Tab would take it (a
    // focused button used to stay the window's default after it).
    for (QWidget* w = window->nextInFocusChain(); w != window.data(); w = w->nextInFocusChain())
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            w->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(noDefault(), "");

    auto* title = c<QLineEdit>("EditTitle");
    title->setFocus();
    QTest::keyClicks(title, "Finals");
    // Return and keypad Enter in the title neither drop down a list nor add a line.
    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClick(title, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dropped(), "");
    EXPECT_TRUE(lines().isEmpty());
    for (const char* name : {"chkcboSessionEdit", "chkcboGymsEdit"}) {
        auto* field = c<QPushButton>(name);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dropped(), "") << name;
    }
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(window->isVisible());

    // A button with the focus takes Return, as it takes Space.
    auto* add = c<QPushButton>("btnAdd");
    add->setFocus();
    // A focused button takes Return as a click: one line is queued, and the button does not become
    // the default.
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(noDefault(), "");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
}

TEST_F(ResultsWindow, TheTabOrderFollowsTheScreen)
{
    open();
    // The order Tab takes, among the window's controls.
    QStringList order;
    // Collects the named Tab-focusable controls in focus-chain order.
    for (QWidget* w = window->nextInFocusChain(); w != window.data(); w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            order << w->objectName();
    const QStringList screen {"dblcboMeet1", "EditPct1", "chkMeet2", "dblcboMeet2", "chkMeet4", "EditPct4",
        "dblcboEvents", "cboEvents", "chkcboSessionEdit", "chkcboLevelsEdit", "chkcboAgesEdit", "chkcboGymsEdit",
        "btnAddEvent", "rgrpTeamItem0", "rgrpTeamItem3", "chkcboTeamIDEdit", "rgrpDesignateItem0", "EditAA",
        "EditCount", "EditPlaces", "rdoLeader1", "chkNCAA", "chkIncExhib", "spinLeaderLines", "chkFACannot", "chk2Attempt", "EditTitle", "btnAdd",
        "btnRemove", "lstQueue", "sbtnUp", "btnStart", "btnStop", "btnClear", "spinTime", "rgrpNameFormatItem0",
        "btnClose"};
    int at = -1;
    for (const QString& name : screen) {
        const int here = order.indexOf(name);
        // at only rises through std::max. A control missing from the order (indexOf gives -1)
        // fails here without pulling at back, so the controls after it are still checked.
        EXPECT_GT(here, at) << name.toStdString() << " comes too early: " << order.join(' ').toStdString();
        at = std::max(at, here);
    }
}

TEST_F(ResultsWindow, ScoresToCountStaysOnOneLineAndNoCaptionIsCut)
{
    open();
    auto* label = c<QLabel>("lblCount");
    EXPECT_FALSE(label->wordWrap());
    // The label must be as wide as its text and shorter than two line spacings, so it stays on one
    // line.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing());
    // No other caption is squeezed to make room for it.
    for (QLabel* w : window->findChildren<QLabel*>()) {
        if (w->isVisible() && !w->text().isEmpty()) {
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->text().toStdString();
        }
    }
    for (QAbstractButton* w : window->findChildren<QAbstractButton*>()) {
        if (w->isVisible() && (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w))) {
            EXPECT_GE(w->width(), w->sizeHint().width()) << w->text().toStdString();
        }
    }
    // Nor a group box's title.
    for (QGroupBox* w : window->findChildren<QGroupBox*>()) {
        if (w->isVisible()) {
            // The title's text width plus 8 pixels of room is the least a group box may be.
            EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(w->title()) + 8) << w->title().toStdString();
        }
    }
}

TEST_F(ResultsWindow, TheWindowFitsAScreenOf1280By720)
{
    open();
    // The layout can be as low as the room a 720-line screen leaves under a
    // title bar.
    EXPECT_LE(window->minimumSizeHint().height(), 720 - 40);
    // 720 − 40 = 680 lines, the room under a title bar on a 720-line screen.
    EXPECT_LE(window->minimumHeight(), 720 - 40);
}

TEST(ResultsWindowPlace, TheTitleBarAndTheButtonsAreOnTheScreen)
{
    const QSize designed(529, 697);
    struct Case {
        const char* what;
        QRect available;
        QSize frameExtra;
        QRect frame;
    };
    // Worked: 529×697 plus frame extra 12×40 gives 541×737, centred on 1366×768 at (412, 15) with
    // halves rounded down. On 720 lines the height is clamped to 720 at the top. On 500 lines it
    // stays at 520 + 40 = 560, the minimum, with its top at 0 and x at (800 − 541) / 2 = 129.
    const Case cases[] = {
        {"1366x768, frame unknown", {0, 0, 1366, 768}, {12, 40}, {412, 15, 541, 737}},
        {"1366x768, a thin frame", {0, 0, 1366, 768}, {2, 24}, {417, 23, 531, 721}},
        {"1280x720: lower", {0, 0, 1280, 720}, {12, 40}, {369, 0, 541, 720}},
        {"1280x720 under a top panel of 30", {0, 30, 1280, 690}, {12, 40}, {369, 30, 541, 690}},
        {"500 lines: no lower than the minimum, top kept", {0, 0, 800, 500}, {12, 40}, {129, 0, 541, 560}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QRect frame = PlaceResultsWindow(designed, 520, k.frameExtra, k.available);
        EXPECT_EQ(frame, k.frame);
    }
}

TEST_F(ResultsWindow, TheHostsPlaceNumberingIsReadForEveryScreenBuilt)
{
    // Three vault scores: two tied at the top.
    QSqlQuery q(db);
    // All vaults of meet 1 are zeroed except 101 and 102 at 9.5 and 103 at 9.25. The screen then
    // lists just those three.
    ASSERT_TRUE(q.exec("update Gymnasts set E1Final = 0 where MeetID = 1"));
    ASSERT_TRUE(q.exec("update Gymnasts set E1Final = 9.5, E1S1 = 9.5 where MeetID = 1 and Num in (101, 102)"));
    ASSERT_TRUE(q.exec("update Gymnasts set E1Final = 9.25, E1S1 = 9.25 where MeetID = 1 and Num = 103"));
    // TieBreak '1' skips places after a tie (1, 1, 3). '0' numbers densely (1, 1, 2). It is read
    // again for every screen built.
    ASSERT_TRUE(q.exec("update Host set TieBreak = '1'"));
    open();
    choose("cboEvents", "Vault");
    click("btnAdd");
    click("btnStart");
    const auto places = [this] {
        QStringList p;
        for (const TResData& line : window->Engine().ResultLines[0])
            p << line.Place;
        return p;
    };
    window->Cycle().Timer1Timer();
    EXPECT_EQ(places(), QStringList({"1", "1", "3"}));
    // Changed on the meet server while the screens cycle: the next screen
    // built numbers densely.
    ASSERT_TRUE(q.exec("update Host set TieBreak = '0'"));
    window->Cycle().Timer1Timer();
    EXPECT_EQ(places(), QStringList({"1", "1", "2"}));
    click("btnStop");
}

TEST_F(ResultsWindow, BracketsInTheMeetsValuesNeitherBreakAnItemNorTheCycle)
{
    QSqlQuery q(db);
    // Off while Session is renamed in three tables, so the rows that refer to each other can
    // change one table at a time.
    ASSERT_TRUE(q.exec("set foreign_key_checks = 0"));
    ASSERT_TRUE(q.exec("update Events set Event1 = 'V [am]' where EventID = 1"));
    for (const char* table : {"Sessions", "Gymnasts", "SessAgeGrp"})
        ASSERT_TRUE(
            q.exec(QStringLiteral("update %1 set Session = '1]' where MeetID = 1 and Session = '1'").arg(table)))
            << table << ": " << q.lastError().text().toStdString();
    // Every Team1 id gets a leading '[' so a bracket reaches the team ids too.
    ASSERT_TRUE(q.exec("update Gymnasts set Team1 = concat('[', Team1) where MeetID = 1 and Team1 is not null"));
    ASSERT_TRUE(q.exec("set foreign_key_checks = 1"));
    open();
    ASSERT_EQ(items("chkcboSession"), QStringList({"1]", "2"}));
    pick("chkcboSession", {0});
    choose("cboEvents", "V [am]");
    c<QLineEdit>("EditPlaces")->setText("5");
    click("btnAdd");
    choose("cboEvents", "Team");
    c<QRadioButton>("rgrpDesignateItem0")->click();
    c<QRadioButton>("rgrpTeamItem0")->click();
    ASSERT_FALSE(items("chkcboTeamID").isEmpty());
    EXPECT_TRUE(items("chkcboTeamID")[0].startsWith('['));
    pick("chkcboTeamID", {0});
    c<QRadioButton>("rdoLeader2")->click();
    click("btnAdd");
    ASSERT_EQ(lines().size(), 2);
    // Parsing gives back the bracketed label and session exactly as entered, so the queue format
    // keeps these values intact.
    const EventItem e = ParseEventItem(lines()[0]);
    EXPECT_EQ(e.Label, "V [am]");
    EXPECT_EQ(e.Event, 1);
    EXPECT_EQ(e.Sessions, "'1]'");
    const TeamItem t = ParseTeamItem(lines()[1]);
    EXPECT_EQ(t.Sessions, "'1]'");
    EXPECT_EQ(t.TeamIDs, "'" + items("chkcboTeamID")[0] + "'");

    click("btnStart");
    ASSERT_NO_THROW(window->Cycle().Timer1Timer());
    EXPECT_TRUE(window->Cycle().Running());
    // Five lines because EditPlaces was set to 5 for the vault line.
    EXPECT_EQ(window->Engine().ResultLines[0].size(), 5); // the session's five best vaults
    EXPECT_FALSE(window->Engine().ResultLines[1].isEmpty()); // the one team
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
    click("btnStop");
}

TEST_F(ResultsWindow, TheScreenOnTheBoardStaysReadableInTheRunningQueue)
{
    open();
    QListWidget* queue = c<QListWidget>("lstQueue");
    const QPalette palette = queue->palette();
    // lstQueue is disabled while screens cycle, so its disabled highlight colours must equal the
    // active ones for the shown line to stay visible.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        EXPECT_EQ(palette.color(QPalette::Disabled, role), palette.color(QPalette::Active, role)) << int(role);
}

TEST_F(ResultsWindow, TheAllAroundCountSitsWithByAA)
{
    open();
    QWidget* editAA = c<QWidget>("EditAA");
    QWidget* byAA = c<QWidget>("rgrpDesignateItem2");
    // EditAA and its label sit in the designate group box, and the label's buddy is EditAA.
    EXPECT_EQ(editAA->parentWidget(), c<QWidget>("rgrpDesignate"));
    EXPECT_EQ(c<QLabel>("lblAA")->parentWidget(), c<QWidget>("rgrpDesignate"));
    EXPECT_EQ(c<QLabel>("lblAA")->buddy(), editAA);
    // On the same row as the "by AA" choice, to its right.
    const QRect choice = byAA->geometry();
    const QRect box = editAA->geometry();
    // The two boxes overlap vertically, so they share a row, and EditAA starts no further left
    // than the By AA choice.
    EXPECT_LT(box.top(), choice.bottom());
    EXPECT_GT(box.bottom(), choice.top());
    EXPECT_GE(box.left(), choice.left());
}

} // namespace
} // namespace orvane
