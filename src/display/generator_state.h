#pragma once
// The generator state the composition rules and the output writers read (one
// in each display context): the main window keeps it current from its controls (event check boxes, dual
// mode, event groups, output choice, name format, file options, selected
// meet, NCAA rotation) and tests set it directly. Every rule reads it at the
// moment of its call, so a change of a control takes effect with the next
// write.
//
// Text held here is Windows-1252 bytes, like the image.
#include "display/output_type.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace orvane {

// The live record of one event number (1..6) and generator side (1 or 2):
// the copied score-queue row and the display times of the poller.
struct TDisplay_Data {
    std::int32_t Num = 0; // competitor number
    QByteArray FName; // first name
    QByteArray LName; // last name
    QByteArray Level; // competitor's level
    QByteArray Session; // session of the score
    QByteArray ShortName; // short name of the competitor's gym (team)
    std::int32_t EventID = 0; // event group of the score
    std::int32_t Event = 0; // event number 1..6 within the group
    double Score = 0; // final score
    double Judge1 = 0;
    double Judge2 = 0;
    double Judge3 = 0;
    double Judge4 = 0;
    double Judge5 = 0;
    double Judge6 = 0;
    double Judge7 = 0;
    double Adjust = 0; // neutral deduction; NoValue means none
    double Start = 0; // difficulty (start value)
    double BScore = 0; // execution score
    double DBonus = 0; // difficulty bonus; NoValue means none
    double EBonus = 0; // execution bonus; NoValue means none
    bool Changed = false;
    // 0: free; negative: taken this tick, still to be sent, minus the end of
    // its display period; positive: on show until that tick (milliseconds).
    std::int64_t DisplayUntil = 0;
    // Tick at or after which a free slot is blanked; 0 counts as due.
    std::int64_t BlankAt = 0;

    // A bonus or deduction holding this exact value has none: its cell is blank.
    static constexpr double NoValue = -99.0;
};

// A score taken from the queue for the slot of event `event` (1..6) of side
// `side` (1 or 2) whose QueueDone row is written, or may be (the answer to
// its write never came), but that has not reached the boards yet.
struct UnshownScore {
    int side = 1;
    int event = 1;
    std::int64_t dataID = 0;
    bool operator==(const UnshownScore&) const = default;
};

// Which meet database a score queue is: the server's host and port as the
// connection reached it, and the database in use there. Another server, or
// another database on the same one, has rows of its own under the same
// DataIDs.
struct MeetDatabasePlace {
    QString host;
    int port = 0;
    QString database;
    bool operator==(const MeetDatabasePlace&) const = default;
};

// An event group (a record of the meet's `Events` table) as one generator
// side shows it.
struct EventGroupRecord {
    std::int32_t EventID = 0;
    QByteArray Group;
    std::int32_t NumEvents = 0;
    std::array<QByteArray, 6> Event; // Event1..Event6 (event names)
    std::array<QByteArray, 6> EvShort; // Ev1Short..Ev6Short (two-letter names)
    // Scores that count per event in a team total; 0 counts all six.
    std::int32_t NCAAScores = 0;
};

// The selected meet's flags, read by the senders at the moment of the call
// (all false while no meet is selected).
struct SelectedMeetFlags {
    bool useDBonus = false;
    bool useJNBonus = false;
};

struct GeneratorState {
    // chkEvent<i><k>: event i (1..6) of side k (1 or 2) is displayed.
    std::array<std::array<bool, 2>, 6> eventChecked {};
    bool chkDual = false;
    EventGroupRecord EventDisp1;
    EventGroupRecord EventDisp2;
    OutputType output = OutputType::None;
    // 0 "First Last", 1 "Last, First", 2 "F Last", 3 "Last"; other values
    // give an empty name.
    std::int32_t NameFormat = 0;
    bool chkSTXETX = false; // frame the output text file with STX/ETX
    QString OutputFileName; // the text-file and XML outputs
    // The selected meet's flags; all false while no meet is selected.
    SelectedMeetFlags meetFlags;
    bool scoreMethodIsOne = false;
    // Item index of the NCAA rotation radio group; -1 when none is chosen.
    int rotationItemIndex = -1;
    // The twelve live records, [event - 1][side - 1].
    std::array<std::array<TDisplay_Data, 2>, 6> liveRecords {};

    // Whether the selected meet shows the D bonus / the E (JN) bonus cells.
    bool MeetUsesDBonus() const { return meetFlags.useDBonus; }
    bool MeetUsesJNBonus() const { return meetFlags.useJNBonus; }

    bool chkEvent(int event, int side) const;
    void setChkEvent(int event, int side, bool checked);
    const EventGroupRecord& eventDisp(int side) const { return side == 2 ? EventDisp2 : EventDisp1; }
    TDisplay_Data& liveRecord(int event, int side) { return liveRecords[event - 1][side - 1]; }
    // The rotation chosen: item index + 1, or 0 when none.
    int rotation() const { return rotationItemIndex >= 0 ? rotationItemIndex + 1 : 0; }
};

} // namespace orvane
