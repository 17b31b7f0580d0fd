/*
 * Fills an empty meet database with a fixed, repeatable sample meet, and stores single
 * scoring-station scores in the score queue. Every row goes through one helper that builds an
 * INSERT from column/value pairs, binds every value and returns the row's auto-increment number;
 * the loader reuses two of these as the sessions' rotation ids. LoadSampleMeet wraps the whole
 * load in one transaction and rolls it back on any exception. The loader refuses a database that
 * already holds meets, then writes event groups, rotations, meets, clubs, sessions, age divisions
 * and gymnasts in that order. One score generator runs first through the women and then through
 * the men, so the scores are the same on every run.
 */
#include "database/sample_meet.h"

#include "database/meet_schema.h"
#include "database/statement.h"
#include "platform/errors.h"

#include <QDate>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

namespace {

using Row = std::vector<std::pair<QString, QVariant>>;

// An unset value becomes a null QVariant typed as double, so the bound parameter is an SQL NULL
// and not zero.
QVariant optional(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}

// Same as the double overload, for ints: an unset value becomes a typed null int.
QVariant optional(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

// An empty string is stored as NULL, so a blank name or level is stored the same way as a missing
// one.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// Inserts one row; the column names are this file's own constants, every
// value is bound. Returns the auto-increment number the server assigned.
QVariant insert(QSqlDatabase& db, const QString& table, const Row& row)
{
    // Column names and placeholders are built in the same loop, so their counts and order always
    // match.
    QStringList columns, marks;
    for (const auto& [column, value] : row) {
        columns << QuoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    const QString sql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(QuoteIdentifier(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Failures carry no lost-connection code: nothing here restarts the
    // program.
    std::optional<Statement> q;
    try {
        // Preparing can already fail, for example on an unknown column; the error is rewrapped
        // with the table name so the message says which insert failed.
        q.emplace(db, sql, QString(), RowPath::ThroughQt);
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("%1: %2").arg(table, e.message()), 0, e.nativeCode());
    }
    // Values are gathered in the row's order, which is the order of the placeholders.
    QVariantList values;
    for (const auto& [column, value] : row)
        values << value;
    try {
        q->exec(values);
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("cannot store a %1 row: %2").arg(table, e.message()), 0, e.nativeCode());
    }
    // loadSample uses this for the Rotations ids, and QueueScore returns it as the DataID.
    return q->lastInsertId();
}

// Reproducible judge scores: a small linear congruential generator.
class Scores {
public:
    // A judge's score from 8.30 to 9.85 in steps of 0.05.
    double judge() { return 8.3 + 0.05 * double(next() % 32); }

private:
    // One step of a linear congruential generator modulo 2^32 through unsigned wrap-around; bits
    // 16 to 30 are returned, so the value is from 0 to 32767.
    unsigned next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) & 0x7FFF;
    }
    // Fixed seed: every load produces the same sequence, and each new Scores object starts it
    // again.
    unsigned state_ = 20240315u;
};

double round3(double v)
{
    // Rounds to three decimals. The mean of two multiples of 0.05 is a multiple of 0.025, so three
    // decimals keep it exact, e.g. (8.35 + 9.1) / 2 = 8.725.
    return std::round(v * 1000.0) / 1000.0;
}

// id becomes the GymID in Gyms, Attend and each gymnast's Gym column; team is the Team1 code given
// to the club's first members.
struct Gym {
    int id;
    const char* official;
    const char* shortName;
    const char* team;
    const char* city;
};

// One club name carries Windows-1252 letters beyond ASCII.
const Gym gyms[] = {
    {1, "Northside Gymnastics Club", "Northside", "NS", "Springfield"},
    {2, "Riverside Flyers", "Riverside", "RF", "Riverton"},
    {3, "Summit Athletics", "Summit", "SA", "Summit"},
    {4, "Lakeview Tumblers", "Lakeview", "LT", "Lakeview"},
    {5, "Acad\u00e9mie \u00c9lan", "\u00c9lan", "AE", "Montr\u00e9al"},
};

// 30 women's names, indexed by a gymnast's position in the session, so the list needs at least
// WomenCount entries.
const char* const firstNames[] = {"Emma", "Olivia", "Ava", "Sophia", "Mia", "Zo\u00eb", "Harper", "Ella", "Grace",
    "Chloe", "Lily", "Nora", "Aria", "Ruby", "Ivy", "Maya", "Leah", "Sadie", "Clara", "Hazel", "Alice", "Elise", "Jade",
    "Paige", "Quinn", "Reese", "Stella", "Tessa", "Vera", "Willa"};
// 14 men's names, which matches MenCount.
const char* const menFirstNames[] = {"Liam", "Noah", "Ethan", "Lucas", "Mason", "Logan", "Owen", "Caleb", "Ryan",
    "Adam", "Jonas", "Felix", "Hugo", "Ren\u00e9"};
// 30 surnames; insertGymnasts indexes them modulo 30, so this length and that modulus must change
// together.
const char* const lastNames[] = {"Anderson", "Brooks", "Carter", "Diaz", "Evans", "Foster", "Garcia", "Hughes", "Ito",
    "Jensen", "Keller", "Lopez", "Moreau", "Nguyen", "O'Brien", "Patel", "Quinlan", "Reyes", "Schmidt", "Turner",
    "Underwood", "Vargas", "Walsh", "Xu", "Young", "Zimmer", "Baker", "Cole", "Dunn", "Ellis"};

// eventId becomes the EventID of the Events, Levels and age rows and each gymnast's Events column;
// events fills the numbered Event/EvShort column pairs.
struct Group {
    int eventId;
    const char* name;
    std::vector<std::pair<const char*, const char*>> events; // name, short name
    std::vector<const char*> levels;
};

// Women: 4 events and levels 4 to 7, rotated by four squads.
const Group women {sample::WomenEventID, "Women", {{"Vault", "VT"}, {"Bars", "UB"}, {"Beam", "BB"}, {"Floor", "FX"}},
    {"4", "5", "6", "7"}};
// Men: 6 events and levels 5 to 7, rotated by three squads.
const Group men {sample::MenEventID, "Men",
    {{"Floor", "FX"}, {"Pommel", "PH"}, {"Rings", "SR"}, {"Vault", "VT"}, {"PBars", "PB"}, {"HiBar", "HB"}},
    {"5", "6", "7"}};

// Zero-pads a level to two characters so text order matches numeric order: "4" becomes "04", and
// "10" would stay "10".
QString levelSort(const char* level)
{
    return QStringLiteral("%1").arg(QString::fromLatin1(level), 2, QLatin1Char('0'));
}

// Writes one Events row with one numbered name/short-name pair per event, then one Levels row per
// level.
void insertGroup(QSqlDatabase& db, const Group& g)
{
    Row row {{"EventID", g.eventId}, {"Group", QString::fromLatin1(g.name)}, {"Level_Name", QStringLiteral("Level")},
        {"NumEvents", int(g.events.size())}, {"TwoScore", 0}, {"NCAAScores", 5}, {"HighScoreLimit", 10.0},
        {"LowScoreLimit", 0.0}};
    // e is zero-based but the columns are one-based: e = 0 writes Event1 and Ev1Short.
    for (std::size_t e = 0; e < g.events.size(); ++e) {
        row.emplace_back(QStringLiteral("Event%1").arg(e + 1), QString::fromUtf8(g.events[e].first));
        row.emplace_back(QStringLiteral("Ev%1Short").arg(e + 1), QString::fromUtf8(g.events[e].second));
    }
    insert(db, QStringLiteral("Events"), row);
    for (const char* level : g.levels) {
        insert(db, QStringLiteral("Levels"),
            {{"EventID", g.eventId}, {"Level", QString::fromLatin1(level)}, {"TAMethod", QStringLiteral("A")},
                {"LevelSort", levelSort(level)}, {"StartingNum", 0}, {"UseDBonus", false}, {"UseJNBonus", false}});
    }
}

// Age divisions of one level: juniors and seniors.
void insertAges(QSqlDatabase& db, const Group& g, const QString& session)
{
    const QDate ageDate(2024, 3, 15);
    for (const char* level : g.levels) {
        const QString lv = QString::fromLatin1(level);
        insert(db, QStringLiteral("AgeDate"),
            {{"EventID", g.eventId}, {"Level", lv}, {"MeetID", sample::MeetID}, {"Age_Date", ageDate},
                {"LevelSort", levelSort(level)}});
        // Juniors are 7 to 11 and seniors 12 to 18; each division goes both into AgeGrp for the
        // meet and into SessAgeGrp for this one session.
        const struct {
            int id;
            const char* name;
            int low, high;
        } divisions[] = {{1, "Junior", 7, 11}, {2, "Senior", 12, 18}};
        for (const auto& div : divisions) {
            insert(db, QStringLiteral("AgeGrp"),
                {{"EventID", g.eventId}, {"Level", lv}, {"MeetID", sample::MeetID}, {"AgeID", div.id},
                    {"Name", QString::fromLatin1(div.name)}, {"Low_Age", div.low}, {"High_Age", div.high},
                    {"Use_Dates", false}});
            insert(db, QStringLiteral("SessAgeGrp"),
                {{"EventID", g.eventId}, {"Level", lv}, {"MeetID", sample::MeetID}, {"Session", session},
                    {"AgeID", div.id}, {"Name", QString::fromLatin1(div.name)}, {"Low_Age", div.low},
                    {"High_Age", div.high}, {"Use_Dates", false}});
        }
    }
}

// The gymnasts of one session. `scoredEvents(squad)` tells how many of the
// group's events the squad has finished.
void insertGymnasts(QSqlDatabase& db, const Group& g, const QString& session, int firstNum, int count,
    const char* const* names, int squads, Scores& scores)
{
    const int numEvents = int(g.events.size());
    for (int i = 0; i < count; ++i) {
        const int num = firstNum + i;
        // Example for the women (4 squads), i = 5: number 106, squad 5 % 4 = 1 (B), order 5 / 4 +
        // 1 = 2, club gyms[0], level index (5 / 2) % 4 = 2 (level "6"), age 8 + 35 % 10 = 13,
        // surname index (35 + 101) % 30 = 16.
        const int squad = i % squads; // 0 = A
        const int order = i / squads + 1;
        // Clubs cycle: i = 0 to 4 get GymIDs 1 to 5, and i = 5 starts again at 1.
        const Gym& gym = gyms[std::size_t(i % sample::GymCount)];
        const char* level = g.levels[std::size_t((i / 2) % int(g.levels.size()))];
        // Only number 112 matches, the women's i = 11, which is in squad D; the men's numbers
        // start at 201.
        const bool scratched = num == sample::ScratchedNum;
        // Ages run from 8 to 17, because (i * 7) % 10 takes every digit over ten consecutive i.
        const int age = 8 + (i * 7) % 10;
        // Birth days stay from 1 to 28, which is valid in every month. Only the first 3 * GymCount
        // = 15 gymnasts get a Team1 code, three per club. Club 5 is listed as Canadian and
        // non-citizen, and only the scratched gymnast has AAFlag off.
        Row row {{"MeetID", sample::MeetID}, {"Num", num}, {"First_Name", QString::fromUtf8(names[i])},
            {"Last_Name", QString::fromUtf8(lastNames[std::size_t((i * 7 + firstNum) % 30)])},
            {"Level", QString::fromLatin1(level)}, {"Birthday", QDate(2024 - age, 1 + i % 12, 1 + (i * 3) % 28)},
            {"USAG", QStringLiteral("%1").arg(500000 + num * 37)}, {"Session", session}, {"Gym", gym.id},
            // The first members of each club form its team.
            {"Team1",
                i < 3 * sample::GymCount ? QVariant(QString::fromLatin1(gym.team))
                                         : QVariant(QMetaType::fromType<QString>())},
            {"Scratched", scratched}, {"Events", g.eventId}, {"USCitizen", gym.id != 5},
            {"Squad", QString(QChar(u'A' + squad))}, {"Order", order}, {"Hometown", QString::fromUtf8(gym.city)},
            {"Country", gym.id == 5 ? QStringLiteral("CAN") : QStringLiteral("USA")}, {"AAFlag", !scratched}};
        // Squads A and B have finished, squad C is half way, squad D has not started.
        const int finished = scratched ? 0 : squad <= 1 ? numEvents : squad == 2 ? numEvents / 2 : 0;
        // Sums the finals actually scored; it is written as AA only when every event is scored.
        double aa = 0;
        // Flag and order columns are written for every event, but score columns only for the first
        // `finished` events; the rest are left out of the INSERT.
        for (int e = 1; e <= numEvents; ++e) {
            row.emplace_back(QStringLiteral("E%1Flag").arg(e), !scratched);
            row.emplace_back(QStringLiteral("E%1Order").arg(e), order);
            if (e > finished)
                continue;
            // Each scored event uses exactly two values of the shared generator, in this order.
            const double s1 = scores.judge();
            const double s2 = scores.judge();
            // The final is the mean of the two judges, e.g. 8.95 and 9.40 give 9.175.
            const double final = round3((s1 + s2) / 2);
            aa += final;
            row.emplace_back(QStringLiteral("E%1S1").arg(e), s1);
            row.emplace_back(QStringLiteral("E%1S2").arg(e), s2);
            row.emplace_back(QStringLiteral("E%1Adj").arg(e), 0.0);
            row.emplace_back(QStringLiteral("E%1Final").arg(e), final);
            row.emplace_back(QStringLiteral("E%1Start").arg(e), 10.0);
            row.emplace_back(QStringLiteral("E%1BScore").arg(e), round3(final - 0.5));
        }
        // Squads C and D, and the scratched gymnast, get no all-around total; for the men, squad C
        // has 3 of 6 events, so it gets none either.
        if (finished == numEvents) {
            row.emplace_back(QStringLiteral("AA"), round3(aa));
            row.emplace_back(QStringLiteral("AAAdj"), 0.0);
        }
        insert(db, QStringLiteral("Gymnasts"), row);
    }
}

void loadSample(QSqlDatabase& db)
{
    qint64 meets = 0;
    try {
        Statement q(db, QStringLiteral("SELECT COUNT(*) FROM `Meets`"), QString(), RowPath::PlainText);
        q.exec();
        // A COUNT(*) without GROUP BY returns one row; if none comes back, the empty error is
        // thrown so it gets the "not a meet database" wrapper below.
        if (!q.next())
            throw DatabaseError(QString());
        meets = q.integer(0);
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("not a meet database: %1").arg(e.message()), 0, e.nativeCode());
    }
    // The sample uses fixed MeetIDs, so any existing meet stops the load before anything is
    // written.
    if (meets > 0)
        throw DatabaseError(QStringLiteral("the database already holds meets; create a new one first"));

