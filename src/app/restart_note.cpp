/*
 * Keeps the note a self-restarting program leaves for its successor, in two copies: keys in the
 * settings file's Restart section, and one command-line argument holding the format prefix and
 * compact JSON in base64url. Decoding checks each JSON value's type and throws MalformedNote,
 * which RestartNoteFromArguments alone catches and turns into a log line. The combined
 * TakeRestartNote always reads and erases the file's copy first, then prefers the command line's
 * copy, and either is used only while its time is within the age limit of `now`. QuickRestartCount
 * bounds restarts in a row, and GoneChoices with its two text builders report the saved choices a
 * restart did not bring back.
 */
#include "app/restart_note.h"

#include "platform/errors.h"
#include "platform/log_categories.h"
#include "platform/registry_ini.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The scores a note can carry: one per side and event, with a queue row
// the settings file can hold.
std::vector<UnshownScore> UnshownOnce(const std::vector<UnshownScore>& scores)
{
    // Scores keep their order of first appearance. An out-of-range score is never kept, so it
    // cannot block a later valid one for the same slot. For example, (1,2,0), (1,2,5), (1,2,7)
    // keeps only (1,2,5): the first has no data ID and the third finds its slot taken.
    std::vector<UnshownScore> kept;
    for (const UnshownScore& score : scores) {
        // The side and event limits match the 2×6 loops that read the slots back. A data ID of 0
        // or less reads back as no score, so it is not written.
        const bool inRange = score.side >= 1 && score.side <= 2 && score.event >= 1 && score.event <= 6
            && score.dataID > 0 && score.dataID <= restart_keys::Unshown.max;
        const bool taken = std::any_of(kept.begin(), kept.end(),
            [&](const UnshownScore& k) { return k.side == score.side && k.event == score.event; });
        if (inRange && !taken)
            kept.push_back(score);
    }
    return kept;
}

} // namespace

// The section is erased before anything is written, so keys of an earlier note (a name or score
// that is now empty) cannot survive next to the new ones.
void SaveRestartNote(RegistryIniFile& key, const RestartNote& note)
{
    namespace rk = restart_keys;
    RegistryIniFile::UpdateScope scope(key);
    key.Erase(setting_catalogue::Restart);
    // Qt::ISODate keeps whole seconds only; the command-line copy keeps milliseconds.
    key.Write(rk::LostAt, note.lostAt.toUTC().toString(Qt::ISODate));
    key.Write(rk::Server, note.server);
    key.Write(rk::ResumeScoring, note.resumeScoring);
    // A count equal to the key's default is left out of the file.
    if (note.quickRestarts != rk::QuickRestarts.number)
        key.Write(rk::QuickRestarts, note.quickRestarts);
    // Empty texts leave no key at all, and `at` carries the side and box indices of per-side keys.
    const auto writeName = [&key](const options::TextKey& name, const QString& value, options::At at = {}) {
        if (!value.isEmpty())
            key.Write(name, value, at);
    };
    writeName(rk::MeetName, note.names.meet);
    for (int side = 1; side <= 2; ++side) {
        writeName(rk::EventGroupName, note.names.eventGroup[side - 1], {.first = side});
        for (int box = 1; box <= 4; ++box)
            writeName(rk::SessionName, note.names.sessions[side - 1][box - 1], {.first = side, .second = box});
    }
    // At most one score per side and event reaches the file, each within the key's limits.
    for (const UnshownScore& score : UnshownOnce(note.unshown))
        key.Write(rk::Unshown, int(score.dataID), {.first = score.side, .second = score.event});
    // TakeRestartNote rebuilds the place only when a database name was written, so a place whose
    // database is empty does not come back.
    if (note.unshownPlace) {
        writeName(rk::UnshownHost, note.unshownPlace->host);
        key.Write(rk::UnshownPort, note.unshownPlace->port);
        writeName(rk::UnshownDatabase, note.unshownPlace->database);
    }
    // The results window's state writes its own keys through its Save.
    if (note.results)
        note.results->Save(key);
}

