#pragma once
// The MySQL output for the Xpression broadcast graphics system: it mirrors
// the event score slots and the three leader boards of the display image into
// the tables "scoreboard" and "leaderboard" of a MySQL database that the
// graphics system reads on its side. The tables belong to that side; this
// output expects them and never creates or alters them
// (tools/xpression/xpression_tables.sql has their shape).
//
// Each output has a connection of its own (XpressionConnection), opened
// lazily by Start or by the first send while it is closed, and closed when
// the main window closes or the output goes. Every write
// runs in one transaction: a failure while finding, writing, deleting or
// committing rolls it back without a word, and the sender still returns 0.
// A failure to connect, to reach a table or to start the transaction, and a
// server that stops answering in the middle of a write, raise XpressionError
// (never the meet server's lost-connection code) to the caller.
//
// Values are bound, never spliced into the statements. The account's
// password goes to the driver only: it is never logged, shown, or written to
// the debug file or into an error message.
//
// GUI thread only.
#include "display/board_output.h"
#include "display/xpression_settings.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

struct DisplayContext;

// A failure of the graphics server's side: its connection, a table of its
// own missing, a transaction it does not start. Never the meet server's
// lost-connection code.
class XpressionError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The names of the Xpression connections among Qt's named connections begin
// with this.
inline constexpr const char* XpressionConnectionName = "orvane-xpression";
// Puts the account on a QMYSQL connection that is not open yet. An empty
// value sets nothing, so the driver's default applies.
void ApplyXpressionAccount(QSqlDatabase& db, const XpressionAccount& account);

// One connection to the graphics system's server. Qt keeps named
// connections process-wide, so each one carries a name of its own; it is
// closed and given up when it goes.
class XpressionConnection {
public:
    XpressionConnection();
    ~XpressionConnection();
    XpressionConnection(const XpressionConnection&) = delete;
    XpressionConnection& operator=(const XpressionConnection&) = delete;

    // Whether the connection is open.
    bool Connected() const;
    // The connection step: when the connection is not open, read the account
    // and connect. A failure raises XpressionError; the next call tries
    // again.
    void Connect(const XpressionSettings& settings);
    // The connection step of the senders: a graphics server that could not
    // be reached, or stopped answering, a moment ago is not tried again
    // until settings.retryAfterMs passed (the failure is raised again at
    // once).
    void ConnectForWrite(const XpressionSettings& settings);
    // The server stopped answering on this connection (`error` says so):
    // closes it, and the senders hold off as after a failed connect.
    void GiveUp(const XpressionSettings& settings, const XpressionError& error);
    // Closes the connection. Harmless when closed.
    void Disconnect();
    // A handle on the connection (invalid while none is made).
    QSqlDatabase Database() const;

private:
    // The last failed connect of the senders (or the last connection given
    // up), and when it ended.
    struct ConnectFailure {
        std::int64_t at;
        XpressionError error;
    };
    const QString name_;
    std::optional<ConnectFailure> lastConnectFailure_;
};

// Writes the "scoreboard" row of event slot `slot` (1..6), whose events
// belong to generator side `side` (1 or 2), after the event debug line, over
// `connection`. Always returns 0.
std::int32_t XpressionSendEventScore(DisplayContext& ctx, XpressionConnection& connection, int slot, int side);
// Writes the now-up debug line and runs the connection step; writes no
// table. Always returns 0.
std::int32_t XpressionSendNowUp(DisplayContext& ctx, XpressionConnection& connection, int slot, int side);
// Rewrites the 24 "leaderboard" rows of program "A" (8 per board, boards 1
// to 3) after the leader board debug text. Always returns 0.
std::int32_t XpressionSendLeaderBoard(DisplayContext& ctx, XpressionConnection& connection);

// The debug copies the senders write (when the debug box is checked) in
// place of a frame, each as one line of "DebugIOOutput.txt".
//
// Event: slot, program letter, then the slot's raw fields at full width:
// title, number, name, final, D, E, [D bonus], [E bonus], ND.
QByteArray XpressionEventDebugLine(DisplayContext& ctx, int slot, int side);
// Now-up: slot, program letter, title, number, name, team (raw).
QByteArray XpressionNowUpDebugLine(DisplayContext& ctx, int slot, int side);
// Leader boards: per board "b,A,title1,title2" and per line
// ",place,name,score" CR LF, all trimmed; several lines in one text.
QByteArray XpressionLeaderBoardDebugText(DisplayContext& ctx);

// The program letter of a side: the first character of its event group's
// Group field; empty when that is empty.
QByteArray XpressionProgramLetter(DisplayContext& ctx, int side);

// The Xpression output: the event slots and the leader boards as rows. It
// has a connection of its own, which Start of scoring opens and Clear Events
// and Show Sample open for their work when it is closed.
class XpressionOutput : public BoardOutput {
public:
    explicit XpressionOutput(DisplayContext& ctx)
        : ctx_(ctx)
    {
    }
    OutputType Type() const override { return OutputType::Xpression; }
    // The connection step when not connected; true when this call connected.
    bool Open() override;
    void Close() override;
    std::int32_t SendEventScore(int slot, int side) override;
    std::int32_t SendNowUp(int slot, int side) override;
    // The rows hold all three boards: whichever board changed, all three are
    // rewritten.
    std::int32_t SendLeaderBoard(int board) override;
    void SendLeaderBoards() override;
    // The results window's Clear leaves the rows as they are.
    std::int32_t SendClearedLeaderBoard(int board) override;
    // There is no NCAA matrix or lineup on this side.

    // Whether its connection is open.
    bool Connected() const { return connection_.Connected(); }

private:
    DisplayContext& ctx_;
    XpressionConnection connection_;
};

} // namespace orvane