    // Events and levels go in first, because the later rows name their EventID.
    insertGroup(db, women);
    insertGroup(db, men);

    // Each squad starts one event after the previous one and wraps around: squad 2 goes 2, 3, 4,
    // 1. The returned id is bound as the women's session RotationID.
    const QVariant womenRotation = insert(db, QStringLiteral("Rotations"),
        {{"EventID", sample::WomenEventID}, {"Name", QStringLiteral("Olympic order, 4 squads")}, {"NumSquads", 4},
            {"NumByes", 0}, {"Squad1", QStringLiteral("1234")}, {"Squad2", QStringLiteral("2341")},
            {"Squad3", QStringLiteral("3412")}, {"Squad4", QStringLiteral("4123")}});
    // With 3 squads on 6 events, each squad starts two events after the previous one, e.g. squad 2
    // goes 3, 4, 5, 6, 1, 2.
    const QVariant menRotation = insert(db, QStringLiteral("Rotations"),
        {{"EventID", sample::MenEventID}, {"Name", QStringLiteral("Olympic order, 3 squads")}, {"NumSquads", 3},
            {"NumByes", 0}, {"Squad1", QStringLiteral("123456")}, {"Squad2", QStringLiteral("345612")},
            {"Squad3", QStringLiteral("561234")}});

