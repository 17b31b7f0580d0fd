/*
 * Connects the results window's filter cascade to the meet database. The constructor points every
 * data set at the meet connection and opens a private in-memory SQLite connection. Bind attaches
 * the window's checked lists and installs afterScroll handlers. The Changed steps then requery
 * levels, team ids and age groups from the current rows and checked values. Updating and each
 * list's Rebuilding state gate the handlers, and Close and Unbind clear the handlers before
 * closing or detaching. The age-group list is bound to either the meet's groups or one session's
 * groups, as useSessAgeGroups_ records.
 */
#include "results/results_selection.h"

#include "results/filter_queries.h"

namespace orvane {

QVariantList FilterValues(CheckedComboModel& list, const QString& field)
{
    QVariantList values;
    // Values are returned only for SelOne or SelSeveral; any other selection state leaves the list
    // empty.
    const int state = list.SelState();
    if (state == CheckedComboModel::SelOne || state == CheckedComboModel::SelSeveral)
        for (const QString& v : list.GetCheckedValues(field))
            values << v;
    return values;
}

ResultsSelection::ResultsSelection(const QSqlDatabase& meet)
    : meet_(meet)
    , ageDates_(meet)
{
    // Unique among the selections alive: the destructor removes the
    // connection.
    localConnection_ = QStringLiteral("orvane_results_local_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    // The connection name is built from the object's address, which keeps two live selections'
    // in-memory databases apart, so each gets its own empty ":memory:" database.
    local_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), localConnection_);
    local_.setDatabaseName(QStringLiteral(":memory:"));
    local_.open();
    for (Dataset* d : {&Meet1, &Meet2, &Meet3, &Meet4, &Events, &Sessions, &GymAttend})
        d->SetConnection(meet_);
    for (QueryDataset* q : {&Levels, &TeamID, &AgeGrp, &SessAgeGrp})
        q->SetConnection(meet_);
    // Sessions and GymAttend follow Meet1's current MeetID through the master link, so moving meet
    // 1 changes which sessions and gyms they hold.
    Sessions.SetMasterLink(&Meet1, {QStringLiteral("MeetID")}, {QStringLiteral("MeetID")});
    GymAttend.SetMasterLink(&Meet1, {QStringLiteral("MeetID")}, {QStringLiteral("MeetID")});
}

ResultsSelection::~ResultsSelection()
{
    // Unbind runs before the connection goes, so no list keeps pointing at these data sets. local_
    // is reset before removeDatabase because Qt expects no QSqlDatabase copy of a connection to be
    // alive when it is removed.
    Unbind();
    local_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(localConnection_);
}

Dataset& ResultsSelection::Meet(int n)
{
    Dataset* meets[] = {&Meet1, &Meet2, &Meet3, &Meet4};
    // n is 1-based: Meet(2) reads meets[1], which is Meet2. Only 1 to 4 index the array.
    return *meets[n - 1];
}

const Dataset& ResultsSelection::Meet(int n) const
{
    const Dataset* meets[] = {&Meet1, &Meet2, &Meet3, &Meet4};
    return *meets[n - 1];
}

void ResultsSelection::Bind(const FilterLists& lists)
{
    // Only the model pointers are copied; the window's models stay in use by these data sets until
    // Unbind.
    lists_ = lists;
    lists_.Session->SetRecords(&sessionRecords_);
    lists_.Session->SetDataField(QStringLiteral("Session"));
    lists_.Levels->SetRecords(&Levels);
    lists_.Levels->SetDataField(QStringLiteral("Level"));
    lists_.Gyms->SetRecords(&gymRecords_);
    lists_.Gyms->SetDataField(QStringLiteral("Short_Name"));
    lists_.TeamID->SetRecords(&TeamID);
    // The age list starts on the meet's own groups (AgeGrp).
    bindAges(false);

    // A list follows its data set unless the window is being set up or the
    // list itself is walking the data set.
    const auto follow = [this](CheckedComboModel* list) {
        // Each call of follow yields a separate handler that captures its own list pointer.
        return [this, list] {
            if (Updating || list->Rebuilding())
                return;
            list->RefreshItems(true);
        };
    };
    Sessions.afterScroll = follow(lists_.Session);
    GymAttend.afterScroll = follow(lists_.Gyms);
    Levels.afterScroll = follow(lists_.Levels);
    TeamID.afterScroll = follow(lists_.TeamID);
    const auto ages = follow(lists_.Ages);
    // AgeGrp and SessAgeGrp share the one Ages list. Each handler refreshes only while its set is
    // the bound one, so moving the unbound set leaves the list alone.
    AgeGrp.afterScroll = [this, ages] {
        if (!useSessAgeGroups_)
            ages();
    };
    SessAgeGrp.afterScroll = [this, ages] {
        if (useSessAgeGroups_)
            ages();
    };
}

