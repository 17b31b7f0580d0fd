#pragma once
// The note a program leaves when it restarts itself after the connection to
// the meet server was lost (section "Restart" of the program key, and the
// new copy's command line), the count of quick restarts in a row, and the
// check of which saved choices did not come back after the restart.
#include "display/generator_settings.h"
#include "display/generator_state.h"
#include "platform/setting_catalogue.h"
#include "results/results_window_state.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvane {

class RegistryIniFile;

inline const QString RestartSection = setting_catalogue::Restart.Name();

// Left by a program that restarts itself after a lost connection, for the
// program it starts.
struct RestartNote {
    QDateTime lostAt; // when the connection was found lost (UTC)
    QString server; // the meet server's name
    bool resumeScoring = false; // scoring ran (or was paused) at the time
    // This restart's place in a row of quick restarts (QuickRestartCount).
    int quickRestarts = 0;
    // The names of the choices saved in "Selection" at the time.
    ChoiceNames names {};
    // The results window, when it was open.
    std::optional<ResultsWindowState> results {};
    // The scores taken for the slots that were, or may have been, recorded
    // as consumed but never reached the boards (one per side and event at
    // most): the program started shows those it finds recorded.
    std::vector<UnshownScore> unshown {};
    // The meet database they were taken from: the program started looks for
    // them there only. None in a note of an earlier version, whose scores
    // are then left alone.
    std::optional<MeetDatabasePlace> unshownPlace {};
    bool operator==(const RestartNote&) const = default;
};
// The results window's part of the note: a section of its own under it.
inline const QString RestartResultsSection = setting_catalogue::RestartResults.Name();
// Replaces any earlier note.
void SaveRestartNote(RegistryIniFile& programKey, const RestartNote& note);
// Reads the note and erases it. None without a note, and none for a note
// older than `maxAgeSeconds` at `now` (a program started by hand long after
// a failed restart does not start scoring by itself).
inline constexpr int RestartNoteMaxAgeSeconds = 300;
std::optional<RestartNote> TakeRestartNote(
    RegistryIniFile& programKey, const QDateTime& now, int maxAgeSeconds = RestartNoteMaxAgeSeconds);

// The note also travels on the command line of the program the restart
// starts, so that a settings disk that cannot take it (a full disk) does not
// lose it: one argument, this option followed by the format's number, a full
// stop and the note in base64url (no blanks, nothing a shell or the toolkit
// reads as its own).
inline constexpr char RestartNoteOption[] = "--orvane-restart-note=";
// Longer arguments are not handed on (the system's limit for one argument is
// 128 KiB); the settings file alone carries such a note.
inline constexpr int RestartNoteArgumentMaxLength = 100000;
// The argument carrying `note`; empty when it would be too long.
QString RestartNoteArgument(const RestartNote& note);
// The note among the program's `arguments`. None without one; none, with a
// line in the log saying why, for a note that is malformed, not of this
// format or older than `maxAgeSeconds` at `now`. Numbers outside their
// limits read as in the settings file.
std::optional<RestartNote> RestartNoteFromArguments(
    const QStringList& arguments, const QDateTime& now, int maxAgeSeconds = RestartNoteMaxAgeSeconds);
// The note of the command line, else the one of the settings file. The
// file's note is taken (erased) either way, so it cannot come back later.
std::optional<RestartNote> TakeRestartNote(RegistryIniFile& programKey, const QStringList& arguments,
    const QDateTime& now, int maxAgeSeconds = RestartNoteMaxAgeSeconds);

// A program that loses the server again soon after every restart (a server
// that takes connections but fails every statement) must not restart for
// ever. A loss within QuickRestartSeconds of the moment this program got its
// connection, in a program that was itself restarted, continues the row of
// its note; any other loss starts a new row at 1. Returns the count the next
// note carries, or none when the row would pass MaxQuickRestarts: then the
// program stays and waits instead of restarting.
inline constexpr int MaxQuickRestarts = 3;
inline constexpr int QuickRestartSeconds = 60;
std::optional<int> QuickRestartCount(
    const std::optional<RestartNote>& ownNote, const QDateTime& connectedAt, const QDateTime& lostAt);

// The choices a restart put back, next to the ones that were saved.
struct RestoredChoices {
    WindowSelection selection;
    ChoiceNames names {};
    OutputChoice output;
};
// The saved choices that did not come back as they were: gone from the
// meet database, or their number now standing for something of another
// name, or an output file whose folder is gone. Each is described for the
// operator (the meet "Winter Cup"), in the window's order; side 2 counts
// only in dual-session mode. Empty when every choice is back.
QStringList GoneChoices(const RestoredChoices& saved, const RestoredChoices& restored);
// An output file can be written there: a name, in a folder that exists, and
// not itself a folder.
bool OutputFileUsable(const QString& fileName);
// What the restarted program tells the operator when choices are gone: the
// box's caption and text, and the status line's part.
inline constexpr const char* GoneChoicesCaption = "Choices Gone After Restart";
QString GoneChoicesText(const QStringList& gone, bool scoringWasRunning);
QString GoneChoicesStatus(const QStringList& gone, bool scoringWasRunning);

} // namespace orvane