    insert(db, QStringLiteral("Meets"),
        {{"MeetID", sample::MeetID}, {"Name", QStringLiteral("Spring Classic 2024")},
            {"Facility", QStringLiteral("Northside Arena")}, {"Address1", QStringLiteral("1200 Meadow Lane")},
            {"City", QStringLiteral("Springfield")}, {"State", QStringLiteral("IL")}, {"Zip", QStringLiteral("62704")},
            {"Start_Date", QDate(2024, 3, 15)}, {"End_Date", QDate(2024, 3, 17)},
            {"Director", QStringLiteral("Dana Whitfield")}, {"UseAgeDiv", true}, {"Num_Judges", 2},
            {"Def_EventID", sample::WomenEventID}, {"ScoreMethod", 0}, {"InternationalStyle", false},
            {"NCAAMode", false}, {"UseDBonus", false}, {"UseJNBonus", false}, {"MeetCode", QStringLiteral("SPC24")}});
    // The older meet gets only a few columns, and no sessions, age rows or gymnasts.
    insert(db, QStringLiteral("Meets"),
        {{"MeetID", sample::OlderMeetID}, {"Name", QStringLiteral("Winter Invitational 2023")},
            {"City", QStringLiteral("Riverton")}, {"State", QStringLiteral("IL")}, {"Start_Date", QDate(2023, 12, 9)},
            {"End_Date", QDate(2023, 12, 10)}, {"UseAgeDiv", false}, {"Def_EventID", sample::WomenEventID},
            {"ScoreMethod", 0}, {"NCAAMode", false}});

