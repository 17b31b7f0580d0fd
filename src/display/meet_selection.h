#pragma once
// The meet, event-group and session choices behind the main window: the
// read-only datasets on the meet database and the rules that keep the
// choices consistent. The window binds its selectors to them; the pollers
// and the slot composition read the current records at the moment they run.
#include "database/datasets.h"
#include "display/generator_state.h"
#include "display/scoring_controller.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <optional>

namespace orvane {

// One entry of the session boxes' list (`dxmemSessions`).
struct MemSession {
    QString Session; // up to 3 characters
    QString Desc; // up to 20 characters
    std::int32_t RotationID = 0;
    bool operator==(const MemSession&) const = default;
};

class MeetDatasets {
public:
    MeetDatasets();

    Dataset Meets {QStringLiteral("Meets"), {QStringLiteral("MeetID")}};
    Dataset EventDisp1 {QStringLiteral("Events"), {QStringLiteral("EventID")}};
    Dataset EventDisp2 {QStringLiteral("Events"), {QStringLiteral("EventID")}};
    // Detail of Meets on MeetID.
    Dataset Sessions {QStringLiteral("Sessions"), {QStringLiteral("MeetID"), QStringLiteral("Session")}};
    // Detail of Sessions on RotationID.
    Dataset Rotations {QStringLiteral("Rotations"), {QStringLiteral("RotationID")}};
    Dataset Host {QStringLiteral("Host")};
    Dataset Gyms {QStringLiteral("Gyms")};
    Dataset LevelChk {QStringLiteral("Levels"), {QStringLiteral("EventID"), QStringLiteral("Level")}};
    Dataset Gymnasts {QStringLiteral("Gymnasts"), {QStringLiteral("MeetID"), QStringLiteral("Num")}};

    // The selected meet's sessions for the session boxes, in session order.
    QList<MemSession> dxmemSessions;

    void SetConnection(QSqlDatabase db);

    // The show handler's tables: EventDisp1, EventDisp2, Sessions, Meets,
    // Gyms, LevelChk, Rotations, Host.
    void OpenTables();
    // The close handler's: Meets, Host, Gyms, LevelChk, EventDisp1,
    // EventDisp2, Sessions, Gymnasts, Rotations.
    void CloseTables();
    // Before a change of server: all but Gymnasts and Rotations.
    void CloseForServerChange();
    // Start reads the choices afresh.
    void RefreshSelection();

    // When Host has a record: moves Meets to the meet of Host.LastMeet (it
    // stays on its first record when there is no such meet) and returns the
    // MeetID it stands on. Nothing without a Host record or without meets.
    std::optional<std::int32_t> SelectLastMeet();

    // The current meet's MeetID; nothing when Meets has no current record.
    std::optional<std::int32_t> SelectedMeetID() const;
    // The current meet's Name; empty without a current record.
    QString SelectedMeetName() const;
    // Whether Meets holds the meet `meetID` (the current record stays).
    bool HasMeet(std::int32_t meetID) const;
    // The current meet's default event group.
    std::int32_t DefaultEventID() const { return Meets.IntField(QStringLiteral("Def_EventID")); }
    // The selected meet's MeetID and flags; nothing without a current meet.
    std::optional<SelectedMeet> CurrentMeet() const;

    Dataset& EventDisp(int side) { return side == 2 ? EventDisp2 : EventDisp1; }
    const Dataset& EventDisp(int side) const { return side == 2 ? EventDisp2 : EventDisp1; }
    // Side k's event group as the composition reads it (empty without one).
    EventGroupRecord EventGroup(int side) const;
    // NumEvents of side k's event group, limited to 0..6.
    int NumEvents(int side) const;
    // Moves side k's event group to `eventID`; false when there is none.
    bool SelectEventGroup(int side, std::int32_t eventID);

    // `LoadSessions`: refills dxmemSessions from the selected meet's sessions.
    void LoadSessions();

    // The number of NCAA rotation buttons: side 1's events plus the byes of
    // the rotation of side 1's primary session (the meet's first session when
    // the box is empty); in dual mode the larger of that and the same count
    // of side 2. Moves Sessions (and with it Rotations).
    int RotationButtonCount(const QString& session1, bool dual, const QString& session2);

private:
    int eventsPlusByes(int side, const QString& session);
};

// The NCAA rotation radio group (`rgrpRotation`): items "1" to n.
struct RotationButtons {
    int columns = 0;
    int itemIndex = -1;
    // A new count rebuilds the items and selects the first; an unchanged
    // count keeps items and selection. True when rebuilt.
    bool SetCount(int n);
};

// "(Required)" under side 1's primary session box in dual-session or NCAA
// mode, else "(Optional)".
QString PrimarySessionNote(bool dual, bool ncaa);

} // namespace orvane