namespace {

// Lost recently enough (either way: a clock put back) to be acted on.
bool Fresh(const RestartNote& note, const QDateTime& now, int maxAgeSeconds)
{
    // An unparsable time is invalid and never fresh. With the limit at 300, a note lost at
    // 10:00:00 is fresh at 10:04:59 (299 s) and also at 09:58:00 after the clock was put back (120
    // s), but not at 10:05:01.
    return note.lostAt.isValid() && qAbs(note.lostAt.secsTo(now)) <= maxAgeSeconds;
}

} // namespace

// The note is erased whenever the section exists, before its age is judged, so a stale note is
// removed as well as ignored.
std::optional<RestartNote> TakeRestartNote(RegistryIniFile& key, const QDateTime& now, int maxAgeSeconds)
{
    namespace rk = restart_keys;
    if (!key.Exists(setting_catalogue::Restart))
        return std::nullopt;
    RestartNote note;
    {
        // The read scope is closed by the block before the erase below, which writes to the file.
        const RegistryIniFile::ReadScope once(key);
        note.lostAt = QDateTime::fromString(key.Read(rk::LostAt), Qt::ISODate);
        note.server = key.Read(rk::Server);
        note.resumeScoring = key.Read(rk::ResumeScoring);
        // The count is taken as read; QuickRestartCount copes with any value an edited file may
        // hold.
        note.quickRestarts = key.Read(rk::QuickRestarts);
        note.names.meet = key.Read(rk::MeetName);
        for (int side = 1; side <= 2; ++side) {
            note.names.eventGroup[side - 1] = key.Read(rk::EventGroupName, {.first = side});
            for (int box = 1; box <= 4; ++box)
                note.names.sessions[side - 1][box - 1] = key.Read(rk::SessionName, {.first = side, .second = box});
        }
        note.results = ResultsWindowState::Load(key);
        for (int side = 1; side <= 2; ++side)
            for (int event = 1; event <= 6; ++event) {
                // Slots are read side by side and event by event, and a value of 0 or less means
                // that slot has no score.
                const int dataID = key.Read(rk::Unshown, {.first = side, .second = event});
                if (dataID > 0)
                    note.unshown.push_back({side, event, dataID});
            }
        // A note without a database name gets no place, and its scores are then not looked for
        // anywhere.
        if (const QString database = key.Read(rk::UnshownDatabase); !database.isEmpty())
            note.unshownPlace = MeetDatabasePlace {key.Read(rk::UnshownHost), key.Read(rk::UnshownPort), database};
    }
    // Only a FileError is swallowed here; any other exception from the erase still leaves this
    // function.
    try {
        key.Erase(setting_catalogue::Restart);
    } catch (const FileError&) {
        // A settings file that cannot be written (a full disk) must not keep
        // the program from coming back; the note's age limits its effect.
    }
    if (!Fresh(note, now, maxAgeSeconds))
        return std::nullopt;
    return note;
}

namespace {

// The format of the command line's note; a program that meets another
// number ignores the note.
constexpr char RestartNoteFormat[] = "1.";
// These group and list names exist only in the JSON form, where the results window's state is
// nested rather than a section of its own.
const QString ResultsName = QStringLiteral("Results");
const QString LinesName = QStringLiteral("Lines");

// A note that does not hold: why, for the log.
struct MalformedNote {
    // The text that RestartNoteFromArguments writes to the log after "ignored:".
    QString why;
};

// An absent value gives an empty text, but a present one of another type, null included, rejects
// the whole note.
QString TextOf(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined())
        return {};
    if (!value.isString())
        throw MalformedNote {QStringLiteral("%1 is not a text").arg(name)};
    return value.toString();
}

// Same rule as TextOf: absent gives `defaultValue`, any non-boolean value throws.
bool FlagOf(const QJsonObject& object, const QString& name, bool defaultValue)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined())
        return defaultValue;
    if (!value.isBool())
        throw MalformedNote {QStringLiteral("%1 is not true or false").arg(name)};
    return value.toBool();
}

