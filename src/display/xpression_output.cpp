#include "display/xpression_output.h"

#include "database/sql_text.h"
#include "database/statement.h"
#include "display/display_context.h"
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/field_format.h"
#include "display/generator_state.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/log_categories.h"
#include "database/meet_client.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvane {

namespace {

using namespace layout;

const QString DriverName = QStringLiteral("QMYSQL");

void checkNumber(int value, int count, const char* what)
{
    // Callers pass only valid numbers; anything else would read outside the
    // image.
    if (value < 1 || value > count)
        throw std::out_of_range(std::string("Xpression output: no ") + what + " " + std::to_string(value));
}

// A connection found lost is closed (the connection step then connects
// again instead of failing for good). It stays registered until then: the
// caller still holds a handle on it.
void closeIfLost(XpressionConnection& connection, const QSqlError& error)
{
    if (IsConnectionLostError(error))
        connection.Database().close();
}

// A failure the senders do not catch. A lost connection is given up: the
// senders hold off before they try the server again.
[[noreturn]] void raise(const XpressionSettings& settings, XpressionConnection& connection,
    const QString& driverMessage, const QString& nativeCode, bool lost, const QString& context)
{
    // Never the meet server's lost-connection code: losing the graphics
    // system's server must not restart the program.
    const XpressionError failure(context + QStringLiteral(": ") + driverMessage, 0, nativeCode);
    if (lost)
        connection.GiveUp(settings, failure);
    throw failure;
}

// A connection the server ended (its idle time-out, a restart) fails at
// once; one that fails only after a while is a server that stopped
// answering, which is not waited for a second time.
bool LostAtOnce(const XpressionSettings& settings, const QElapsedTimer& took)
{
    return took.elapsed() < std::int64_t(settings.readTimeoutSeconds) * 1000 / 2;
}

std::int64_t nowMs(const XpressionSettings& settings)
{
    return settings.clock ? settings.clock() : SteadyTickCount();
}

// Gets a write on `table` going: the connection step, a look at the table
// (a missing table is a set-up fault that the operator must see) and the
// start of the transaction. A connection that turns out lost here (the
// server ended it after its idle time-out, or restarted) is opened again
// once and the step repeated, so the write goes through; when that fails too
// (the server is really down) the error goes to the caller once. A server
// that stopped answering held the caller once already: its error goes to
// the caller without a second attempt.
void startWrite(DisplayContext& ctx, XpressionConnection& connection, const char* table)
{
    for (int attempt = 1;; ++attempt) {
        connection.ConnectForWrite(ctx.xpression);
        QString message;
        QString nativeCode;
        bool lost = false;
        QString context;
        QElapsedTimer took;
        took.start();
        {
            QSqlDatabase db = connection.Database();
            try {
                // Sent as text, as this look at the table always was.
                Statement look(db, QStringLiteral("SELECT * FROM `%1` LIMIT 0").arg(QLatin1String(table)), {},
                    RowPath::PlainText);
                look.exec();
                if (db.transaction())
                    return;
                const QSqlError error = db.lastError();
                message = DriverMessage(error);
                nativeCode = error.nativeErrorCode();
                lost = IsConnectionLostError(error);
                context = QStringLiteral("Cannot start a transaction on the Xpression MySQL server");
            } catch (const DatabaseError& e) {
                // With no context of its own, the message is the driver's.
                message = e.message();
                nativeCode = e.nativeCode();
                lost = e.code() == DatabaseError::ConnectionLost;
                context = QStringLiteral("Cannot open the Xpression table \"%1\"").arg(QLatin1String(table));
            }
        }
        if (attempt == 1 && lost && LostAtOnce(ctx.xpression, took)) {
            connection.Disconnect(); // every handle on it is gone by now
            continue;
        }
        raise(ctx.xpression, connection, message, nativeCode, lost, context);
    }
}

void commit(QSqlDatabase& db)
{
    if (!db.commit())
        ThrowDatabaseError(db.lastError());
}

// A write inside the transaction failed (its error carries the driver's
// message alone): rolled back, not reported. The operator is not troubled
// with a failed row (the next send writes the slot again), but the log keeps
// why the graphics system did not change. A server that stopped answering
// (or went) in the middle of the write is another matter: the caller hears
// of it, and no rollback waits for that server once more (its side drops
// the open transaction with the connection).
void rollBackQuietly(
    const XpressionSettings& settings, XpressionConnection& connection, QSqlDatabase& db, const DatabaseError& failure)
{
    if (failure.code() == DatabaseError::ConnectionLost) {
        const XpressionError lost(
            QStringLiteral("The connection to the Xpression MySQL server was lost during a write: ") + failure.message(), 0,
            failure.nativeCode());
        connection.GiveUp(settings, lost);
        throw lost;
    }
    qCWarning(lcOutput).noquote() << "Xpression write rolled back:" << failure.message();
    db.rollback();
    closeIfLost(connection, db.lastError());
}

// Text for a column: never a null string, which the driver would store as
// NULL; a blank value is stored as an empty string.
QString columnValue(const QByteArray& bytes)
{
    const QString text = FromWin1252(TrimDisplayText(bytes));
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// A trimmed field of the image as column text.
QString columnText(DisplayContext& ctx, ImageField field)
{
    return columnValue(ImageBytes(ctx.image, field));
}

// The competitor number: NULL when blank, 0 when not a number.
QVariant competitorNumber(DisplayContext& ctx, ImageField field)
{
    const QByteArray text = TrimDisplayText(ImageBytes(ctx.image, field));
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<int>());
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

void appendField(DisplayContext& ctx, QByteArray& line, ImageField field)
{
    line += ',';
    line += ImageBytes(ctx.image, field);
}

// One column assignment of a row write.
struct Assignment {
    const char* column;
    QVariant value;
};

} // namespace

void ApplyXpressionAccount(QSqlDatabase& db, const XpressionAccount& account)
{
    if (!account.server.isEmpty()) {
        QString host;
        int port = -1;
        SplitServerAddress(account.server, -1, &host, &port);
        db.setHostName(host);
        if (port > 0)
            db.setPort(port);
    }
    if (!account.database.isEmpty())
        db.setDatabaseName(account.database);
    if (!account.user.isEmpty())
        db.setUserName(account.user);
    if (!account.password.isEmpty())
        db.setPassword(account.password);
}

XpressionConnection::XpressionConnection()
    : name_(QStringLiteral("%1-%2").arg(QLatin1String(XpressionConnectionName)).arg(quintptr(this), 0, 16))
{
}

XpressionConnection::~XpressionConnection()
{
    Disconnect();
}

QSqlDatabase XpressionConnection::Database() const
{
    return QSqlDatabase::database(name_, false);
}

bool XpressionConnection::Connected() const
{
    return QSqlDatabase::contains(name_) && Database().isOpen();
}

void XpressionConnection::ConnectForWrite(const XpressionSettings& settings)
{
    if (Connected())
        return;
    if (lastConnectFailure_ && settings.retryAfterMs > 0
        && nowMs(settings) - lastConnectFailure_->at < settings.retryAfterMs)
        throw lastConnectFailure_->error;
    try {
        Connect(settings);
    } catch (const XpressionError& e) {
        lastConnectFailure_ = ConnectFailure {nowMs(settings), e};
        throw;
    }
}

void XpressionConnection::GiveUp(const XpressionSettings& settings, const XpressionError& error)
{
    // Closed, not removed: the caller may still hold a handle on it.
    if (QSqlDatabase::contains(name_))
        Database().close();
    lastConnectFailure_ = ConnectFailure {nowMs(settings), error};
}

void XpressionConnection::Connect(const XpressionSettings& settings)
{
    if (Connected())
        return;
    Disconnect();
    const auto& source = settings.accountSource;
    const XpressionAccount account = source ? source() : XpressionAccount {};
    QSqlError error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(DriverName, name_);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw XpressionError(QStringLiteral("The MySQL driver of Qt (QMYSQL) is not available."));
        }
        ApplyXpressionAccount(db, account);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                            "MYSQL_OPT_WRITE_TIMEOUT=%2")
                .arg(XpressionConnectTimeoutSeconds)
                .arg(settings.readTimeoutSeconds));
        if (db.open()) {
            lastConnectFailure_.reset();
            return;
        }
        error = db.lastError();
    }
    // Nothing of the account stays behind after a failed connect.
    QSqlDatabase::removeDatabase(name_);
    throw XpressionError(QStringLiteral("Cannot connect to the Xpression MySQL server: ") + DriverMessage(error), 0,
        error.nativeErrorCode());
}

