#pragma once
// "Clear Events" and "Show Sample": while scoring is stopped, the operator
// blanks every area of the display image, or fills it with sample content,
// and pushes the result to the chosen output so the boards, their layout and
// the link can be checked before a meet.
//
// Sample content comes in two kinds: realistic (event names of the selected
// event groups, sample competitors and teams, plausible scores) and test
// patterns that fill every field to its last character.
//
// The results of the senders called here are not looked at; only the event
// and now-up slot operations of Clear report their own failures.
#include "display/generator_state.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <random>

namespace orvane {

struct DisplayContext;

// The sample data, indexed 1..8 (entry 0 is index 1).
extern const std::array<const char*, 8> SampleFirstNames;
extern const std::array<const char*, 8> SampleLastNames;
extern const std::array<const char*, 8> SampleTeamNames;
// One sample team name per NCAA team block.
extern const std::array<const char*, 6> SampleNcaaTeamNames;

struct SampleScore {
    double final1; // final, score method 1
    double allAround1; // all-around, score method 1
    double allAroundOther; // all-around, other score methods
    double d;
    double e;
    double dBonus;
    double eBonus;
    double nd; // -99: no deduction
};
extern const std::array<SampleScore, 8> SampleScores;

// S(i): the single-event sample score of index i (1..8), the final with score
// method 1, otherwise the E value.
double SampleEventScore(int index, bool scoreMethodOne);

// A sample team score: six indexes drawn at random from 1..6, their S values
// kept in a best-scores list, the five best summed.
double SampleDraw(std::mt19937& random, bool scoreMethodOne);

// Both buttons work on the chosen output (ctx.Board()): one with a
// connection of its own (Xpression) is connected for the work when it is
// not, and closed again afterwards only then.
//
// btnClearClick: blanks the whole image, puts back the titles of the
// displayed events in their event and now-up slots and sends everything to
// the chosen output. Returns the new text of the XML status label when the
// XML file was written ("Success" or "FAILED").
std::optional<QString> ClearDisplay(DisplayContext& ctx);

// btnShowTestClick: blanks the whole image, fills it with sample content
// (test patterns when `testMode`; the NCAA areas only when `ncaaMode`) and
// sends it. `seed` fixes the random scores (tests); without it the clock
// seeds them. Marks the image as holding sample content (ctx.sampleShown).
std::optional<QString> ShowSample(
    DisplayContext& ctx, bool testMode, bool ncaaMode, std::optional<unsigned> seed = {});

} // namespace orvane
