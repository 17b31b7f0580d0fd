#pragma once
// The statements behind the results window's filter lists, built from the
// filter values as plain data: the window reads the current rows of its
// data sets and the checked values of its lists and hands them over. Every
// value is bound; an empty list of values adds no condition (an empty
// in-list is no SQL).
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "database/sql_text.h"

namespace orvane {

// The levels of one event group of one meet that gymnasts of the given
// sessions (any session when none) compete in, in the levels' order.
SqlText LevelsFilterQuery(const QVariant& meetID, const QVariant& eventID, const QVariantList& sessions);

// The team-id column of team choice `team` (0 for Team1).
QString TeamIdColumn(int team);

// The distinct values of team-id column `column` among the gymnasts of one
// event group of one meet, of the given sessions and levels (any when none).
SqlText TeamIdsFilterQuery(const QString& column, const QVariant& meetID, const QVariant& eventID,
    const QVariantList& sessions, const QVariantList& levels);

// The age groups of one level of one event group of one meet: the meet's
// own (AgeGrp) or, by session, those of one session (SessAgeGrp).
SqlText AgeGroupsFilterQuery(bool bySession, const QVariant& eventID, const QVariant& level, const QVariant& meetID,
    const QVariant& session = {});

} // namespace orvane