// A whole number held to the key's limits as the settings file holds it,
// under the key's name or, for a value kept per side and row, `name`.
int NumberOf(const QJsonObject& object, const options::Key& key, const QString& name = {})
{
    // Per-slot keys pass the name built from their indices; other keys use their own name.
    const QString named = name.isEmpty() ? key.Name() : name;
    const QJsonValue value = object.value(named);
    if (value.isUndefined())
        return key.number;
    // Any non-number yields NaN and is rejected, and so is a fraction such as 2.5. A huge whole
    // value such as 1e300 passes and is limited below, and the cast to int happens only after the
    // range check, so it cannot overflow.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::isnan(number) || std::floor(number) != number)
        throw MalformedNote {QStringLiteral("%1 is not a whole number").arg(named)};
    if (number >= key.min && number <= key.max)
        return int(number);
    // For example, with limits 0..3, a value of 7 gives the key's default when the key says
    // Outside::Default, and otherwise 3; −2 gives 0 in the same case.
    const int used = key.outside == options::Outside::Default ? key.number : number < key.min ? key.min : key.max;
    qCWarning(lcSettings).noquote() << QStringLiteral("The restart note's %1=%2 is outside %3..%4; %5 is used instead")
                                           .arg(named)
                                           .arg(number, 0, 'g', 17)
                                           .arg(key.min)
                                           .arg(key.max)
                                           .arg(used);
    return used;
}

// Mirrors SaveRestartNote's content, except that the count is always written and the time keeps
// milliseconds. Per-side key names come from Name(side) or Name(side, box) in place of the file's
// indices.
QJsonObject NoteToJson(const RestartNote& note)
{
    namespace rk = restart_keys;
    QJsonObject object;
    object.insert(rk::LostAt.Name(), note.lostAt.toUTC().toString(Qt::ISODateWithMs));
    object.insert(rk::Server.Name(), note.server);
    object.insert(rk::ResumeScoring.Name(), note.resumeScoring);
    object.insert(rk::QuickRestarts.Name(), note.quickRestarts);
    const auto insertName = [&object](const QString& name, const QString& value) {
        if (!value.isEmpty())
            object.insert(name, value);
    };
    insertName(rk::MeetName.Name(), note.names.meet);
    for (int side = 1; side <= 2; ++side) {
        insertName(rk::EventGroupName.Name(side), note.names.eventGroup[side - 1]);
        for (int box = 1; box <= 4; ++box)
            insertName(rk::SessionName.Name(side, box), note.names.sessions[side - 1][box - 1]);
    }
    for (const UnshownScore& score : UnshownOnce(note.unshown))
        object.insert(rk::Unshown.Name(score.side, score.event), double(score.dataID));
    if (note.unshownPlace) {
        insertName(rk::UnshownHost.Name(), note.unshownPlace->host);
        object.insert(rk::UnshownPort.Name(), note.unshownPlace->port);
        insertName(rk::UnshownDatabase.Name(), note.unshownPlace->database);
    }
    // The results window's state becomes a nested object, with its queue as an array of texts
    // under "Lines".
    if (note.results) {
        namespace rr = restart_results_keys;
        QJsonObject results;
        results.insert(LinesName, QJsonArray::fromStringList(note.results->queue));
        results.insert(rr::Cycling.Name(), note.results->cycling);
        results.insert(rr::Interval.Name(), note.results->intervalSeconds);
        results.insert(rr::LeaderLines.Name(), note.results->leaderLines);
        results.insert(rr::NameFormat.Name(), note.results->nameFormat);
        object.insert(ResultsName, results);
    }
    return object;
}