void ResultsSelection::Unbind()
{
    for (QueryDataset* q : {&Levels, &TeamID, &AgeGrp, &SessAgeGrp})
        q->afterScroll = {};
    for (Dataset* d : {&Meet1, &Meet2, &Meet3, &Meet4, &Events, &Sessions, &GymAttend})
        d->afterScroll = {};
    for (CheckedComboModel* list : {lists_.Session, lists_.Levels, lists_.Ages, lists_.Gyms, lists_.TeamID})
        if (list)
            list->SetRecords(nullptr);
    lists_ = {};
}

void ResultsSelection::OpenMeets()
{
    for (Dataset* d : {&Meet1, &Meet2, &Meet3, &Meet4})
        d->Open();
}

void ResultsSelection::OpenEventLists()
{
    // With the flag cleared, only AgeGrp's scroll handler refreshes the age list, and
    // CheckedAgeGroups reads AgeGrp.
    useSessAgeGroups_ = false;
    GymAttend.Open();
    Sessions.Open();
    Events.Open();
}

void ResultsSelection::FillLists(bool useAgeDiv)
{
    lists_.Gyms->RefreshItems(true);
    lists_.Ages->RefreshItems(true);
    lists_.Session->RefreshItems(true);
    if (!useAgeDiv)
        lists_.Ages->CheckAll(true);
}

void ResultsSelection::Close()
{
    // Updating stays set after Close; nothing here clears it.
    Updating = true;
    // Closing the data sets must not set off their data-change handling
    // (which would query again with half of them closed).
    for (QueryDataset* q : {&Levels, &TeamID, &AgeGrp, &SessAgeGrp})
        q->afterScroll = {};
    for (Dataset* d : {&Meet1, &Meet2, &Meet3, &Meet4, &Events, &Sessions, &GymAttend})
        d->afterScroll = {};
    // The detail and query sets close first and the four meets last.
    GymAttend.Close();
    Sessions.Close();
    Levels.Close();
    AgeGrp.Close();
    SessAgeGrp.Close();
    Events.Close();
    for (Dataset* d : {&Meet1, &Meet2, &Meet3, &Meet4})
        d->Close();
}

void ResultsSelection::RefreshLevels()
{
    // Without any value to match (the sessions' data set already closed),
    // no session clause.
    Levels.SetSql(LevelsFilterQuery(Meet1.FieldByName(QStringLiteral("MeetID")),
        Events.FieldByName(QStringLiteral("EventID")), FilterValues(*lists_.Session, QStringLiteral("Session"))));
    // The query is built from the current Meet1 and Events rows and the checked sessions; Open
    // reruns it.
    Levels.Open();
}

void ResultsSelection::RefreshTeamIDs(int team)
{
    // TeamNone (3) leaves the TeamID data set and list untouched.
    if (team == TeamNone)
        return;
    const QString column = TeamIdColumn(team);
    lists_.TeamID->SetDataField(QString());
    TeamID.SetSql(TeamIdsFilterQuery(column, Meet1.FieldByName(QStringLiteral("MeetID")),
        Events.FieldByName(QStringLiteral("EventID")), FilterValues(*lists_.Session, QStringLiteral("Session")),
        FilterValues(*lists_.Levels, QStringLiteral("Level"))));
    // The list's field is set again once the query stands, so the query's
    // opening rebuilds nothing on its own.
    TeamID.Close();
    TeamID.Open();
    lists_.TeamID->SetDataField(column);
    // While Updating, the list is not rebuilt here.
    if (!Updating)
        lists_.TeamID->RefreshItems(true);
}

