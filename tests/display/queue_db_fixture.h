#pragma once
// A scratch meet database (the meet database's own tables), a display context, a
// fake clock and a writer that records what the pollers put on the boards.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "display/display_context.h"
#include "display/generator_state.h"
#include "display/score_poller.h"
#include "support/meet_db.h"
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace orvane::test {

// Records every call, as "send <event>/<side> <Num>", "blank <event>/<side>",
// "nowup <event>/<side> <number>|<name>|<team>".
class RecordingSlotWriter : public EventSlotWriter {
public:
    void SendEventScore(const TDisplay_Data& record, int side) override
    {
        calls.append(QStringLiteral("send %1/%2 %3").arg(record.Event).arg(side).arg(record.Num));
        sent.push_back(record);
    }
    void BlankEventScore(int event, int side) override
    {
        calls.append(QStringLiteral("blank %1/%2").arg(event).arg(side));
    }
    void SendNowUpLine(
        int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team) override
    {
        calls.append(QStringLiteral("nowup %1/%2 %3|%4|%5")
                         .arg(event)
                         .arg(side)
                         .arg(QString::fromLatin1(number), QString::fromLatin1(name), QString::fromLatin1(team)));
    }
    // The calls since the last take().
    QStringList take() { return std::exchange(calls, {}); }

    QStringList calls;
    std::vector<TDisplay_Data> sent;
};

class QueueDbTest : public ::testing::Test {
protected:
    static constexpr int Meet = 1;
    static constexpr int Group1 = 7; // side 1's event group
    static constexpr int Group2 = 8; // side 2's event group

    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        OpenMeetScratch(QStringLiteral("poll"), scratch, db);
        if (HasFatalFailure())
            return;
        for (int group : {Group1, Group2}) {
            exec(QStringLiteral("INSERT INTO Events (EventID, `Group`, NumEvents) VALUES (?, ?, 4)"),
                {group, QStringLiteral("G%1").arg(group)});
            exec(QStringLiteral("INSERT INTO Levels (EventID, Level) VALUES (?, '4')"), {group});
        }
        exec(QStringLiteral("INSERT INTO Meets (MeetID, Name, Def_EventID, ScoreMethod, UseDBonus, UseJNBonus)"
                            " VALUES (1, 'Spring Open', 7, 0, 0, 0)"));

        dc.generator = {};
        GeneratorState& g = dc.generator;
        g.EventDisp1 = group(Group1, 4);
        g.EventDisp2 = group(Group2, 4);
        for (int e = 1; e <= 6; ++e)
            for (int side = 1; side <= 2; ++side)
                g.setChkEvent(e, side, true);
        choices.meetSelected = true;
        choices.MeetID = Meet;

        poller = std::make_unique<ScorePoller>(g, choices, status, writer, [this] { return clock; });
        poller->SetDatabase(db);
    }
    void TearDown() override
    {
        poller.reset();
        db = {};
        scratch.reset();
        dc.generator = {};
    }

    static EventGroupRecord group(int eventID, int numEvents)
    {
        EventGroupRecord r;
        r.EventID = eventID;
        r.NumEvents = numEvents;
        const char* names[] = {"Vault", "Bars", "Beam", "Floor", "Pommel", "Rings"};
        for (int i = 0; i < 6; ++i)
            r.Event[i] = names[i];
        return r;
    }

    QSqlQuery exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }

    void addScoreApp() { exec(QStringLiteral("INSERT INTO ScoreApps (AppID, AppName) VALUES (4, 'Orvane')")); }
    // Empties the queue and what its rows refer to, for the next case of a
    // table that starts afresh.
    void emptyQueueTables()
    {
        for (const char* table : {"QueueDone", "ScoreQueue", "Gymnasts", "Gyms", "ScoreApps"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    // A competitor of the meet in a gym of its own (gym id = 100 + num).
    // Without the gym, the competitor's row is stored past the foreign key,
    // as a damaged database would hold it.
    void addGymnast(int num, bool withGym = true)
    {
        if (withGym)
            exec(QStringLiteral("INSERT INTO Gyms (GymID, `Official Name`, `Short Name`) VALUES (?, ?, ?)"),
                {100 + num, QStringLiteral("Club %1").arg(num), QStringLiteral("C%1").arg(num)});
        else
            exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
        exec(QStringLiteral("INSERT INTO Gymnasts (MeetID, Num, First_Name, Last_Name, Level, Session, Gym, Events,"
                            " Scratched, USCitizen) VALUES (?, ?, ?, ?, '4', '1', ?, ?, 0, 1)"),
            {Meet, num, QStringLiteral("First%1").arg(num), QStringLiteral("Last%1").arg(num), 100 + num, Group1});
        if (!withGym)
            exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    }

    // Queues a score; `second` is the second of the stamp on one fixed day.
    // Returns its DataID.
    int queue(int eventID, int event, const QString& session, int second, int num, double score = 9.5)
    {
        QSqlQuery q = exec(QStringLiteral("INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, Level,"
                                          " Score, Changed, FName, LName, Adjust, Start, BScore, DBonus, EBonus)"
                                          " VALUES (?, ?, ?, ?, ?, ?, '4', ?, 0, ?, ?, -99, 5.8, 8.7, -99, -99)"),
            {Meet, eventID, event, session, QStringLiteral("2026-03-01 10:00:%1").arg(second, 2, 10, QLatin1Char('0')),
                num, score, QStringLiteral("First%1").arg(num), QStringLiteral("Last%1").arg(num)});
        return q.lastInsertId().toInt();
    }

    // The QueueDone rows, as (AppID, DataID).
    std::set<std::pair<int, int>> queueDone()
    {
        std::set<std::pair<int, int>> rows;
        QSqlQuery q = exec(QStringLiteral("SELECT AppID, DataID FROM QueueDone"));
        while (q.next())
            rows.insert({q.value(0).toInt(), q.value(1).toInt()});
        return rows;
    }

    // One tick of `side`, then the clock moves on by the timer's 4 seconds.
    QStringList tick(int side = 1)
    {
        poller->Tick(side);
        clock += 4000;
        return writer.take();
    }

    static QStringList only(const QStringList& calls, const QString& prefix)
    {
        QStringList kept;
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                kept.append(c);
        return kept;
    }

    std::unique_ptr<ScratchDatabase> scratch;
    QSqlDatabase db;
    DisplayContext dc;
    ScoringChoices choices;
    GeneratorStatus status;
    RecordingSlotWriter writer;
    std::int64_t clock = 5'000'000;
    std::unique_ptr<ScorePoller> poller;
};

} // namespace orvane::test