// The time is the only value that must be present: a missing or unparsable LostAt throws, while
// every other value falls back to empty, false or the key's default.
RestartNote NoteFromJson(const QJsonObject& object)
{
    namespace rk = restart_keys;
    RestartNote note;
    note.lostAt = QDateTime::fromString(TextOf(object, rk::LostAt.Name()), Qt::ISODateWithMs);
    if (!note.lostAt.isValid())
        throw MalformedNote {QStringLiteral("%1 is not a time").arg(rk::LostAt.Name())};
    note.server = TextOf(object, rk::Server.Name());
    note.resumeScoring = FlagOf(object, rk::ResumeScoring.Name(), rk::ResumeScoring.DefaultBool());
    note.quickRestarts = NumberOf(object, rk::QuickRestarts);
    note.names.meet = TextOf(object, rk::MeetName.Name());
    for (int side = 1; side <= 2; ++side) {
        note.names.eventGroup[side - 1] = TextOf(object, rk::EventGroupName.Name(side));
        for (int box = 1; box <= 4; ++box)
            note.names.sessions[side - 1][box - 1] = TextOf(object, rk::SessionName.Name(side, box));
    }
    // Each slot's value passes NumberOf's limits before the positive check. A value limited to its
    // default or minimum may thus turn the slot into "no score".
    for (int side = 1; side <= 2; ++side)
        for (int event = 1; event <= 6; ++event)
            if (const int dataID = NumberOf(object, rk::Unshown, rk::Unshown.Name(side, event)); dataID > 0)
                note.unshown.push_back({side, event, dataID});
    if (const QString database = TextOf(object, rk::UnshownDatabase.Name()); !database.isEmpty())
        note.unshownPlace
            = MeetDatabasePlace {TextOf(object, rk::UnshownHost.Name()), NumberOf(object, rk::UnshownPort), database};
    const QJsonValue results = object.value(ResultsName);
    if (!results.isUndefined()) {
        namespace rr = restart_results_keys;
        if (!results.isObject())
            throw MalformedNote {QStringLiteral("%1 is not a group of values").arg(ResultsName)};
        const QJsonObject r = results.toObject();
        ResultsWindowState state;
        const QJsonValue lines = r.value(LinesName);
        if (!lines.isUndefined()) {
            // The size is checked against the Count key's maximum before any line is read, so an
            // oversized list is rejected whole rather than cut.
            if (!lines.isArray() || lines.toArray().size() > rr::Count.max)
                throw MalformedNote {QStringLiteral("%1 is not a list of lines").arg(LinesName)};
            for (const QJsonValue line : lines.toArray()) {
                if (!line.isString())
                    throw MalformedNote {QStringLiteral("a line of %1 is not a text").arg(LinesName)};
                state.queue << line.toString();
            }
        }
        state.cycling = FlagOf(r, rr::Cycling.Name(), rr::Cycling.DefaultBool());
        state.intervalSeconds = NumberOf(r, rr::Interval);
        state.leaderLines = NumberOf(r, rr::LeaderLines);
        state.nameFormat = NumberOf(r, rr::NameFormat);
        note.results = state;
    }
    return note;
}

// Order of checks: the format prefix, then strict base64url, then the JSON object, then the values
// inside it. Each failure throws with its own reason.
std::optional<RestartNote> DecodeRestartNote(const QString& payload)
{
    if (!payload.startsWith(QLatin1String(RestartNoteFormat)))
        throw MalformedNote {QStringLiteral("not of a format this program knows")};
    // Characters outside Latin-1 become '?', which the strict base64url decode then refuses.
    const QByteArray base64 = payload.mid(qsizetype(qstrlen(RestartNoteFormat))).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(base64,
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    // An empty payload after the prefix decodes without error, so it is refused separately.
    if (!decoded || base64.isEmpty())
        throw MalformedNote {QStringLiteral("not base64url")};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw MalformedNote {QStringLiteral("not a group of values")};
    return NoteFromJson(document.object());
}

} // namespace