void XpressionConnection::Disconnect()
{
    if (!QSqlDatabase::contains(name_))
        return;
    Database().close();
    QSqlDatabase::removeDatabase(name_);
}

QByteArray XpressionProgramLetter(DisplayContext& ctx, int side)
{
    return ctx.generator.eventDisp(side).Group.left(1);
}

QByteArray XpressionEventDebugLine(DisplayContext& ctx, int slot, int side)
{
    checkNumber(slot, EventSlotCount, "event slot");
    const bool jnBonus = ctx.generator.MeetUsesJNBonus();
    const bool dBonus = ctx.generator.MeetUsesDBonus() || jnBonus;
    const int base = EventSlot(slot);
    QByteArray line = QByteArray::number(slot) + ',' + XpressionProgramLetter(ctx, side);
    for (ImageField field : {slot::Title, slot::Number, slot::Name, slot::Final, slot::D, slot::E})
        appendField(ctx, line, At(base, field));
    if (dBonus)
        appendField(ctx, line, {DBonusCell(slot), DBonusCellSize});
    if (jnBonus)
        appendField(ctx, line, {EBonusCell(slot), EBonusCellSize});
    appendField(ctx, line, At(base, slot::ND));
    return line;
}

QByteArray XpressionNowUpDebugLine(DisplayContext& ctx, int slot, int side)
{
    checkNumber(slot, EventSlotCount, "now-up slot");
    const int base = NowUpSlot(slot);
    QByteArray line = QByteArray::number(slot) + ',' + XpressionProgramLetter(ctx, side);
    for (ImageField field : {nowup::Title, nowup::Number, nowup::Name, nowup::Team})
        appendField(ctx, line, At(base, field));
    return line;
}

