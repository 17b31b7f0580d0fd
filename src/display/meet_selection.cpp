/*
 * Wraps the meet database's read-only datasets. The constructor chains Sessions under Meets and
 * Rotations under Sessions by key, and hangs Gymnasts under Meets with only its key fields. The
 * window opens, closes and refreshes the datasets in fixed orders. The selection readers answer
 * from each dataset's current record and return nothing, empty text or zero when a dataset is
 * inactive or has no record. The session-based counts move Sessions, and with it Rotations, as a
 * side effect.
 */
#include "display/meet_selection.h"

#include "platform/codepage.h"

#include <algorithm>

namespace orvane {

namespace {
QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// Text of the meet database arrives as Unicode; the image carries bytes.
QByteArray bytes(const QVariant& value)
{
    return ToWin1252(value.toString());
}
} // namespace

MeetDatasets::MeetDatasets()
{
    // Rotations hangs under Sessions rather than Meets, so the rotation read for byes is the one
    // of whichever session Sessions currently stands on.
    Sessions.SetMasterLink(&Meets, {field("MeetID")}, {field("MeetID")});
    Rotations.SetMasterLink(&Sessions, {field("RotationID")}, {field("RotationID")});
    // Scoring keeps the selected meet's gymnasts open; nothing reads their
    // fields, so only the key is held (a whole row is some 200 fields, and a
    // database holds every meet of the season).
    Gymnasts.SetMasterLink(&Meets, {field("MeetID")}, {field("MeetID")});
    Gymnasts.SetFields({field("MeetID"), field("Num")});
}

void MeetDatasets::SetConnection(QSqlDatabase db)
{
    // Gymnasts is given the connection here, but OpenTables does not open it.
    for (Dataset* d : {&Meets, &EventDisp1, &EventDisp2, &Sessions, &Rotations, &Host, &Gyms, &LevelChk, &Gymnasts})
        d->SetConnection(db);
}

void MeetDatasets::OpenTables()
{
    for (Dataset* d : {&EventDisp1, &EventDisp2, &Sessions, &Meets, &Gyms, &LevelChk, &Rotations, &Host})
        d->Open();
}

void MeetDatasets::CloseTables()
{
    for (Dataset* d : {&Meets, &Host, &Gyms, &LevelChk, &EventDisp1, &EventDisp2, &Sessions, &Gymnasts, &Rotations})
        d->Close();
}

void MeetDatasets::CloseForServerChange()
{
    for (Dataset* d : {&Meets, &Host, &Gyms, &LevelChk, &EventDisp1, &EventDisp2, &Sessions})
        d->Close();
}

void MeetDatasets::RefreshSelection()
{
    for (Dataset* d : {&Meets, &Sessions, &EventDisp1, &EventDisp2})
        d->Refresh();
}

std::optional<std::int32_t> MeetDatasets::SelectLastMeet()
{
    if (!Host.Active() || !Host.HasRecord())
        return std::nullopt;
    const QVariant last = Host.FieldByName(field("LastMeet"));
    // When LastMeet names no meet in Meets, the first meet becomes current; with no meets at all
    // the SelectedMeetID call below yields nothing.
    if (!Meets.Locate(field("MeetID"), last))
        Meets.First();
    return SelectedMeetID();
}

std::optional<std::int32_t> MeetDatasets::SelectedMeetID() const
{
    if (!Meets.Active() || !Meets.HasRecord())
        return std::nullopt;
    return Meets.IntField(field("MeetID"));
}

QString MeetDatasets::SelectedMeetName() const
{
    if (!Meets.Active() || !Meets.HasRecord())
        return {};
    return Meets.FieldByName(field("Name")).toString();
}

bool MeetDatasets::HasMeet(std::int32_t meetID) const
{
    if (!Meets.Active())
        return false;
    // Scans the records by index instead of locating, so the current record is left where it was.
    for (int i = 0; i < Meets.RecordCount(); ++i)
        if (Meets.Record(i).value(field("MeetID")).toInt() == meetID)
            return true;
    return false;
}

std::optional<SelectedMeet> MeetDatasets::CurrentMeet() const
{
    if (!Meets.Active() || !Meets.HasRecord())
        return std::nullopt;
    return SelectedMeetFromRecord(Meets.Record(Meets.RecNo()));
}

EventGroupRecord MeetDatasets::EventGroup(int side) const
{
    const Dataset& d = EventDisp(side);
    EventGroupRecord record;
    // An inactive or empty event dataset gives the default record: EventID 0, NumEvents 0,
    // NCAAScores 0 and empty names.
    if (!d.Active() || !d.HasRecord())
        return record;
    record.EventID = d.IntField(field("EventID"));
    record.Group = bytes(d.FieldByName(field("Group")));
    record.NumEvents = d.IntField(field("NumEvents"));
    for (int i = 0; i < 6; ++i) {
        // Field names are built from the index: i = 0 reads Event1 and Ev1Short, i = 5 reads
        // Event6 and Ev6Short.
        record.Event[i] = bytes(d.FieldByName(QStringLiteral("Event%1").arg(i + 1)));
        record.EvShort[i] = bytes(d.FieldByName(QStringLiteral("Ev%1Short").arg(i + 1)));
    }
    record.NCAAScores = d.IntField(field("NCAAScores"));
    return record;
}

int MeetDatasets::NumEvents(int side) const
{
    const Dataset& d = EventDisp(side);
    if (!d.Active() || !d.HasRecord())
        return 0;
    // A stored 8 gives 6 and a negative count gives 0, so callers can index six-element arrays
    // with the result.
    return std::clamp(d.IntField(field("NumEvents")), 0, 6);
}

bool MeetDatasets::SelectEventGroup(int side, std::int32_t eventID)
{
    return EventDisp(side).Locate(field("EventID"), eventID);
}

void MeetDatasets::LoadSessions()
{
    // Cleared before the active check, so an inactive Sessions leaves the list empty rather than
    // stale.
    dxmemSessions.clear();
    if (!Sessions.Active())
        return;
    for (int i = 0; i < Sessions.RecordCount(); ++i) {
        const QSqlRecord& r = Sessions.Record(i);
        dxmemSessions.append({r.value(field("Session")).toString(), r.value(field("Desc")).toString(),
            r.value(field("RotationID")).toInt()});
    }
}

int MeetDatasets::eventsPlusByes(int side, const QString& session)
{
    if (!session.isEmpty()) {
        // With no selected meet Sessions is not moved; the result of Locate is not checked.
        if (const auto meet = SelectedMeetID())
            Sessions.Locate({field("MeetID"), field("Session")}, {*meet, session});
    } else {
        Sessions.First();
    }
    // Byes come from the current Rotations record that follows Sessions; for example 4 events and
    // 2 byes give 6.
    const int byes = Rotations.Active() && Rotations.HasRecord() ? Rotations.IntField(field("NumByes")) : 0;
    return NumEvents(side) + byes;
}

int MeetDatasets::RotationButtonCount(const QString& session1, bool dual, const QString& session2)
{
    int n = eventsPlusByes(1, session1);
    // Example: side 1 with 4 events plus 1 bye and side 2 with 6 events and no byes give 6
    // buttons.
    if (dual)
        n = std::max(n, eventsPlusByes(2, session2));
    return n;
}

bool RotationButtons::SetCount(int n)
{
    // An unchanged count returns early, so the rotation already chosen survives a recount.
    if (n == columns)
        return false;
    columns = n;
    // A count of zero or less leaves no item to select, hence -1 for none.
    itemIndex = n > 0 ? 0 : -1;
    return true;
}

QString PrimarySessionNote(bool dual, bool ncaa)
{
    // Either flag alone makes the primary session required.
    return dual || ncaa ? QStringLiteral("(Required)") : QStringLiteral("(Optional)");
}

} // namespace orvane
