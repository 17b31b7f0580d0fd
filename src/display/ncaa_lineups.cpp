/*
 * Builds and shows the NCAA line-up blocks. Start fills the team grid once from the gyms of side 1
 * and, in dual mode, side 2, up to NcaaTeamCount teams. Each tick of the line-up timer then finds
 * each team's squad and the event that squad works in the chosen rotation, reads that event's
 * line-up and the team's counted scores on every event, and writes one or all team blocks into the
 * display image before asking the board to send them. BuildSquadList must run before
 * BuildNcaaLineups, because the line-up reads each team's RotationEvent; NcaaTeamIndex carries the
 * single-team cycle from tick to tick.
 */
#include "display/ncaa_lineups.h"

#include "display/display_context.h"
#include "database/statement.h"
#include "database/sql_text.h"
#include "display/display_image.h"
#include "display/field_format.h"
#include "display/now_up_messages.h"
#include "display/board_output.h"
#include "platform/codepage.h"
#include "database/meet_client.h"

#include <algorithm>
#include <map>
#include <optional>

namespace orvane {

namespace {

using namespace layout;

// The line-ups' statements go through Qt's driver, as every statement of
// a tick always has.
Statement rowsOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& what)
{
    // Values travel as positional ? parameters; the only text spliced into the SQL is column names
    // built here from integers.
    return Statement(db, SqlText {{sql}, values}, what, RowPath::ThroughQt);
}

QByteArray textOf(const Statement& q, int column)
{
    return ToWin1252(q.text(column));
}

QString eventColumn(int event, const char* suffix)
{
    // eventColumn(3, "Final") gives E3Final.
    return QStringLiteral("E%1%2").arg(event).arg(QLatin1String(suffix));
}

double round3(double value)
{
    // Rounds by formatting to three decimals and parsing back, so running totals keep the
    // precision that is shown.
    return FormatFixed(value, 3).toDouble();
}

int clampedEvents(const EventGroupRecord& group)
{
    // A group with NumEvents 8 counts as 6, which bounds loops over the six-element event arrays.
    return std::clamp(group.NumEvents, 0, 6);
}

// The conditions every team-member query of one gym shares, with their values.
NcaaQuery memberQuery(const QString& select, std::int32_t meetID, std::int32_t gymID, std::int32_t eventID,
    std::int32_t ncaaTeam, const QString& extra = {})
{
    QStringList lines = {
        select,
        QStringLiteral("where MeetID = ?"),
        QStringLiteral("and Scratched = false"),
        QStringLiteral("and Gym = ?"),
        QStringLiteral("and Events = ?"),
    };
    if (!extra.isEmpty())
        lines << extra;
    // Only gymnasts with a non-empty value in the chosen team column belong to the NCAA team.
    lines << QStringLiteral("and (coalesce(%1, '') <> '')").arg(NcaaTeamColumn(ncaaTeam));
    // Values follow the order of the ? marks: MeetID, Gym, Events; the extra condition adds none.
    return {lines.join(QLatin1Char('\n')), {meetID, gymID, eventID}};
}

} // namespace

QString NcaaTeamColumn(std::int32_t ncaaTeam)
{
    // The team choice counts from 0: 0 selects Team1, 2 selects Team3.
    return QStringLiteral("Team%1").arg(ncaaTeam + 1);
}