QByteArray XpressionLeaderBoardDebugText(DisplayContext& ctx)
{
    const auto trimmed = [&ctx](ImageField field) { return TrimDisplayText(ImageBytes(ctx.image, field)); };
    QByteArray text;
    for (int b = 1; b <= LeaderBoardCount; ++b) {
        const int base = LeaderBoardBlock(b);
        text += QByteArray::number(b) + ",A," + trimmed(At(base, board::Title1)) + ','
            + trimmed(At(base, board::Title2));
        for (int k = 1; k <= LeaderLineCount; ++k) {
            const int line = base + board::Line(k);
            text += ',' + trimmed(At(line, board::Place)) + ',' + trimmed(At(line, board::Name)) + ','
                + trimmed(At(line, board::Score)) + "\r\n";
        }
    }
    return text;
}

std::int32_t XpressionSendEventScore(DisplayContext& ctx, XpressionConnection& connection, int slot, int side)
{
    const QByteArray line = XpressionEventDebugLine(ctx, slot, side);
    const QByteArray letter = XpressionProgramLetter(ctx, side);
    if (ctx.link.DebugIOEnabled())
        ctx.link.WriteDebugCopy({line});
    connection.ConnectForWrite(ctx.xpression);

    const int base = EventSlot(slot);
    const bool jnBonus = ctx.generator.MeetUsesJNBonus();
    const bool dBonus = ctx.generator.MeetUsesDBonus() || jnBonus;
    QList<Assignment> row {
        {"event", columnText(ctx, At(base, slot::Title))},
        {"program", columnValue(letter)},
        {"compNum", competitorNumber(ctx, At(base, slot::Number))},
        {"name", columnText(ctx, At(base, slot::Name))},
        {"execution", columnText(ctx, At(base, slot::E))},
        {"difficulty", columnText(ctx, At(base, slot::D))},
    };
    // Without the bonuses their columns keep what is there.
    if (dBonus)
        row.append({"dbonus", columnText(ctx, {DBonusCell(slot), DBonusCellSize})});
    if (jnBonus)
        row.append({"ebonus", columnText(ctx, {EBonusCell(slot), EBonusCellSize})});
    row.append({"deduction", columnText(ctx, At(base, slot::ND))});
    row.append({"total", columnText(ctx, At(base, slot::Final))});
    row.append({"level", columnValue({})});

    startWrite(ctx, connection, "scoreboard");
    QSqlDatabase db = connection.Database();
    try {
        bool found = false;
        {
            // Through Qt's driver, like the writes that follow in the same
            // transaction.
            SqlText select;
            select.add(QStringLiteral("SELECT `position` FROM `scoreboard` WHERE `position` = ?"), {slot});
            Statement rows(db, select, {}, RowPath::ThroughQt);
            found = rows.next();
        }

        QStringList columns;
        for (const Assignment& a : row)
            columns.append(QStringLiteral("`%1`").arg(QLatin1String(a.column)));
        QString sql;
        if (found) {
            sql = QStringLiteral("UPDATE `scoreboard` SET ") + columns.join(QStringLiteral(" = ?, "))
                + QStringLiteral(" = ? WHERE `position` = ?");
        } else {
            sql = QStringLiteral("INSERT INTO `scoreboard` (`position`, ") + columns.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (?") + QStringLiteral(", ?").repeated(columns.size()) + ')';
        }
        QVariantList values;
        if (!found)
            values.append(slot);
        for (const Assignment& a : row)
            values.append(a.value);
        if (found)
            values.append(slot);
        Statement(db, sql, {}, RowPath::ThroughQt).exec(values);
        commit(db);
    } catch (const DatabaseError& failure) {
        rollBackQuietly(ctx.xpression, connection, db, failure);
    }
    return 0;
}

std::int32_t XpressionSendNowUp(DisplayContext& ctx, XpressionConnection& connection, int slot, int side)
{
    const QByteArray line = XpressionNowUpDebugLine(ctx, slot, side);
    if (ctx.link.DebugIOEnabled())
        ctx.link.WriteDebugCopy({line});
    connection.ConnectForWrite(ctx.xpression);
    return 0;
}

std::int32_t XpressionSendLeaderBoard(DisplayContext& ctx, XpressionConnection& connection)
{
    const QByteArray text = XpressionLeaderBoardDebugText(ctx);
    if (ctx.link.DebugIOEnabled())
        ctx.link.WriteDebugCopy({text});

    startWrite(ctx, connection, "leaderboard");
    QSqlDatabase db = connection.Database();
    try {
        Statement remove(db, QStringLiteral("DELETE FROM `leaderboard` WHERE `position` = ? AND `program` = ?"), {},
            RowPath::ThroughQt);
        Statement insert(db,
            QStringLiteral("INSERT INTO `leaderboard` (`position`, `program`, `rank`, `place`, `name`, `score`, "
                           "`title1`, `title2`) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {}, RowPath::ThroughQt);
        const QString program = QStringLiteral("A");
        for (int b = 1; b <= LeaderBoardCount; ++b) {
            const int base = LeaderBoardBlock(b);
            remove.exec({b, program});
            const QString title1 = columnText(ctx, At(base, board::Title1));
            const QString title2 = columnText(ctx, At(base, board::Title2));
            for (int k = 1; k <= LeaderLineCount; ++k) {
                const int line = base + board::Line(k);
                insert.exec({b, program, k, columnText(ctx, At(line, board::Place)),
                    columnText(ctx, At(line, board::Name)), columnText(ctx, At(line, board::Score)), title1, title2});
            }
        }
        commit(db);
    } catch (const DatabaseError& failure) {
        rollBackQuietly(ctx.xpression, connection, db, failure);
    }
    return 0;
}

// ---- The Xpression output ------------------------------------------------------------

bool XpressionOutput::Open()
{
    if (connection_.Connected())
        return false;
    connection_.Connect(ctx_.xpression);
    return true;
}

void XpressionOutput::Close()
{
    connection_.Disconnect();
}

std::int32_t XpressionOutput::SendEventScore(int slot, int side)
{
    return XpressionSendEventScore(ctx_, connection_, slot, side);
}

std::int32_t XpressionOutput::SendNowUp(int slot, int side)
{
    return XpressionSendNowUp(ctx_, connection_, slot, side);
}

std::int32_t XpressionOutput::SendLeaderBoard(int)
{
    return XpressionSendLeaderBoard(ctx_, connection_);
}

void XpressionOutput::SendLeaderBoards()
{
    XpressionSendLeaderBoard(ctx_, connection_);
}

std::int32_t XpressionOutput::SendClearedLeaderBoard(int)
{
    return 0;
}

} // namespace orvane