// The length limit is applied to the whole argument, option and prefix included.
QString RestartNoteArgument(const RestartNote& note)
{
    const QByteArray json = QJsonDocument(NoteToJson(note)).toJson(QJsonDocument::Compact);
    const QString argument = QLatin1String(RestartNoteOption) + QLatin1String(RestartNoteFormat)
        + QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    if (argument.size() > RestartNoteArgumentMaxLength) {
        const QString said = QStringLiteral(
            "The restart note is too long for the command line (%1 characters); only the settings file carries it");
        qCWarning(lcSettings).noquote() << said.arg(argument.size());
        return {};
    }
    return argument;
}

// Every argument starting with the option is collected, so duplicates can be detected below.
std::optional<RestartNote> RestartNoteFromArguments(
    const QStringList& arguments, const QDateTime& now, int maxAgeSeconds)
{
    const QLatin1String option(RestartNoteOption);
    QStringList payloads;
    for (const QString& argument : arguments)
        if (argument.startsWith(option))
            payloads << argument.mid(option.size());
    if (payloads.isEmpty())
        return std::nullopt;
    std::optional<RestartNote> note;
    try {
        // Two or more copies reject the note outright rather than picking one.
        if (payloads.size() > 1)
            throw MalformedNote {QStringLiteral("given %1 times").arg(payloads.size())};
        // The payload is checked before any decoding; its length here excludes the option text.
        if (payloads.constFirst().size() > RestartNoteArgumentMaxLength)
            throw MalformedNote {QStringLiteral("too long")};
        note = DecodeRestartNote(payloads.constFirst());
    } catch (const MalformedNote& malformed) {
        qCWarning(lcSettings).noquote() << "The restart note on the command line is ignored:" << malformed.why;
        return std::nullopt;
    }
    // Freshness is judged only after a successful decode, since it needs the decoded time.
    if (!Fresh(*note, now, maxAgeSeconds)) {
        qCWarning(lcSettings).noquote() << "The restart note on the command line is ignored: written at"
                                        << note->lostAt.toUTC().toString(Qt::ISODate) << "UTC, more than"
                                        << maxAgeSeconds << "seconds from now";
        return std::nullopt;
    }
    return note;
}

std::optional<RestartNote> TakeRestartNote(
    RegistryIniFile& key, const QStringList& arguments, const QDateTime& now, int maxAgeSeconds)
{
    // The file's note is taken (and erased) first and unconditionally, so it is gone even when the
    // command line's copy wins.
    std::optional<RestartNote> fromFile = TakeRestartNote(key, now, maxAgeSeconds);
    if (std::optional<RestartNote> fromArguments = RestartNoteFromArguments(arguments, now, maxAgeSeconds))
        return fromArguments;
    return fromFile;
}

// For example, a note with count 1, connected at 10:00:00 and lost at 10:00:30 (30 s < 60) gives
// 2; a note with count 3 gives none. No note, no connection time, a loss after 60 s or a loss time
// before the connection all give 1. A note count of 0 continues as max(0,1)+1 = 2.
std::optional<int> QuickRestartCount(
    const std::optional<RestartNote>& ownNote, const QDateTime& connectedAt, const QDateTime& lostAt)
{
    int count = 1;
    if (ownNote && connectedAt.isValid()) {
        const qint64 up = connectedAt.secsTo(lostAt);
        if (up >= 0 && up < QuickRestartSeconds) {
            // A note may hold any count (the settings file can be edited):
            // one at the limit or past it ends the row without arithmetic
            // that could overflow.
            if (ownNote->quickRestarts >= MaxQuickRestarts)
                return std::nullopt;
            count = std::max(ownNote->quickRestarts, 1) + 1;
        }
    }
    if (count > MaxQuickRestarts)
        return std::nullopt;
    return count;
}

// Whitespace-only names are unusable. A relative name is judged by its folder against the current
// directory, and the file itself need not exist yet.
bool OutputFileUsable(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        return false;
    const QFileInfo info(fileName);
    return !info.isDir() && info.absoluteDir().exists();
}