    insert(db, QStringLiteral("Host"),
        {{"Name", QString::fromLatin1(gyms[0].official)}, {"Address1", QStringLiteral("1200 Meadow Lane")},
            {"City", QStringLiteral("Springfield")}, {"State", QStringLiteral("IL")}, {"Zip", QStringLiteral("62704")},
            {"Director", QStringLiteral("Dana Whitfield")}, {"EnableScoreboards", true}, {"LastMeet", sample::MeetID},
            {"TieBreak", QStringLiteral("1")}, {"AverageAll", false}, {"Team1", QStringLiteral("T1")}});

    // Each club gets a Gyms row and an Attend row for the sample meet; every club has Women, and
    // only ids 1 to 3 have Men.
    for (const Gym& gym : gyms) {
        insert(db, QStringLiteral("Gyms"),
            {{"GymID", gym.id}, {"Official Name", QString::fromUtf8(gym.official)},
                {"Short Name", QString::fromUtf8(gym.shortName)}, {"City", QString::fromUtf8(gym.city)},
                {"ClubNum", QStringLiteral("C%1").arg(1000 + gym.id)}, {"Women", true}, {"Men", gym.id <= 3},
                {"MyGym", gym.id == 1}});
        // Riverside carries a team neutral deduction; the others have none.
        insert(db, QStringLiteral("Attend"),
            {{"MeetID", sample::MeetID}, {"GymID", gym.id}, {"Short_Name", QString::fromUtf8(gym.shortName)},
                {"Reg_Rcvd", true}, {"TeamND", gym.id == 2 ? QVariant(0.5) : QVariant(QMetaType::fromType<double>())}});
    }

