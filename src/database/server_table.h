#pragma once
// The editing table of "Manage Servers" (memServers): the registered servers
// in memory, kept sorted by Name (ascending, case-sensitive), with the usual
// browse / edit / insert states of a dataset and its events, plus the rules
// of the dialog that do not need a window: validation texts, the duplicate
// test, the change warning and the record made from a located server.
#include "database/server_list.h"

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace orvane {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Raised by a BeforePost handler to cancel the post without a further
// message.
class PostAborted : public std::exception {
public:
    const char* what() const noexcept override { return "post cancelled"; }
};

class ServerTable {
public:
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }
    bool Editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }

    int RecordCount() const { return int(records_.size()); }
    bool IsEmpty() const { return records_.isEmpty() && state_ != DataSetState::Insert; }
    const QList<RegisteredServer>& Records() const { return records_; }
    // Index of the current record; -1 when there is none (or a new one is
    // being inserted).
    int RecNo() const { return state_ == DataSetState::Insert ? -1 : current_; }
    // The current record as the editors show it (the edit buffer while
    // editing); empty when there is none.
    RegisteredServer Current() const;

    void MoveTo(int index);
    // Moves to the first record whose Name equals `name` ignoring case (a to
    // z); false, and the first record, when there is none.
    bool LocateNameIgnoringCase(const QString& name);

    // Starts editing the current record; on an empty table, inserts.
    void Edit();
    // Starts a new, empty record.
    void Insert();
    // Sets a field of the edit buffer, starting an edit when browsing.
    void SetName(const QString& v);
    void SetIP(const QString& v);
    void SetHost(const QString& v);
    void SetLocation(const QString& v);
    void SetPort(const QString& v);
    void SetUser(const QString& v);
    // Stores the buffer (fields cut to their sizes) at its sorted place.
    // BeforePost may throw PostAborted: then false and the state is kept.
    bool Post();
    void Cancel();
    void Delete();

    // Events, as a dataset raises them.
    std::function<void()> BeforeEdit;
    std::function<void()> BeforeInsert;
    std::function<void()> BeforePost;
    std::function<void()> AfterPost;
    std::function<void()> AfterDelete;
    std::function<void()> StateChange;
    std::function<void()> DataChange;

private:
    void SetState(DataSetState state);
    void Changed();
    RegisteredServer& Buffer();

    QList<RegisteredServer> records_;
    int current_ = -1;
    DataSetState state_ = DataSetState::Inactive;
    RegisteredServer buffer_;
};

// The messages of the checks before a post: missing name, missing address
// (joined by line breaks); empty when the record may be posted.
QString ServerValidationMessage(const QString& name, const QString& ip, const QString& host);

inline const QString DuplicateServerText
    = QStringLiteral("A server with that name has already been entered.  Please choose a different name.");

// True when `newName` must be refused as a duplicate: it differs from the
// entry's old name other than in case, and a saved entry has it.
bool IsDuplicateServerName(const RegistryIniFile& registry, const QString& oldName, const QString& newName);

// The question before switching to another meet database.
QString ChangeServerWarningText(const QString& currentName, const QString& selectedName);

// A new record for an address found by "Locate Server": named after the
// address, in IP when it is a valid IPv4 address and in Host otherwise.
RegisteredServer RecordForLocatedServer(const QString& address);

} // namespace orvane
