/*
 * Keeps the Manage Servers records in memory as a small dataset. records_ is kept sorted by Name,
 * current_ is the cursor, buffer_ is the one edit buffer, and state_ is Inactive, Browse, Edit or
 * Insert. The field setters start an edit; Post writes the buffer back at its sorted place, and
 * Cancel and Delete bring the cursor back into range. State and data changes are reported through
 * the optional std::function events, each called only when it is set.
 */
#include "database/server_table.h"

#include <algorithm>

namespace orvane {

void ServerTable::Open()
{
    records_.clear();
    current_ = -1;
    // The table opens empty, so current_ stays -1 until a Post places a record.
    SetState(DataSetState::Browse);
    Changed();
}

void ServerTable::Close()
{
    records_.clear();
    current_ = -1;
    SetState(DataSetState::Inactive);
}

RegisteredServer ServerTable::Current() const
{
    // In Insert the buffer starts empty, so the editors show a blank record rather than the one
    // under the cursor.
    if (Editing())
        return buffer_;
    if (current_ >= 0 && current_ < records_.size())
        return records_[current_];
    return {};
}

void ServerTable::MoveTo(int index)
{
    if (records_.isEmpty())
        return;
    // The index is clamped, so out-of-range moves land on the first or last record.
    current_ = std::clamp(index, 0, int(records_.size()) - 1);
    Changed();
}

bool ServerTable::LocateNameIgnoringCase(const QString& name)
{
    for (int i = 0; i < records_.size(); ++i) {
        if (SameTextAscii(records_[i].Name, name)) {
            MoveTo(i);
            return true;
        }
    }
    // On a miss the cursor goes to the first record; on an empty table MoveTo does nothing.
    MoveTo(0);
    return false;
}

void ServerTable::Edit()
{
    if (!Active() || Editing())
        return;
    // An empty table has no record to copy, so an edit there becomes an insert.
    if (records_.isEmpty()) {
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit();
    buffer_ = records_[current_];
    SetState(DataSetState::Edit);
}

void ServerTable::Insert()
{
    if (!Active())
        return;
    // A pending edit is posted first. If BeforePost aborts it, no insert starts and the old buffer
    // and state are kept.
    if (Editing() && !Post())
        return;
    if (BeforeInsert)
        BeforeInsert();
    buffer_ = {};
    SetState(DataSetState::Insert);
    Changed();
}

RegisteredServer& ServerTable::Buffer()
{
    // Edit returns at once while already editing, so a run of setters fills the same buffer. From
    // Browse, the first setter copies the current record into the buffer.
    Edit();
    return buffer_;
}

void ServerTable::SetName(const QString& v)
{
    Buffer().Name = v;
}

void ServerTable::SetIP(const QString& v)
{
    Buffer().IP = v;
}

void ServerTable::SetHost(const QString& v)
{
    Buffer().Host = v;
}

void ServerTable::SetLocation(const QString& v)
{
    Buffer().Location = v;
}

void ServerTable::SetPort(const QString& v)
{
    Buffer().Port = v;
}

void ServerTable::SetUser(const QString& v)
{
    Buffer().User = v;
}

bool ServerTable::Post()
{
    if (!Editing())
        return true;
    if (BeforePost) {
        try {
            // Only PostAborted is caught here; any other exception from the handler leaves Post
            // with the state unchanged.
            BeforePost();
        } catch (const PostAborted&) {
            return false;
        }
    }
    RegisteredServer r {buffer_.Name.left(serverlist::NameSize), buffer_.IP.left(serverlist::IPSize),
        buffer_.Host.left(serverlist::HostSize), buffer_.Location.left(serverlist::LocationSize),
        buffer_.Port.left(serverlist::PortSize), buffer_.User.left(serverlist::UserSize)};
    // An edited record is taken out first, so a changed Name is re-sorted instead of leaving a
    // stale copy behind.
    if (state_ == DataSetState::Edit)
        records_.removeAt(current_);
    // upper_bound places the record after any equal names, so equal names keep their order. The
    // comparison uses character codes: with records "A", "C" and "a", posting "B" lands at index
    // 1, and "a" sorts after "Z".
    const auto at = std::upper_bound(records_.begin(), records_.end(), r,
        [](const RegisteredServer& a, const RegisteredServer& b) { return a.Name.compare(b.Name) < 0; });
    current_ = int(at - records_.begin());
    records_.insert(current_, r);
    SetState(DataSetState::Browse);
    Changed();
    if (AfterPost)
        AfterPost();
    return true;
}

void ServerTable::Cancel()
{
    if (!Editing())
        return;
    // The buffer is cleared, so a later Edit copies afresh from records_.
    buffer_ = {};
    SetState(DataSetState::Browse);
    // This clamps current_ back onto an existing record, or to -1 when the table is empty.
    if (current_ >= records_.size())
        current_ = int(records_.size()) - 1;
    if (current_ < 0 && !records_.isEmpty())
        current_ = 0;
    Changed();
}

void ServerTable::Delete()
{
    if (!Active())
        return;
    // An unposted insert has no stored record, so deleting it only discards the buffer.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (Editing())
        Cancel();
    if (records_.isEmpty())
        return;
    records_.removeAt(current_);
    // Removing the last record moves the cursor to the new last one; emptying the table leaves -1.
    if (current_ >= records_.size())
        current_ = int(records_.size()) - 1;
    Changed();
    if (AfterDelete)
        AfterDelete();
}

void ServerTable::SetState(DataSetState state)
{
    // Events fire only on a real change, so repeated SetState calls with the same state stay
    // silent.
    if (state == state_)
        return;
    state_ = state;
    if (StateChange)
        StateChange();
}

void ServerTable::Changed()
{
    if (DataChange)
        DataChange();
}

QString ServerValidationMessage(const QString& name, const QString& ip, const QString& host)
{
    QStringList lines;
    if (name.isEmpty())
        lines << QStringLiteral("You must enter a name for this server.");
    if (ip.isEmpty() && host.isEmpty())
        lines << QStringLiteral("You must enter an IP Address or Hostname for this server.");
    // With no name and no address, both lines come back separated by a newline; an empty result
    // means the record may be posted.
    return lines.join(QLatin1Char('\n'));
}

bool IsDuplicateServerName(const RegistryIniFile& registry, const QString& oldName, const QString& newName)
{
    // Renaming "main" to "MAIN" is never a duplicate, because the names are the same apart from
    // case.
    return !SameTextAscii(oldName, newName) && ServerNameExists(registry, newName);
}

QString ChangeServerWarningText(const QString& currentName, const QString& selectedName)
{
    return QStringLiteral("You are currently set to use the Tallyra Database located on server \"") + currentName
        + QStringLiteral("\" and you have chosen to change to the Tallyra Database located on server \"") + selectedName
        + QStringLiteral("\".\n\nAre you sure you want to change servers?");
}

RegisteredServer RecordForLocatedServer(const QString& address)
{
    RegisteredServer r;
    r.Name = address;
    // A dotted four-group address goes to IP; any other text, such as a host name, goes to Host.
    if (!address.isEmpty() && IsValidIPAddress(address))
        r.IP = address;
    else
        r.Host = address;
    r.Location = serverlist::LocationLanWan;
    return r;
}

} // namespace orvane