    // RotationID binds the id returned by the Rotations insert above, so the rotations must be
    // written first.
    insert(db, QStringLiteral("Sessions"),
        {{"MeetID", sample::MeetID}, {"Session", sample::WomenSession}, {"Desc", QStringLiteral("Saturday AM")},
            {"SDate", QDate(2024, 3, 16)}, {"Open_Warmup", QTime(8, 0)}, {"March_In", QTime(9, 0)},
            {"Awards", QTime(12, 30)}, {"EventID", sample::WomenEventID}, {"NumFlights", 1},
            {"RotationID", womenRotation}});
    insert(db, QStringLiteral("Sessions"),
        {{"MeetID", sample::MeetID}, {"Session", sample::MenSession}, {"Desc", QStringLiteral("Saturday PM")},
            {"SDate", QDate(2024, 3, 16)}, {"Open_Warmup", QTime(13, 30)}, {"March_In", QTime(14, 30)},
            {"Awards", QTime(18, 0)}, {"EventID", sample::MenEventID}, {"NumFlights", 1}, {"RotationID", menRotation}});

    insertAges(db, women, sample::WomenSession);
    insertAges(db, men, sample::MenSession);

    // Both sessions share one generator: the men's scores continue after the women's, so a change
    // to the women's count or squads changes every men's score.
    Scores scores;
    // The women are numbers 101 to 130 in squads A to D; the men are 201 to 214 in squads A to C.
    insertGymnasts(db, women, sample::WomenSession, 101, sample::WomenCount, firstNames, 4, scores);
    insertGymnasts(db, men, sample::MenSession, 201, sample::MenCount, menFirstNames, 3, scores);