// Choices are listed as the window orders them: meet, then per side its event group and its
// sessions box by box, then the output.
QStringList GoneChoices(const RestoredChoices& saved, const RestoredChoices& restored)
{
    QStringList gone;
    const WindowSelection& was = saved.selection;
    const WindowSelection& now = restored.selection;
    // A saved name that differs means the number now stands for something
    // else; a note without names compares the numbers alone.
    const auto differs = [](const QString& savedName, const QString& restoredName) {
        return !savedName.isEmpty() && savedName != restoredName;
    };
    const auto quoted = [](const QString& name, const QString& fallback) {
        return name.isEmpty() ? fallback : QStringLiteral("\"%1\"").arg(name);
    };
    // A meet number of 0 means none was chosen, so nothing can be gone.
    const bool meetGone
        = was.MeetID != 0 && (now.MeetID != was.MeetID || differs(saved.names.meet, restored.names.meet));
    if (meetGone)
        gone
            << QStringLiteral("the meet %1").arg(quoted(saved.names.meet, QStringLiteral("number %1").arg(was.MeetID)));
    // Side 2 is checked only when the saved selection was dual, whatever the restored one is.
    const int sides = was.Dual ? 2 : 1;
    for (int side = 1; side <= sides; ++side) {
        const int k = side - 1;
        if (was.EventGroup[k] != 0
            && (now.EventGroup[k] != was.EventGroup[k]
                || differs(saved.names.eventGroup[k], restored.names.eventGroup[k])))
            gone << QStringLiteral("the event group %1 of side %2")
                        .arg(quoted(saved.names.eventGroup[k], QStringLiteral("number %1").arg(was.EventGroup[k])))
                        .arg(side);
        // Sessions are compared by their saved text, and an empty box has nothing to lose.
        for (int box = 0; box < 4; ++box) {
            const QString& session = was.Sessions[k][box];
            if (session.isEmpty())
                continue;
            // The sessions belong to the meet: with the meet gone, they are
            // gone with it whatever the boxes hold now.
            if (meetGone || now.Sessions[k][box] != session
                || differs(saved.names.sessions[k][box], restored.names.sessions[k][box]))
                gone << QStringLiteral("the session %1 in box %2 of side %3")
                            .arg(quoted(saved.names.sessions[k][box], QStringLiteral("\"%1\"").arg(session)))
                            .arg(box + 1)
                            .arg(side);
        }
    }
    // A changed output choice is reported alone; the file is checked only when the choice is kept,
    // shows file controls and has a name.
    if (saved.output.output != restored.output.output)
        gone << QStringLiteral("the output choice");
    else if (ShowsFileControls(saved.output.output) && !saved.output.OutputFileName.isEmpty()
        && !OutputFileUsable(saved.output.OutputFileName))
        gone << QStringLiteral("the output file \"%1\" (its folder is not there)")
                    .arg(QDir::toNativeSeparators(saved.output.OutputFileName));
    return gone;
}

// Lines are separated by '\r', with a blank line between parts and each choice indented on its own
// line.
QString GoneChoicesText(const QStringList& gone, bool scoringWasRunning)
{
    // The first line alone goes to the status line.
    QString text = QStringLiteral("Gone since the restart: %1.").arg(gone.join(QStringLiteral(", ")));
    text += QStringLiteral("\r\rOrvane restarted after the connection to the server was lost and put back the "
                           "choices that are still there. These are not there any more, or their number now "
                           "stands for something else:\r");
    for (const QString& choice : gone)
        text += QStringLiteral("\r    ") + choice;
    if (scoringWasRunning)
        text += QStringLiteral("\r\rScoring was not started again: choose again, then press Start.");
    return text;
}

// A single line: the gone choices joined by commas, prefixed by whether scoring was left stopped.
QString GoneChoicesStatus(const QStringList& gone, bool scoringWasRunning)
{
    return (scoringWasRunning ? QStringLiteral("scoring not started again, gone: ") : QStringLiteral("gone: "))
        + gone.join(QStringLiteral(", "));
}

} // namespace orvane
