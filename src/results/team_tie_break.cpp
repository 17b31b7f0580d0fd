/*
 * Builds a team ranking from one meet's gymnast rows. BuildTeamRanking runs the statement from
 * TeamRankingSql and turns each row into a TTeamGymnasts, optionally keeping only each gym's best
 * all-around gymnasts. Then, event by event, it sorts the gymnasts so each group's best finals
 * come first and adds the counted ones to TTeamTotalRec records. Gym teams start at the TeamND
 * that readTeamND gives, and one member record per gymnast is shared across events through
 * memberIndex_. Finally the teams are sorted with CompareTeamTotals and marked by MarkTeamTies.
 */
#include "results/team_tie_break.h"

#include <algorithm>

#include "platform/errors.h"
#include "database/statement.h"
#include "results/sql_filters.h"
#include "results/tie_break.h"

namespace orvane {

namespace {

// Team id values compare by character codes, larger first.
int CompareTextDesc(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    // A negative result puts a first: "B" sorts before "A", and an empty id sorts after any
    // non-empty one.
    return c > 0 ? -1 : (c < 0 ? 1 : 0);
}

const QString& TeamOf(const TeamEventKeys& keys, const TTeamGymnasts& g)
{
    // The index is clamped to 1..3, so the -1 meaning "no team column" reads Team1.
    // CompareTeamEvent checks teamIndex before calling this.
    return g.Team[std::clamp(keys.teamIndex, 1, 3) - 1];
}

double FinalOf(const TeamEventKeys& keys, const TTeamGymnasts& g)
{
    return g.Final[std::clamp(keys.eventIndex, 1, 6) - 1];
}

template<typename T, typename Cmp> void SortList(std::vector<T>& list, Cmp cmp)
{
    // Records that compare equal keep their current order, which is the order of the previous sort
    // or of the rows as read.
    std::stable_sort(list.begin(), list.end(), [cmp](const T& a, const T& b) { return cmp(a, b) < 0; });
}

// Strictly read numbers of a row that is read in: a null Num or Gym cannot
// be placed in any team.
int RequiredInt(const Statement& q, int column, const char* name)
{
    const QVariant v = q.value(column);
    bool ok = false;
    const int i = v.toInt(&ok);
    // Both tests are needed, so a null is rejected even where the conversion reports success.
    if (v.isNull() || !ok)
        throw AppError(QStringLiteral("Could not convert variant of type (Null) into type (Integer) in field %1")
                           .arg(QLatin1String(name)));
    return i;
}

} // namespace

int CompareTeamTotals(const TTeamTotalRec& a, const TTeamTotalRec& b)
{
    // The Total comes first, then the TB elements in order, each through CompareDesc. 0 means the
    // teams tie on all of them.
    if (const int c = CompareDesc(a.Total, b.Total))
        return c;
    for (std::size_t k = 0; k < a.TB.size(); ++k) {
        if (const int c = CompareDesc(a.TB[k], b.TB[k]))
            return c;
    }
    return 0;
}

int CompareGymAA(const TTeamGymnasts& a, const TTeamGymnasts& b)
{
    // Grouping by gym first lets the ByAA pass count each gym's first AACount gymnasts in one
    // walk.
    if (const int c = CompareDesc(a.Gym, b.Gym))
        return c;
    if (const int c = CompareDesc(a.AA, b.AA))
        return c;
    for (std::size_t k = 0; k < a.Best.size(); ++k) {
        if (const int c = CompareDesc(a.Best[k], b.Best[k]))
            return c;
    }
    return 0;
}

int CompareGymTeamEvent(const TeamEventKeys& keys, const TTeamGymnasts& a, const TTeamGymnasts& b)
{
    // The order is gym, team id, this event's final, then AA. This puts each gym-and-team group
    // together with its best finals first, which the counting loop depends on.
    if (const int c = CompareDesc(a.Gym, b.Gym))
        return c;
    if (const int c = CompareTextDesc(TeamOf(keys, a), TeamOf(keys, b)))
        return c;
    if (const int c = CompareDesc(FinalOf(keys, a), FinalOf(keys, b)))
        return c;
    return CompareDesc(a.AA, b.AA);
}

int CompareTeamEvent(const TeamEventKeys& keys, const TTeamGymnasts& a, const TTeamGymnasts& b)
{
    // Without a team column, all gymnasts form one group ordered only by the event's final and AA.
    if (keys.teamIndex != -1) {
        if (const int c = CompareTextDesc(TeamOf(keys, a), TeamOf(keys, b)))
            return c;
    }
    if (const int c = CompareDesc(FinalOf(keys, a), FinalOf(keys, b)))
        return c;
    return CompareDesc(a.AA, b.AA);
}

int CompareGymEvent(const TeamEventKeys& keys, const TTeamGymnasts& a, const TTeamGymnasts& b)
{
    if (const int c = CompareDesc(a.Gym, b.Gym))
        return c;
    if (const int c = CompareDesc(FinalOf(keys, a), FinalOf(keys, b)))
        return c;
    return CompareDesc(a.AA, b.AA);
}

void MarkTeamTies(std::vector<std::unique_ptr<TTeamTotalRec>>& teams)
{
    // s carries from one team to the next. CarryTieState makes the previous positive state
    // negative, and NextTieState compares this team with the following one. For two teams with the
    // same Total but different TB, the first gets 1 ("T") and the second the carried -1 ("T").
    int s = 0;
    for (std::size_t i = 0; i < teams.size(); ++i) {
        s = CarryTieState(s);
        if (i + 1 < teams.size()) {
            const TTeamTotalRec& a = *teams[i];
            const TTeamTotalRec& b = *teams[i + 1];
            // All six TB elements decide whether the tie is unbroken.
            s = NextTieState(s, b.Total == a.Total, SameScores(a.TB.data(), b.TB.data(), 6));
        }
        teams[i]->TieState = s;
        teams[i]->Mark = TieMark(s);
    }
}

TTeamTotalRec* TTeamTieBreak::FindTeamTotal(int GymID, const QString& TeamCode)
{
    for (const auto& t : Teams) {
        if (t->GymID == GymID && t->TeamCode == TeamCode)
            return t.get();
    }
    return nullptr;
}

TTeamMemberRec* TTeamTieBreak::FindTeamMember(int Num)
{
    // Returns null when this build has not yet counted that gymnast.
    return memberIndex_.value(Num, nullptr);
}

double TTeamTieBreak::readTeamND(int meetId, int gymId)
{
    // The first call in a build reads the TeamND of every gym in the meet at once. Later calls,
    // and a build given a preset through SetTeamND, skip the query.
    if (!teamNDLoaded_) {
        // Through Qt's driver on either database: the cast gives the stored value there too.
        Statement q(attendDatabase_,
            {{QStringLiteral("select GymID, coalesce(cast(TeamND as double), 0.0) as TeamND from %1 where MeetID = ?")
                     .arg(AttendTable)},
                {meetId}},
            QStringLiteral("Query failed"), RowPath::ThroughQt);
        while (q.next())
            teamND_.insert(q.value(0).toInt(), q.real(1));
        teamNDLoaded_ = true;
    }
    // A gym with no row gives 0.
    return teamND_.value(gymId, 0.0);
}

SqlText TTeamTieBreak::TeamRankingSql(int MeetID, int EventGroup, int TeamColumn, const QString& TeamIDs,
    const QString& Gyms, const QString& Sessions, const QString& Levels, const QString& LatestBirthdays,
    const QString& EarliestBirthdays) const
{
    SqlText sql;
    // Only the fields the records are made of: every column read costs on
    // every row of a large meet. BuildTeamRanking reads them by their place.
    sql.add(QStringLiteral("select Num, Gym, Team1, Team2, Team3,"));
    sql.add(QStringLiteral("E1Flag, E2Flag, E3Flag, E4Flag, E5Flag, E6Flag, E1Final, E2Final, E3Final, E4Final, "
                           "E5Final, E6Final, E7AAFinal, AA"));
    sql.add(QStringLiteral("from ") + TableName);
    sql.add(QStringLiteral("where MeetID = ?"), {MeetID});
    sql.add(QStringLiteral("and Scratched = FALSE"));
    sql.add(QStringLiteral("and Events = ?"), {EventGroup});
    // Each list filter is added only when its text is non-empty, with one placeholder per parsed
    // element.
    if (!Sessions.isEmpty()) {
        const QStringList v = ParseQuotedList(Sessions);
        sql.add(QStringLiteral("and Session in (%1)").arg(Placeholders(v.size())), QVariantList(v.begin(), v.end()));
    }
    if (!Levels.isEmpty()) {
        const QStringList v = ParseQuotedList(Levels);
        sql.add(QStringLiteral("and Level in (%1)").arg(Placeholders(v.size())), QVariantList(v.begin(), v.end()));
    }
    if (!Gyms.isEmpty()) {
        const QVariantList v = ParseIntList(Gyms);
        sql.add(QStringLiteral("and Gym in (%1)").arg(Placeholders(v.size())), v);
    }
    // The team column number becomes part of the column name, which is why BuildTeamRanking limits
    // it to 1..3. Without TeamIDs, only gymnasts with a non-empty team id are selected.
    if (TeamColumn != -1) {
        const QString t = QString::number(TeamColumn);
        if (!TeamIDs.isEmpty()) {
            const QStringList v = ParseQuotedList(TeamIDs);
            sql.add(
                QStringLiteral("and Team%1 in (%2)").arg(t, Placeholders(v.size())), QVariantList(v.begin(), v.end()));
        } else {
            sql.add(QStringLiteral("and coalesce(Team%1, '') <> ''").arg(t));
        }
    }
    AddBirthdayLines(sql, QStringLiteral("Birthday"), LatestBirthdays, EarliestBirthdays);
    // The ByAA cut made while reading needs each gym's rows together, with the best AA first.
    sql.add(QStringLiteral("order by Gym, AA DESC"));
    return sql;
}

void TTeamTieBreak::BuildTeamRanking(int MeetID, int EventGroup, int TwoScoreEvent, int NumEvents, int TeamColumn,
    const QString& TeamIDs, const QString& Gyms, const QString& Sessions, const QString& Levels,
    const QString& LatestBirthdays, const QString& EarliestBirthdays, int CountedScores, int DesignateMode, int AACount,
    bool NCAA, bool UseTieBreak)
{
    // Every build starts from empty results. A TeamND preset is used up by one build, so the next
    // build reads Attend unless SetTeamND is called again.
    Teams.clear();
    GymnastList.clear();
    memberIndex_.clear();
    teamND_.clear();
    teamNDLoaded_ = false;
    if (presetTeamND_) {
        teamND_ = std::move(*presetTeamND_);
        presetTeamND_.reset();
        teamNDLoaded_ = true;
    }

    // Column names are built from the Team column: only Team1..Team3 exist.
    if (TeamColumn != -1 && (TeamColumn < 1 || TeamColumn > 3))
        throw AppError(QStringLiteral("Team column %1 is out of range").arg(TeamColumn));
    if (DesignateMode < ByGym || DesignateMode > ByAA)
        throw AppError(QStringLiteral("Team designation %1 is out of range").arg(DesignateMode));
    // Events beyond 6 are not counted, and a negative count counts none.
    NumEvents = std::clamp(NumEvents, 0, 6);

    Statement q(database_,
        TeamRankingSql(
            MeetID, EventGroup, TeamColumn, TeamIDs, Gyms, Sessions, Levels, LatestBirthdays, EarliestBirthdays),
        QStringLiteral("Query failed"), path_);
    // The columns in the order TeamRankingSql selects them.
    const int cNum = 0, cGym = 1;
    const std::array<int, 3> cTeam {2, 3, 4};
    const std::array<int, 6> cFlag {5, 6, 7, 8, 9, 10}, cFinal {11, 12, 13, 14, 15, 16};
    const int cAAFinal7 = 17, cAA = 18;

    // counter is the number of kept rows of the current gym. previousAA is the AA of the last row
    // read, kept or not.
    int currentGym = -1;
    int counter = 0;
    double previousAA = 0;
    while (q.next()) {
        const int gym = RequiredInt(q, cGym, "Gym");
        if (gym != currentGym) {
            counter = 0;
            currentGym = gym;
        }
        const double aa = Round3(q.real(cAA));
        // With ByAA and a nonzero AACount, a row past the gym's AACount is dropped unless it ties
        // the previous AA. With AACount 2 and AAs 38, 37, 37, 36, the third row is kept and the
        // fourth dropped.
        const bool skip = DesignateMode == ByAA && AACount != 0 && counter >= AACount && aa != previousAA;
        if (!skip) {
            ++counter;
            TTeamGymnasts g;
            g.Num = RequiredInt(q, cNum, "Num");
            g.Gym = gym;
            for (int t = 0; t < 3; ++t)
                g.Team[t] = q.text(cTeam[t]);
            for (int e = 1; e <= 6; ++e) {
                // The two-score event takes its final from E7AAFinal instead of its own column.
                g.Final[e - 1] = Round3(q.real(e == TwoScoreEvent ? cAAFinal7 : cFinal[e - 1]));
                g.Flag[e - 1] = q.boolean(cFlag[e - 1]);
            }
            g.AA = aa;
            std::array<double, 6> sorted = g.Final;
            // With high 5, all six finals are sorted, indices 0..5.
            SortScoresDescending(sorted.data(), 5);
            if (UseTieBreak) {
                // Best[k] is the sum of the 5-k best finals. For finals 9, 8, 7, 6, 5, 4, Best[0]
                // is 35, Best[1] is 30 and Best[4] is 9; Best[5] stays 0.
                for (int k = 0; k < 5; ++k) {
                    double sum = 0;
                    for (int j = 0; j < 5 - k; ++j)
                        sum += sorted[j];
                    g.Best[k] = Round3(sum);
                }
                g.Best[5] = 0;
            } else {
                g.Best = sorted;
            }
            GymnastList.push_back(std::move(g));
        }
        previousAA = aa;
    }

    // This second cut comes after the CompareGymAA sort and keeps no ties: each gym keeps exactly
    // its first AACount gymnasts. The rest are marked with Gym -1 and erased, and AACount 0 keeps
    // all.
    if (DesignateMode == ByAA) {
        SortList(GymnastList, CompareGymAA);
        int gymOfCounter = -1;
        bool first = true;
        int kept = 0;
        for (TTeamGymnasts& g : GymnastList) {
            if (first || g.Gym != gymOfCounter) {
                kept = 0;
                gymOfCounter = g.Gym;
                first = false;
            }
            if (AACount != 0 && kept >= AACount)
                g.Gym = -1;
            else
                ++kept;
        }
        std::erase_if(GymnastList, [](const TTeamGymnasts& g) { return g.Gym == -1; });
    }

    const bool withTeam = TeamColumn != -1;
    for (int e = 1; e <= NumEvents; ++e) {
        const TeamEventKeys keys {TeamColumn, e};
        if (DesignateMode == ByID)
            SortList(GymnastList, [keys](const TTeamGymnasts& a, const TTeamGymnasts& b) { return CompareTeamEvent(keys, a, b); });
        else if (withTeam)
            SortList(GymnastList, [keys](const TTeamGymnasts& a, const TTeamGymnasts& b) { return CompareGymTeamEvent(keys, a, b); });
        else
            SortList(GymnastList, [keys](const TTeamGymnasts& a, const TTeamGymnasts& b) { return CompareGymEvent(keys, a, b); });

        int curGym = -1;
        QString curTeam;
        int count = 0;
        for (const TTeamGymnasts& g : GymnastList) {
            // Under NCAA, an unflagged gymnast is skipped before counting, so it takes no counted
            // place.
            if (NCAA && !g.Flag[e - 1])
                continue;
            // Without a team column, team refers to curTeam itself, so the team comparisons below
            // are never true.
            const QString& team = withTeam ? g.Team[TeamColumn - 1] : curTeam;
            // count is this gymnast's place within its group: gym and team, or team alone under
            // ByID. It restarts at 1 for each new group, and the sort makes the first places the
            // best finals.
            if (DesignateMode != ByID) {
                if (g.Gym != curGym) {
                    count = 1;
                    curGym = g.Gym;
                    if (withTeam)
                        curTeam = team;
                } else if (withTeam && team != curTeam) {
                    count = 1;
                    curTeam = team;
                } else {
                    ++count;
                }
            } else if (withTeam && team != curTeam) {
                count = 1;
                curTeam = team;
            } else {
                ++count;
            }
            // CountedScores 0 counts every place. With 3, a group's fourth and later places are
            // left out.
            if (CountedScores != 0 && count > CountedScores)
                continue;
            const double final = g.Final[e - 1];
            // Only positive finals are added; the negated test also skips a NaN.
            if (!(final > 0))
                continue;
            // A team is keyed by gym and code. The code is "*" without a team column, and the gym
            // is -1 under ByID, so one team id across gyms forms one team.
            const QString code = withTeam ? g.Team[TeamColumn - 1] : QStringLiteral("*");
            const int gymId = DesignateMode == ByID ? -1 : g.Gym;
            TTeamTotalRec* t = FindTeamTotal(gymId, code);
            if (!t) {
                auto created = std::make_unique<TTeamTotalRec>();
                created->GymID = gymId;
                created->TeamCode = code;
                if (DesignateMode != ByID)
                    created->Total = Round3(readTeamND(MeetID, gymId));
                t = created.get();
                Teams.push_back(std::move(created));
            }
            // Each addition is rounded to three decimals, so totals stay on thousandths as they
            // grow.
            t->EventTotal[e - 1] = Round3(t->EventTotal[e - 1] + final);
            t->Total = Round3(t->Total + final);
            // The member record is created once per gymnast and filled event by event.
            TTeamMemberRec* m = FindTeamMember(g.Num);
            if (!m) {
                auto created = std::make_unique<TTeamMemberRec>();
                created->Num = g.Num;
                m = created.get();
                t->Members.push_back(std::move(created));
                memberIndex_.insert(g.Num, m);
            }
            m->Score[e - 1] = final;
        }
    }

    // A team's TB is built from its event totals the same way Best is built from a gymnast's
    // finals: TB[0] is the sum of the best five event totals.
    for (auto& t : Teams) {
        std::array<double, 6> sorted = t->EventTotal;
        SortScoresDescending(sorted.data(), 5);
        if (UseTieBreak) {
            for (int k = 0; k < 5; ++k) {
                double sum = 0;
                for (int j = 0; j < 5 - k; ++j)
                    sum += sorted[j];
                t->TB[k] = Round3(sum);
            }
            t->TB[5] = 0;
        } else {
            t->TB = sorted;
        }
    }
    // The sort is stable, so teams that tie on Total and all of TB keep the order in which they
    // were created.
    std::stable_sort(
        Teams.begin(), Teams.end(), [](const auto& a, const auto& b) { return CompareTeamTotals(*a, *b) < 0; });
    // Marks are set only after the final order is known, because each team is compared with the
    // team that follows it.
    MarkTeamTies(Teams);
}

} // namespace orvane