void ResultsSelection::openAgeGroups(QueryDataset& ages, bool bySession)
{
    // The age groups of the current level of the current event group, of
    // meet 1 (and, for the session's own groups, of the current session).
    ages.SetSql(AgeGroupsFilterQuery(bySession, Levels.FieldByName(QStringLiteral("Events")),
        Levels.FieldByName(QStringLiteral("Level")), Meet1.FieldByName(QStringLiteral("MeetID")),
        bySession ? Sessions.FieldByName(QStringLiteral("Session")) : QVariant()));
    ages.Open();
}

void ResultsSelection::bindAges(bool sessionGroups)
{
    useSessAgeGroups_ = sessionGroups;
    lists_.Ages->SetRecords(sessionGroups ? &SessAgeGrp : &AgeGrp);
    lists_.Ages->SetDataField(QStringLiteral("Name"));
}

void ResultsSelection::rereadBoundAgeGroups()
{
    // Requeries whichever age set the list is bound to, for the current level and session.
    openAgeGroups(useSessAgeGroups_ ? SessAgeGrp : AgeGrp, useSessAgeGroups_);
}

void ResultsSelection::EventGroupChanged(int team)
{
    RefreshLevels();
    RefreshTeamIDs(team);
}

void ResultsSelection::SessionsChanged(int team)
{
    RefreshLevels();
    RefreshTeamIDs(team);
    bool sessionGroups = false;
    // Session groups are tried only when exactly one session is checked. If that session has no
    // groups of its own, sessionGroups stays false and the list falls back to the meet's groups.
    if (lists_.Session->SelState() == CheckedComboModel::SelOne) {
        openAgeGroups(SessAgeGrp, true);
        sessionGroups = !SessAgeGrp.IsEmpty();
    }
    bindAges(sessionGroups);
    rereadBoundAgeGroups();
}

bool ResultsSelection::LevelsChanged(int team, bool useAgeDiv)
{
    RefreshTeamIDs(team);
    // For example, one level with age divisions gives usable true, and CheckAll(false) unchecks
    // every group so the user picks. Otherwise every group is checked.
    const bool usable = lists_.Levels->SelState() == CheckedComboModel::SelOne && useAgeDiv;
    lists_.Ages->CheckAll(!usable);
    if (lists_.Session->SelState() == CheckedComboModel::SelOne) {
        openAgeGroups(SessAgeGrp, true);
        // Unlike SessionsChanged, when several sessions are checked the age binding is left as it
        // was.
        bindAges(!SessAgeGrp.IsEmpty());
    }
    rereadBoundAgeGroups();
    return usable;
}

QList<AgeGroupRow> ResultsSelection::CheckedAgeGroups()
{
    QList<AgeGroupRow> groups;
    CheckedComboModel& ages = *lists_.Ages;
    QueryDataset& rows = useSessAgeGroups_ ? SessAgeGrp : AgeGrp;
    for (int i = 0; i < ages.ItemCount(); ++i) {
        if (!ages.IsItemChecked(i))
            continue;
        // LocateItemRecord moves the bound data set to item i's row, so FieldByName reads that
        // group. rows is the set bindAges last bound, because useSessAgeGroups_ changes only
        // together with that binding.
        ages.LocateItemRecord(i);
        AgeGroupRow g;
        g.Use_Dates = rows.FieldByName(QStringLiteral("Use_Dates")).toBool();
        g.Start_Date = rows.FieldByName(QStringLiteral("Start_Date")).toDate();
        g.End_Date = rows.FieldByName(QStringLiteral("End_Date")).toDate();
        g.Low_Age = rows.FieldByName(QStringLiteral("Low_Age")).toInt();
        g.High_Age = rows.FieldByName(QStringLiteral("High_Age")).toInt();
        groups << g;
    }
    return groups;
}

} // namespace orvane