    insert(db, QStringLiteral("ScoreApps"), {{"AppName", QStringLiteral("Tallyra Scoring")}});
}

} // namespace

void LoadSampleMeet(QSqlDatabase& db)
{
    // A failure to start the transaction is reported with the driver's text and native code,
    // before any row is written.
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("cannot start a transaction: %1").arg(db.lastError().databaseText()), 0,
            db.lastError().nativeErrorCode());
    try {
        loadSample(db);
    } catch (...) {
        // Any exception, not only DatabaseError, rolls back; the same exception is then rethrown.
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw DatabaseError(QStringLiteral("cannot store the sample meet: %1").arg(db.lastError().databaseText()), 0,
            db.lastError().nativeErrorCode());
}

int QueueScore(QSqlDatabase& db, const QueuedScore& s)
{
    // An invalid time is replaced by the current local time; an empty level or name is stored as
    // NULL.
    Row row {{"MeetID", s.meetId}, {"EventID", s.eventId}, {"Event", s.event}, {"Session", s.session},
        {"DT", s.time.isValid() ? s.time : QDateTime::currentDateTime()}, {"Num", optional(s.num)},
        {"Level", textOrNull(s.level)}, {"Score", optional(s.score)}, {"Changed", s.changed},
        {"FName", textOrNull(s.firstName)}, {"LName", textOrNull(s.lastName)}};
    // Writes all seven judge slots as Judge1 to Judge7, each unset one as NULL.
    for (std::size_t j = 0; j < s.judges.size(); ++j)
        row.emplace_back(QStringLiteral("Judge%1").arg(j + 1), optional(s.judges[j]));
    row.emplace_back(QStringLiteral("Adjust"), optional(s.adjust));
    row.emplace_back(QStringLiteral("Start"), optional(s.start));
    row.emplace_back(QStringLiteral("BScore"), optional(s.bScore));
    row.emplace_back(QStringLiteral("DBonus"), optional(s.dBonus));
    row.emplace_back(QStringLiteral("EBonus"), optional(s.eBonus));
    // The row's auto-increment number is converted with toInt and returned as the DataID.
    return insert(db, QStringLiteral("ScoreQueue"), row).toInt();
}

} // namespace orvane
