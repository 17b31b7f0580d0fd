#pragma once
// The results window's screens and cycle as the restart note keeps them. The
// note belongs to the whole program and is written below the results window,
// so the window's state is plain values here and the window fills them.
#include "platform/setting_catalogue.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace orvane {

class RegistryIniFile;

// The window's queue of result screens and its cycle, kept with the note a
// program leaves when it restarts itself, so that the program it starts
// shows the same screens the same way.
struct ResultsWindowState {
    QStringList queue; // the queue lines, in order
    bool cycling = false; // between "Start" and "Stop"
    int intervalSeconds = restart_results_keys::Interval.number; // "Time between result screens"
    int leaderLines = restart_results_keys::LeaderLines.number; // "Leader Lines"
    int nameFormat = restart_results_keys::NameFormat.number; // "Name Display Format"
    bool operator==(const ResultsWindowState&) const = default;

    // Writes the state as the values of its section (which should be empty:
    // lines are numbered from 1).
    void Save(RegistryIniFile& registry) const;
    // None without the section; numbers outside their ranges read as the
    // nearest limit (the name format as 0).
    static std::optional<ResultsWindowState> Load(const RegistryIniFile& registry);
};

} // namespace orvane