NcaaQuery BuildTeamListQuery(
    std::int32_t meetID, std::int32_t eventID, std::int32_t ncaaTeam, const std::array<QString, 4>& sessions)
{
    NcaaQuery q;
    QStringList lines = {
        QStringLiteral("select distinct g1.Gym, g2.`Short Name`, g2.`Official Name` from Gymnasts g1, Gyms g2"),
        QStringLiteral("where g1.MeetID = ?"),
        QStringLiteral("and g1.Scratched = false"),
        QStringLiteral("and g1.Events = ?"),
        QStringLiteral("and (coalesce(g1.%1, '') <> '')").arg(NcaaTeamColumn(ncaaTeam)),
        QStringLiteral("and g1.Gym = g2.GymID"),
    };
    q.values = {meetID, eventID};
    // The additional sessions widen the primary one; without a primary
    // session the gyms of every session count.
    if (!sessions[0].isEmpty()) {
        QStringList marks;
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            // Index 0 is known to be non-empty here; only empty additional sessions are skipped.
            if (i > 0 && sessions[i].isEmpty())
                continue;
            marks << QStringLiteral("?");
            q.values << sessions[i];
        }
        lines << QStringLiteral("and g1.Session in (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    lines << QStringLiteral("order by g2.`Short Name`");
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

std::int32_t RotationEventOf(const QByteArray& squadText, int rotation, int numEvents)
{
    // Rotation counts from 1 into the squad text: with "3140" and 4 events, rotation 1 gives 3,
    // rotation 4 gives 0, and rotation 5 gives 0. A non-digit, or a digit above numEvents, also
    // gives 0.
    if (rotation < 1 || rotation > squadText.size())
        return 0;
    const char c = squadText.at(rotation - 1);
    if (c < '0' || c > '9')
        return 0;
    const int v = c - '0';
    return v <= numEvents ? v : 0;
}

QString SquadField(const QByteArray& squad)
{
    if (squad.isEmpty())
        return {};
    const char letter = squad.at(0);
    // Squads A..I map to Squad1..Squad9; any other first letter gives no field.
    if (letter < 'A' || letter > 'I')
        return {};
    return QStringLiteral("Squad%1").arg(letter - 'A' + 1);
}

NcaaLineups::NcaaLineups(DisplayContext& ctx, const ScoringChoices& choices, const GeneratorSettings& settings)
    : ctx_(ctx)
    , state_(ctx.generator)
    , choices_(choices)
    , settings_(settings)
{
}

void NcaaLineups::Start()
{
    BuildDualTeamLists();
    // The single-line-up cycle starts again from the first team.
    NcaaTeamIndex = 1;
}

void NcaaLineups::BuildDualTeamLists()
{
    // Every slot is reset first, so slots beyond the gyms found keep default values.
    for (TNCAATeamGridRec& team : NcaaTeams)
        team = TNCAATeamGridRec {};
    int n = 0;
    // n runs across both sides: side 2's teams take the slots after side 1's, and a full grid
    // takes no further gyms.
    addSideTeams(1, n);
    if (state_.chkDual)
        addSideTeams(2, n);
}

void NcaaLineups::addSideTeams(int side, int& n)
{
    const NcaaQuery query = BuildTeamListQuery(
        choices_.MeetID, state_.eventDisp(side).EventID, settings_.NCAATeam, choices_.side(side).sessions);
    Statement q = rowsOf(db_, query.sql, query.values, QStringLiteral("NCAA teams"));
    // Columns: Gym, Short Name, Official Name.
    while (q.next() && n < NcaaTeamCount) {
        ++n;
        TNCAATeamGridRec& team = Team(n);
        team.GymID = int(q.integer(0));
        team.ShortName = textOf(q, 1);
        team.Side = side;
    }
}

void NcaaLineups::BuildSquadList()
{
    // The rotation texts of each side's primary session, read once per tick:
    // the squad fields by name, none when the session has no rotation.
    using SquadTexts = std::map<QString, QByteArray>;
    // A cache for this call only: each side's rotation row is queried at most once. A side with no
    // primary session or no rotation row caches nothing.
    std::map<int, std::optional<SquadTexts>> rotations;
    const auto rotationOf = [&](int side) -> const std::optional<SquadTexts>& {
        auto found = rotations.find(side);
        if (found != rotations.end())
            return found->second;
        std::optional<SquadTexts> record;
        const QString session = choices_.side(side).sessions[0];
        if (!session.isEmpty()) {
            Statement q = rowsOf(db_,
                QStringLiteral("select r.* from Sessions s, Rotations r\n"
                               "where s.MeetID = ?\n"
                               "and s.Session = ?\n"
                               "and r.RotationID = s.RotationID"),
                {choices_.MeetID, session}, QStringLiteral("Rotations"));
            if (q.next()) {
                record.emplace();
                for (char letter = 'A'; letter <= 'I'; ++letter) {
                    const QString field = SquadField(QByteArray(1, letter));
                    // A squad column missing from the result gives an empty text, which
                    // RotationEventOf turns into 0.
                    const int column = q.column(field);
                    (*record)[field] = column < 0 ? QByteArray() : textOf(q, column);
                }
            }
        }
        // The returned reference stays valid because std::map does not move its elements when more
        // are inserted.
        return rotations.emplace(side, std::move(record)).first->second;
    };

    for (TNCAATeamGridRec& team : NcaaTeams) {
        if (team.Empty())
            continue;
        const EventGroupRecord& group = state_.eventDisp(team.Side);
        // -1 marks a team whose squad or rotation row was not found; buildTeamLineup treats it,
        // like 0, as a bye.
        team.RotationEvent = -1;

        // Members of several squads: the first squad in letter order counts.
        NcaaQuery query = memberQuery(QStringLiteral("select distinct Squad from Gymnasts"), choices_.MeetID,
            team.GymID, group.EventID, settings_.NCAATeam, QStringLiteral("and coalesce(Squad, '') <> ''"));
        // Ordering by squad makes the first row the lowest letter.
        query.sql += QStringLiteral("\norder by Squad");
        QByteArray squad;
        {
            Statement q = rowsOf(db_, query.sql, query.values, QStringLiteral("NCAA squads"));
            if (q.next())
                squad = textOf(q, 0);
        }
        const QString field = SquadField(squad);
        if (field.isEmpty())
            continue;
        const std::optional<SquadTexts>& rotation = rotationOf(team.Side);
        if (!rotation)
            continue;
        // at() always finds the key, because the map holds every field from Squad1 to Squad9 and
        // SquadField returns only those.
        const QByteArray text = rotation->at(field);
        // rotation() is the chosen button plus 1, or 0 when none is chosen, and 0 makes the event
        // 0, a bye.
        const std::int32_t v = RotationEventOf(text, state_.rotation(), clampedEvents(group));
        team.RotationEvent = v;
    }
}

void NcaaLineups::BuildNcaaLineups()
{
    for (TNCAATeamGridRec& team : NcaaTeams)
        if (!team.Empty())
            buildTeamLineup(team);
}

void NcaaLineups::buildTeamLineup(TNCAATeamGridRec& team)
{
    const EventGroupRecord& group = state_.eventDisp(team.Side);
    const int r = team.RotationEvent;
    // A bye (RotationEvent 0 or -1) shows ByeTitle and skips the line-up query, but its event and
    // team totals are still built.
    team.EventTitle = r > 0 ? EventTitle(ctx_, r, team.Side) : QByteArray(ByeTitle);
    const int numEvents = clampedEvents(group);

    team.LineupCount = 0;
    // All six lists are zeroed because the line-up fills only list r - 1; the totals pass zeroes
    // them again before its own use.
    for (BestScores& list : NcaaTopScores)
        list.fill(0);
    for (TNCAATeamGymnasts& entry : team.Lineup)
        entry = {};
    for (QByteArray& score : team.EventScores)
        score.clear();
    team.EventTotal.clear();

    // The upper bound guards the index r - 1 into NcaaTopScores and the E<r> column names.
    if (r > 0 && r <= 6) {
        // FLOAT columns are cast: the driver's text of them has six digits
        // only, the cast gives the stored value.
        NcaaQuery query = memberQuery(QStringLiteral("select First_Name, Last_Name, cast(%1 as double) as %1, %2 "
                                                     "from Gymnasts")
                                          .arg(eventColumn(r, "Final"), eventColumn(r, "S1")),
            choices_.MeetID, team.GymID, group.EventID, settings_.NCAATeam,
            QStringLiteral("and %1 = true").arg(eventColumn(r, "Flag")));
        query.sql += QStringLiteral("\norder by %1").arg(eventColumn(r, "Order"));
        Statement q = rowsOf(db_, query.sql, query.values, QStringLiteral("NCAA lineup"));
        BestScores& list = NcaaTopScores[static_cast<std::size_t>(r - 1)];
        // Columns: First_Name, Last_Name, the final score, the first judge's.
        while (team.LineupCount < 6 && q.next()) {
            const double score = q.real(2);
            const QByteArray name = FormatNowUpName(state_.NameFormat, textOf(q, 0), textOf(q, 1));
            // The final score enters the top list even when the first judge's score is null and
            // the entry shows no score.
            InsertTopScore(list, score);
            ++team.LineupCount;
            TNCAATeamGymnasts& entry = team.Lineup[static_cast<std::size_t>(team.LineupCount - 1)];
            entry.Name = name;
            // No first judge's score yet: the gymnast has not competed.
            entry.Score = q.isNull(3)
                ? QByteArray()
                : RightAligned(FormatFixed(score, 3), ncaa::LineupScore.width);
        }
        // Only a team with an event this rotation gets an EventTotal; a bye leaves it empty.
        team.EventTotal = RightAligned(FormatFixed(SumTopScores(group.NCAAScores, list), 3), ncaa::EventTotal.width);
    }

    // The counted totals on every event, whether or not the team has an
    // event in this rotation.
    {
        QStringList columns;
        for (int e = 1; e <= 6; ++e)
            columns << eventColumn(e, "Flag")
                    << QStringLiteral("cast(%1 as double) as %1").arg(eventColumn(e, "Final"));
        const NcaaQuery query = memberQuery(QStringLiteral("select %1 from Gymnasts").arg(columns.join(QStringLiteral(", "))),
            choices_.MeetID, team.GymID, group.EventID, settings_.NCAATeam);
        Statement q = rowsOf(db_, query.sql, query.values, QStringLiteral("NCAA event scores"));
        for (BestScores& list : NcaaTopScores)
            list.fill(0);
        // Columns: per event its flag, then its final score.
        while (q.next()) {
            // Only events 1..numEvents are counted, each only for gymnasts whose flag for it is
            // true; event 3 reads its flag from column 4 and its score from column 5.
            for (int e = 1; e <= numEvents; ++e)
                if (q.boolean(2 * (e - 1)))
                    InsertTopScore(NcaaTopScores[static_cast<std::size_t>(e - 1)], q.real(2 * (e - 1) + 1));
        }
    }
    double total = 0;
    for (int e = 1; e <= numEvents; ++e) {
        const double x = SumTopScores(group.NCAAScores, NcaaTopScores[static_cast<std::size_t>(e - 1)]);
        // Rounding after each addition keeps the total at three decimals; scores of events beyond
        // numEvents stay empty from the clearing above.
        total = round3(x + total);
        team.EventScores[static_cast<std::size_t>(e - 1)] = FormatFixed(x, 3);
    }

    // The neutral deduction, added with its stored sign.
    {
        Statement q = rowsOf(db_,
            QStringLiteral("select cast(TeamND as double) as TeamND from Attend\nwhere MeetID = ?\nand GymID = ?"),
            {choices_.MeetID, team.GymID}, QStringLiteral("Attend"));
        // A gym with no Attend row counts 0; the deduction is taken to one decimal and added as
        // stored, so -0.5 lowers the total by 0.5.
        const double nd = q.next() ? FormatFixed(q.real(0), 1).toDouble() : 0.0;
        if (nd != 0)
            total = round3(total + nd);
    }
    team.TeamTotal = RightAligned(FormatFixed(total, 3), ncaa::TeamTotal.width);
}

void NcaaLineups::blankNcaaAreas()
{
    // Block 1's area is blanked on its own, blocks 2 to NcaaTeamCount as one range, and then the
    // event-score rows of every team.
    BlankImageRange(ctx_.image, NcaaBlock1Base, NcaaBlock1AreaSize);
    BlankImageRange(ctx_.image, NcaaBlocks2To6Base, NcaaTeamBlockSize * (NcaaTeamCount - 1));
    BlankImageRange(ctx_.image, NcaaEventScoreRowBase, NcaaEventScoreRowSize * NcaaTeamCount);
}

void NcaaLineups::writeTeam(int block, const TNCAATeamGridRec& team)
{
    const int base = NcaaTeamBlock(block);
    PutImageField(ctx_.image, At(base, ncaa::TeamName), team.ShortName);
    PutImageField(ctx_.image, At(base, ncaa::Event), team.EventTitle);
    // Line i of the block also writes EventScores[i - 1] into the team's event-score cell i.
    for (int i = 1; i <= ncaa::LineupCount; ++i) {
        const TNCAATeamGymnasts& entry = team.Lineup[static_cast<std::size_t>(i - 1)];
        const int line = base + ncaa::Lineup(i);
        PutImageField(ctx_.image, At(line, ncaa::LineupName), entry.Name);
        PutImageField(ctx_.image, At(line, ncaa::LineupScore), entry.Score);
        PutImageField(ctx_.image,
            {NcaaEventScoreCell(block, i), NcaaEventScoreCellSize}, team.EventScores[static_cast<std::size_t>(i - 1)]);
    }
    PutImageField(ctx_.image, At(base, ncaa::EventTotal), team.EventTotal);
    PutImageField(ctx_.image, At(base, ncaa::TeamTotal), team.TeamTotal);
}

void NcaaLineups::send()
{
    const std::int32_t code = ctx_.Board().SendNcaaLineups();
    // A nonzero result is reported with its code; the image stays written either way.
    if (code != 0)
        ctx_.link.ShowOutputError(QString::fromLatin1(ErrorBlankingEventScore), code);
}

void NcaaLineups::ShowSingleNcaaLineup()
{
    blankNcaaAreas();
    // An index outside 1..NcaaTeamCount sends the blanked blocks only.
    if (NcaaTeamIndex >= 1 && NcaaTeamIndex <= NcaaTeamCount)
        writeTeam(1, Team(NcaaTeamIndex));
    send();
}

void NcaaLineups::ShowAllNcaaLineups()
{
    blankNcaaAreas();
    for (int k = 1; k <= NcaaTeamCount; ++k)
        if (!Team(k).Empty())
            writeTeam(k, Team(k));
    send();
}

bool NcaaLineups::showNextSingle()
{
    // Skips empty slots and leaves the index one past the team shown, so the next tick continues
    // with the following team.
    while (NcaaTeamIndex <= NcaaTeamCount && Team(NcaaTeamIndex).Empty())
        ++NcaaTeamIndex;
    if (NcaaTeamIndex > NcaaTeamCount)
        return false;
    ShowSingleNcaaLineup();
    ++NcaaTeamIndex;
    return true;
}

void NcaaLineups::Timer4Timer()
{
    // An error box opened by this tick runs its own event loop; a tick that
    // arrives meanwhile would stack a second box over it.
    if (ticking_)
        return;
    // Done's destructor clears the flag on every way out of this function, including the early
    // returns below.
    ticking_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done {ticking_};

    BuildSquadList();
    BuildNcaaLineups();
    // Outside single mode, every non-empty team is shown at once in its own block, and the index
    // is left unchanged.
    if (!settings_.UseSingleNCAA) {
        ShowAllNcaaLineups();
        return;
    }
    if (NcaaTeamIndex < 1)
        NcaaTeamIndex = 1;
    // Shows the next team at or after the index. Past the last team it wraps to 1 and tries once
    // more; with no teams at all the index stays at 1.
    if (showNextSingle())
        return;
    NcaaTeamIndex = 1;
    if (!showNextSingle())
        NcaaTeamIndex = 1;
}

} // namespace orvane
