// Rounding, list helpers, tie states, place numbering, queue item fields and
// age ranges: the pure logic of the results engine.
#include <gtest/gtest.h>

#include <vector>

#include "platform/errors.h"
#include "results/queue_item.h"
#include "results/result_lines.h"
#include "database/sql_text.h"
#include "results/sql_filters.h"
#include "results/tie_break.h"

using namespace orvane;

// Each case pairs an input with the exact double expected back, and EXPECT_EQ compares doubles
// exactly, so Round3 must return the identical double rather than one merely close to it. A half
// is decided on the stored binary value, not on the decimal literal.
TEST(Round3, RoundsToThreeDecimalsHalfAwayFromZero)
{
    struct Case {
        double in;
        double out;
    };
    // 9.2f widened to double is not the double nearest 9.2, so Round3 must round it back onto that
    // double. Negative halves round away from zero just as positive ones do.
    const Case cases[] = {
        {9.2f, 9.2}, // a single-precision score read as a double
        {13.6999998, 13.7},
        {0.0625, 0.063}, // exact half
        {-0.0625, -0.063},
        {9.0625, 9.063},
        {0.1875, 0.188},
        {0.4375, 0.438},
        {9.12349, 9.123},
        {1.0005, 1.0}, // the double lies below the half
        {2.0005, 2.001}, // the double lies above the half
        {16777216.0625, 16777216.063}, // exact halves of any size
        {-80418045.0625, -80418045.063},
        {0, 0},
    };
    // The input is streamed on failure so a failing case can be told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(Round3(c.in), c.out) << c.in;
    // Equal three-decimal values are the identical double.
    EXPECT_EQ(Round3(9.1 + 9.0 + 8.9), Round3(27.0));
}

// Qt's fixed three-decimal text is the reference here, so any disagreement between Round3 and that
// text shows up as a failed exact comparison.
TEST(Round3, AgreesWithTheThreeDecimalText)
{
    // Round3 must give exactly the double that the three-decimal text of the
    // value parses to; Qt's own fixed formatting (nearest, exact halves away
    // from zero) writes the text here, for many single-precision scores, sums
    // and exact halves.
    std::uint32_t seed = 12345;
    // A linear congruential step on an unsigned 32-bit value wraps modulo 2^32. The fixed seed
    // makes every run draw the same 200000 values.
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (int i = 0; i < 200000; ++i) {
        // Each value is 0 to 19.999 in steps of 0.001, computed in float so it carries
        // single-precision error.
        const float a = float(next() % 20000) / 1000.0f;
        const float b = float(next() % 20000) / 1000.0f;
        // Odd i tests a single float score. Even i tests a combined value a + b/2 - 3, which lies
        // from -3 up to about 26.998.
        double v = (i % 2) ? double(a) : double(a) + double(b) * 0.5 - 3.0;
        // next() % 1000000 / 16 gives multiples of 1/16 from 0 to 62499.9375, so v lies from
        // -20000 to 42499.9375. Odd sixteenths such as 0.0625 or 0.4375 end in 5 at the fourth
        // decimal, which makes them exact halves that are also exact doubles.
        if (i % 7 == 0)
            v = double(next() % 1000000) / 16.0 - 20000.0; // often an exact half at the fourth decimal
        const QString text = QString::number(v, 'f', 3);
        EXPECT_EQ(Round3(v), text.toDouble()) << v;
        // The loop stops at the first failure so that a systematic mismatch reports once instead
        // of up to 200000 times.
        if (HasFailure())
            break;
    }
}

// The three-decimal text of a score and of a line's score field: nearest,
// exact halves away from zero, no negative zero; the same text whatever the
// size of the value, for scores, sums, exact halves, tiny and huge values.
TEST(FormatScore3, WritesTheNearestThreeDecimalText)
{
    // text is the full three-decimal text. line is the seven-character score field: the first
    // seven characters of that text, padded on the left with blanks. For example, 999.9995 becomes
    // "1000.000" and is cut to "1000.00", and 1e9 keeps only "1000000". -0.0 and -0.0004 both
    // round to zero and are written without a sign.
    const struct {
        double in;
        const char* text;
        const char* line;
    } cases[] = {
        {9.5, "9.500", "  9.500"},
        {9.2f, "9.200", "  9.200"},
        {0.0625, "0.063", "  0.063"},
        {-0.0625, "-0.063", " -0.063"},
        {1.0005, "1.000", "  1.000"},
        {2.0005, "2.001", "  2.001"},
        {0.0, "0.000", "  0.000"},
        {-0.0, "0.000", "  0.000"},
        {-0.0004, "0.000", "  0.000"},
        {-0.0006, "-0.001", " -0.001"},
        {0.0004999, "0.000", "  0.000"},
        {999.9995, "1000.000", "1000.00"},
        {123456.789, "123456.789", "123456."},
        {-99.9999, "-100.000", "-100.00"},
        {999999.9994, "999999.999", "999999."},
        {1e9, "1000000000.000", "1000000"},
        {-16777216.0625, "-16777216.063", "-167772"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatScore3(c.in), QLatin1String(c.text)) << c.in;
        EXPECT_EQ(LineScore(c.in), QLatin1String(c.line)) << c.in;
    }
    // This second random pass uses its own seed, so its values differ from the Round3 pass.
    std::uint32_t seed = 4321;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (int i = 0; i < 200000; ++i) {
        // This is a float score of 0 to 19.999, multiplied by 4 when i is a multiple of 3 and
        // lowered by 20 when i is a multiple of 5. That gives roughly -20 to 80.
        double v = double(float(next() % 20000) / 1000.0f) * ((i % 3) ? 1.0 : 4.0) - ((i % 5) ? 0.0 : 20.0);
        if (i % 7 == 0)
            v = double(next() % 1000000) / 16.0 - 20000.0;
        // next() / 1000 reaches about 4294967.295, and the sign alternates with the parity of i.
        if (i % 11 == 0)
            v = double(next()) / 1000.0 * ((i % 2) ? 1 : -1); // up to 4e6, past the shortcut's range
        QString text = QString::number(v, 'f', 3);
        // FormatScore3 never writes a negative zero, so a reference text of "-0.000" is normalised
        // before comparing.
        if (text == QLatin1String("-0.000"))
            text = QStringLiteral("0.000");
        // ASSERT_EQ ends the test at the first mismatch, which keeps a systematic fault from
        // flooding the output.
        ASSERT_EQ(FormatScore3(v), text) << v;
        // The line field must be the reference text cut to seven characters and right-justified to
        // seven with blanks.
        ASSERT_EQ(LineScore(v), text.left(7).rightJustified(7, u' ')) << v;
    }
}

// SplitFirstItem moves the text before the first comma into item and leaves only the text after
// that comma in list. Blanks around an item are kept. An empty list returns false.
TEST(SplitFirstItem, TakesItemsUpToTheComma)
{
    struct Case {
        QString list;
        bool result;
        QString item;
        QString rest;
    };
    const Case cases[] = {
        {"a,b", true, "a", "b"},
        {"b", true, "b", ""},
        {"", false, "", ""},
        {"a,", true, "a", ""},
        {",b", true, "", "b"},
        {" a ,b", true, " a ", "b"},
    };
    for (const Case& c : cases) {
        QString list = c.list;
        // item starts as "junk" so every case proves the function overwrites it, including the
        // empty-list case where it returns false and item ends up empty.
        QString item = "junk";
        EXPECT_EQ(SplitFirstItem(list, item), c.result) << c.list.toStdString();
        EXPECT_EQ(item, c.item) << c.list.toStdString();
        EXPECT_EQ(list, c.rest) << c.list.toStdString();
    }
    // "a," yields a, then the emptied list returns false.
    QString list = "a,";
    QString item;
    ASSERT_TRUE(SplitFirstItem(list, item));
    EXPECT_FALSE(SplitFirstItem(list, item));
}

// The two helpers take their count differently. SortScoresDescending gets the last index to sort,
// inclusive. SameScores gets a number of elements to compare exactly.
TEST(SortScores, SortsDescendingAndComparesExactly)
{
    double v[] = {9.3, 0, 9.5, 9.4, 9.2, 0, 9.5, 0};
    // 7 is the last index, so all eight entries are sorted, and the three zeros end up at the
    // back.
    SortScoresDescending(v, 7);
    const double want[] = {9.5, 9.5, 9.4, 9.3, 9.2, 0, 0, 0};
    EXPECT_TRUE(SameScores(v, want, 8));
    double part[] = {1, 3, 2};
    // A last index of 1 sorts only {1, 3} into {3, 1}. The 2 at position 2 stays untouched.
    SortScoresDescending(part, 1); // only positions 0..1
    EXPECT_EQ(part[0], 3);
    EXPECT_EQ(part[2], 2);
    const double a[] = {1, 2}, b[] = {1, 3};
    // Only a[0] and b[0] are compared, so the differing second elements do not matter.
    EXPECT_TRUE(SameScores(a, b, 1));
    EXPECT_FALSE(SameScores(a, b, 2));
    EXPECT_TRUE(SameScores(a, b, 0));
    // A count of zero or below compares nothing and reports the lists as equal.
    EXPECT_TRUE(SameScores(a, b, -1));
}

namespace {

// Rec builds a record with a final, an all-around score and leading tie-break values. TB entries
// beyond those given keep the value the record starts with.
TTieBreakRec Rec(double final, double aa, std::vector<double> tb = {})
{
    TTieBreakRec r;
    r.Final = final;
    r.AA = aa;
    for (std::size_t i = 0; i < tb.size(); ++i)
        r.TB[i] = tb[i];
    return r;
}

} // namespace

// A comparer returns -1 when a ranks first (larger key), 1 when b does, and 0 when every key it
// reads is equal. Swapping the arguments must negate the result. The cases show which keys each
// comparer ignores. CompareFinalThenAA ignores TB, since the third case returns 0 despite TB 1
// against 2. CompareFinalThenTieBreak ignores AA, since AA of 30 against 38 still gives 0.
// CompareAAThenTieBreak ignores Final, since 9.9 against 0 is passed over and TB[1] 28 against
// 28.1 puts b first.
TEST(CompareFunctions, LargerKeysFirst)
{
    struct Case {
        int (*cmp)(const TTieBreakRec&, const TTieBreakRec&);
        TTieBreakRec a, b;
        int want;
    };
    const Case cases[] = {
        {CompareFinalThenAA, Rec(9.5, 30), Rec(9.4, 38), -1},
        {CompareFinalThenAA, Rec(9.2, 35.9), Rec(9.2, 36.1), 1},
        {CompareFinalThenAA, Rec(9.2, 36.1, {1}), Rec(9.2, 36.1, {2}), 0},
        {CompareFinalThenTieBreak, Rec(9.2, 30, {8.8, 5.0}), Rec(9.2, 38, {8.8, 4.9}), -1},
        {CompareFinalThenTieBreak, Rec(9.2, 30, {8.8}), Rec(9.2, 38, {8.8}), 0},
        {CompareAAThenTieBreak, Rec(9.9, 37.4, {37.4, 28}), Rec(0, 37.4, {37.4, 28.1}), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cmp(c.a, c.b), c.want);
        EXPECT_EQ(c.cmp(c.b, c.a), -c.want);
    }
}

// MarkEventTies reads a list that is already sorted and sets each record's TieState and
// one-character Mark. In these cases a record alone on its score gets state 0 and a blank mark.
// The last record of a run of equal finals carries the negative of the state before it. Records
// still equal on every key are marked '*', while those parted by all-around or tie-break values
// get 'T'. In the first case the two identical records get 2 and 3, and the one parted by its
// first tie-break value 8.9 gets -3 and 'T'.
TEST(TieStates, MarksOfTheSortedList)
{
    struct Case {
        const char* what;
        std::vector<TTieBreakRec> recs;
        bool allAround;
        bool useTieBreak;
        std::vector<int> states;
        QString marks;
    };
    const std::vector<Case> cases = {
        {"event, tie-break on: two unbroken, one resolved",
            {Rec(9.5, 0, {9, 5}), Rec(9.5, 0, {9, 5}), Rec(9.5, 0, {8.9, 5}), Rec(9.4, 0, {9, 5})}, false, true,
            {2, 3, -3, 0}, "**T "},
        {"event, tie-break off: all-around parts them", {Rec(9.2, 36.1), Rec(9.2, 35.9)}, false, false, {1, -1}, "TT"},
        {"event, tie-break off: equal all-around", {Rec(9.2, 36.1), Rec(9.2, 36.1)}, false, false, {2, -2}, "**"},
        {"resolved then unbroken", {Rec(9.5, 0, {2}), Rec(9.5, 0, {1}), Rec(9.5, 0, {1})}, false, true, {1, 2, -2},
            "T**"},
        {"all-around compares all 18 values", {Rec(0, 37.4, {37.4, 37.4}), Rec(0, 37.4, {37.4, 37.4}), Rec(0, 37.3)},
            true, false, {2, -2, 0}, "** "},
        {"single record", {Rec(9.5, 0)}, false, true, {0}, " "},
    };
    for (const Case& c : cases) {
        std::vector<TTieBreakRec> recs = c.recs;
        // The copy is marked, not the case's own vector, because the loop's case table is const.
        MarkEventTies(recs, c.allAround, c.useTieBreak);
        QString marks;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs[i].TieState, c.states[i]) << c.what << " #" << i;
            marks += recs[i].Mark;
        }
        EXPECT_EQ(marks, c.marks) << c.what;
    }
}

namespace {

// Line holds one result line fed to the numbering: its score, whether the gymnast is a citizen,
// and its tie state.
struct Line {
    double score;
    bool citizen;
    int state;
};

// Number drives PlaceNumbering in the order it needs for each line. Next decides whether the line
// is shown and a false return ends the list. Place reads the line's number. Done records the score
// and citizenship so the next call can compare against them.
std::vector<int> Number(const std::vector<Line>& lines, const QString& host, bool fa = false, int limit = 0)
{
    PlaceNumbering n(fa, limit);
    std::vector<int> places;
    for (const Line& l : lines) {
        if (!n.Next(l.score, l.citizen, l.state, TieMark(l.state), host))
            break;
        places.push_back(n.Place());
        n.Done(l.score, l.citizen);
    }
    return places;
}

} // namespace

// host selects the numbering variant. With the marks list, "1" gives tied lines the first place
// and skips past them (1, 1, 1, 4). "3" numbers by position (1, 2, 3, 4). "4" lets the line parted
// by tie-break take its position (1, 1, 3, 4). An empty host, or any other text such as "2",
// numbers densely (1, 1, 1, 2).
TEST(PlaceNumbering, VariantsFaRuleAndLimit)
{
    const std::vector<Line> marks = {{9.5, true, 2}, {9.5, true, 3}, {9.5, true, -3}, {9.4, true, 0}};
    const std::vector<Line> resolvedThenUnbroken = {{9.5, true, 1}, {9.5, true, 2}, {9.5, true, -2}};
    // With the FA rule on, the non-citizen at 9.4 is numbered 2 but does not use up a place, so
    // the citizen at 9.3 is also 2. With the rule off the numbers run 1, 2, 3, 4.
    const std::vector<Line> fa = {{9.5, true, 0}, {9.4, false, 0}, {9.3, true, 0}, {9.2, true, 0}};
    const std::vector<Line> faTwo = {{9.5, true, 0}, {9.4, false, 0}, {9.3, false, 0}, {9.2, true, 0}};
    const std::vector<Line> faTie = {{9.5, true, 1}, {9.5, false, -1}, {9.4, true, 0}};
    const std::vector<Line> faTieForeignFirst = {{9.5, false, 1}, {9.5, true, -1}, {9.4, true, 0}};
    // With limit 3 and variant 1 the lines are numbered 1, 2, 3, 3. The 9.2 line would be place 5,
    // which exceeds the limit, so Next returns false there.
    const std::vector<Line> limit = {{9.5, true, 0}, {9.4, true, 0}, {9.3, true, 1}, {9.3, true, -1}, {9.2, true, 0}};
    // With variant 3 and limit 2, all three lines at 9.5 are still shown and numbered 1, 2, 3. A
    // line with the same score as the line before is not cut by the limit.
    const std::vector<Line> threeEqual = {{9.5, true, 2}, {9.5, true, 2}, {9.5, true, -2}};
    // A zero score takes a place like any other score, so 9.3 is numbered 3.
    const std::vector<Line> hiddenZero = {{9.5, true, 0}, {0, true, 0}, {9.3, true, 0}};
    struct Case {
        const char* what;
        const std::vector<Line>* lines;
        QString host;
        bool fa;
        int limit;
        std::vector<int> places;
    };
    const Case cases[] = {
        {"1", &marks, "1", false, 0, {1, 1, 1, 4}},
        {"3", &marks, "3", false, 0, {1, 2, 3, 4}},
        {"4", &marks, "4", false, 0, {1, 1, 3, 4}},
        {"dense", &marks, "", false, 0, {1, 1, 1, 2}},
        {"dense other text", &marks, "2", false, 0, {1, 1, 1, 2}},
        {"4 resolved then unbroken", &resolvedThenUnbroken, "4", false, 0, {1, 2, 2}},
        {"FA on", &fa, "1", true, 0, {1, 2, 2, 3}},
        {"FA on, two foreign", &faTwo, "1", true, 0, {1, 2, 2, 2}},
        {"FA off", &fa, "1", false, 0, {1, 2, 3, 4}},
        {"FA dense tie holding a citizen", &faTie, "", true, 0, {1, 1, 2}},
        {"FA dense tie, foreign first", &faTieForeignFirst, "", true, 0, {1, 1, 2}},
        {"limit 3 variant 1", &limit, "1", false, 3, {1, 2, 3, 3}},
        {"limit 2 variant 3, equal scores", &threeEqual, "3", false, 2, {1, 2, 3}},
        {"a zero score still counts", &hiddenZero, "1", false, 0, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number(*c.lines, c.host, c.fa, c.limit), c.places) << c.what;
}

TEST(PlaceNumbering, DenseLimitThreeEndsAtTheFifthScore)
{
    // Dense numbering with limit 3: 9.5, 9.4, 9.3, 9.3 are places 1, 2, 3, 3;
    // 9.2 would be 4 and ends the screen: four lines.
    const std::vector<Line> lines = {{9.5, true, 0}, {9.4, true, 0}, {9.3, true, 1}, {9.3, true, -1}, {9.2, true, 0}};
    EXPECT_EQ(Number(lines, "", false, 3), (std::vector<int> {1, 2, 3, 3}));
}

// Three team totals of 110.5 carry states 2, 2 and -2. For teams the limit is checked on every
// line, even inside equal totals. Variant "3" with limit 2 shows only 1 and 2, because the third
// team would be place 3. The shared-place variants stay at place 1 and show all three teams. A
// limit of 0 shows all three.
TEST(TeamPlaceNumbering, LimitTestedOnEveryLine)
{
    struct Case {
        QString host;
        int limit;
        std::vector<int> places;
    };
    const Case cases[] = {
        {"1", 2, {1, 1, 1}},
        {"3", 2, {1, 2}},
        {"4", 2, {1, 1, 1}},
        {"", 2, {1, 1, 1}},
        {"3", 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        TeamPlaceNumbering n(c.limit);
        std::vector<int> places;
        const int states[] = {2, 2, -2};
        for (int s : states) {
            if (!n.Next(110.5, s, TieMark(s), c.host))
                break;
            places.push_back(n.Place());
        }
        EXPECT_EQ(places, c.places) << c.host.toStdString() << " limit " << c.limit;
    }
}

// Field numbers start at 1. A number out of range, 0, a negative number, a field that never
// closes, or text without brackets each give an empty string. Inside a value a doubled bracket
// reads as one bracket, a lone "]" ends the value and a lone "[" is kept in it.
TEST(GetItemField, ReadsBracketedFields)
{
    struct Case {
        QString item;
        int n;
        QString want;
    };
    const Case cases[] = {
        {"[a][b][c]", 2, "b"},
        {"[a][b][c]", 1, "a"},
        {"[a][b][c]", 3, "c"},
        {"[a][b][c]", 4, ""},
        {"[a][b][c]", 0, ""},
        {"[a][b][c]", -1, ""},
        {"[a][b", 2, ""},
        {"[]", 1, ""},
        {"no brackets", 1, ""},
        {"[1][A]]B][Events]", 2, "A]B"}, // a doubled bracket stands for one
        {"[1][A]]B][Events]", 3, "Events"},
        {"[1][A[[B][Events]", 2, "A[B"},
        {"[1][A[[B][Events]", 3, "Events"},
        {"[][[[]", 2, "["},
        {"[]]]", 1, "]"},
        {"[a]]", 1, ""}, // "]]" stands for a bracket: the field never closes
        // Written by hand, not by the program: a lone bracket inside a value.
        {"[1][A]B][Events]", 2, "A"}, // "]" ends the value
        {"[1][A]B][Events]", 3, "Events"},
        {"[1][A[B][Events]", 2, "A[B"}, // "[" is part of it
        {"[1][A[B][Events]", 3, "Events"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetItemField(c.item, c.n), c.want) << c.item.toStdString() << " " << c.n;
}

// ItemField doubles each bracket in a value and wraps the value in brackets. Every one of the 17
// values therefore reads back unchanged in all 289 pairings, and a fourth field is always empty.
// For example, "A]B[C" becomes "[A]]B[[C]".
TEST(GetItemField, AnyTextReadsBackAsItWasWritten)
{
    const QStringList values {"", "[", "]", "[]", "][", "[[", "]]", "a]", "[a", "Beam [Level 4]", "O'K]'", "x]]]y",
        "[[[", "]]]", "\\]", "a b", "'4','5'"};
    for (const QString& a : values) {
        for (const QString& b : values) {
            // The trailing "end" field proves that a value full of brackets never swallows the
            // field after it.
            const QString item = ItemField(a) + ItemField(b) + ItemField("end");
            EXPECT_EQ(GetItemField(item, 1), a) << item.toStdString();
            EXPECT_EQ(GetItemField(item, 2), b) << item.toStdString();
            EXPECT_EQ(GetItemField(item, 3), "end") << item.toStdString();
            EXPECT_EQ(GetItemField(item, 4), "") << item.toStdString();
        }
    }
    // A value without brackets is written as it is.
    EXPECT_EQ(ItemField("'4','5'"), "['4','5']");
    EXPECT_EQ(ItemField(""), "[]");
    EXPECT_EQ(ItemField("A]B[C"), "[A]]B[[C]");
}

// The fields read here, counted from 1, are board 1, label 4, event 5, event group 6, levels 7,
// meet ids 15 to 18, weights 19 to 22, two-score event 24, and tie-break, international style and
// exhibition 25 to 27.
TEST(QueueItems, EventItemFieldsAndStrictIntegers)
{
    const QString item = "[2][][Events][AA][-1][3]['4','5'][][][][][0][0][0][7][-1][-1][-1][1.00][0.00][0.00][0.00][0]"
                         "[4][1][0][1]";
    const EventItem e = ParseEventItem(item);
    EXPECT_EQ(e.Board, 2);
    EXPECT_EQ(e.Event, -1);
    EXPECT_EQ(e.EventGroup, "3");
    EXPECT_EQ(e.Levels, "'4','5'");
    EXPECT_EQ(e.MeetIDs[0], "7");
    EXPECT_EQ(e.MeetIDs[1], "-1");
    EXPECT_EQ(e.Weights[0], "1.00");
    EXPECT_EQ(e.TwoScoreEvent, 4);
    EXPECT_TRUE(e.TieBreak);
    EXPECT_FALSE(e.InternationalStyle);
    EXPECT_TRUE(e.IncludeExhibition);
    // A non-numeric board reads as 1; a non-numeric event number is an error.
    QString shifted = item;
    // Only the board field changes: "[2]" becomes "[x]".
    shifted.replace(0, 3, "[x]");
    EXPECT_EQ(ParseEventItem(shifted).Board, 1);
    EXPECT_THROW(ParseEventItem("[1][A[B][Events][AA][-1][3]"), AppError);
    // Strict integers: an optional minus and digits, nothing else.
    for (const char* bad : {" 1", "+0", "5 ", "", "1.0", "0x1", "9999999999", "--1", "1 2"})
        EXPECT_THROW(StrictItemInt(bad), AppError) << bad;
    EXPECT_EQ(StrictItemInt("-1"), -1);
    // Leading zeros are accepted, and so is the int maximum.
    EXPECT_EQ(StrictItemInt("007"), 7);
    EXPECT_EQ(StrictItemInt("2147483647"), 2147483647);

    // In this team item the team ids sit in field 15, the meet id in field 19 and the event count
    // in field 21.
    const QString team = "[4][T][Team][3]['4'][][][][3][1][][0][0][1]['A','B'][0][0][1][7][0][4][1][0]";
    const TeamItem t = ParseTeamItem(team);
    EXPECT_EQ(t.Board, 4);
    EXPECT_EQ(t.EventGroup, 3);
    EXPECT_EQ(t.CountedScores, 3);
    EXPECT_EQ(t.TeamColumn, 1);
    EXPECT_TRUE(t.NCAA);
    EXPECT_TRUE(t.NCAAGrid);
    EXPECT_EQ(t.TeamIDs, "'A','B'");
    EXPECT_EQ(t.MeetID, 7);
    EXPECT_EQ(t.NumEvents, 4);
    EXPECT_TRUE(t.TieBreak);
}

namespace {

// FakeAgeDates returns the preset date for any arguments and counts its calls. An empty optional
// stands for a missing age record.
class FakeAgeDates : public AgeDateLookup {
public:
    std::optional<QDate> date;
    int calls = 0;
    std::optional<QDate> AgeDate(int, const QString&, int) override
    {
        ++calls;
        return date;
    }
};

// RecordingReporter keeps each error as "caption|text" so a test can check both parts and how many
// errors were shown.
class RecordingReporter : public MessageReporter {
public:
    QStringList shown;
    void ShowError(const QString& caption, const QString& text) override { shown << caption + "|" + text; }
};

} // namespace

// latest is the age date moved back low years. earliest is one day after the age date moved back
// high + 1 years, except that 99 moves back only 99 years. For example, 1 June 2014 with ages 8 to
// 9 gives 1 June 2006 and 2 June 2004 (2004-06-01 plus a day). QDate::addYears turns 29 February
// into 28 February in a common year, which explains the 1 March results.
TEST(AgeRange, CalendarYearArithmetic)
{
    struct Case {
        QDate ageDate;
        int low, high;
        QDate latest, earliest;
    };
    const Case cases[] = {
        {QDate(2014, 6, 1), 8, 9, QDate(2006, 6, 1), QDate(2004, 6, 2)},
        {QDate(2016, 2, 29), 8, 9, QDate(2008, 2, 29), QDate(2006, 3, 1)}, // 29 Feb in a common year: 28 Feb + 1
        {QDate(2016, 2, 29), 9, 10, QDate(2007, 2, 28), QDate(2005, 3, 1)},
        {QDate(2014, 6, 1), 18, 99, QDate(1996, 6, 1), QDate(1915, 6, 2)}, // 99: back 99 years, not 100
    };
    for (const Case& c : cases) {
        FakeAgeDates dates;
        dates.date = c.ageDate;
        RecordingReporter reporter;
        QDate earliest, latest;
        // Passing false means the given dates are not used, so the lookup supplies the age date.
        // The null dates only fill the parameter slots.
        ASSERT_TRUE(AgeRange(dates, reporter, 3, "4", 7, false, QDate(), QDate(), c.low, c.high, earliest, latest));
        EXPECT_EQ(latest, c.latest) << c.ageDate.toString().toStdString();
        EXPECT_EQ(earliest, c.earliest) << c.ageDate.toString().toStdString();
        EXPECT_TRUE(reporter.shown.isEmpty());
    }
}

// With the use-dates flag set, the first given date becomes latest and the second becomes
// earliest, and the age record is never looked up. When the lookup finds no record, the function
// returns false, shows exactly one error, and leaves both output dates as they were.
TEST(AgeRange, UseDatesAndMissingRecord)
{
    FakeAgeDates dates;
    RecordingReporter reporter;
    QDate earliest(2000, 1, 1), latest(2000, 1, 2);
    EXPECT_TRUE(
        AgeRange(dates, reporter, 3, "4", 7, true, QDate(2010, 5, 5), QDate(2008, 5, 6), 8, 9, earliest, latest));
    EXPECT_EQ(earliest, QDate(2008, 5, 6));
    EXPECT_EQ(latest, QDate(2010, 5, 5));
    EXPECT_EQ(dates.calls, 0);

    earliest = QDate(2000, 1, 1);
    latest = QDate(2000, 1, 2);
    EXPECT_FALSE(AgeRange(dates, reporter, 3, "4", 7, false, QDate(), QDate(), 8, 9, earliest, latest));
    ASSERT_EQ(reporter.shown.size(), 1);
    EXPECT_EQ(reporter.shown[0],
        "Record Not Found|Unable to find an Age Determination record for this event group and level");
    EXPECT_EQ(earliest, QDate(2000, 1, 1));
    EXPECT_EQ(latest, QDate(2000, 1, 2));
}

// ParseQuotedList splits an SQL-style quoted list into plain values. A doubled quote becomes one
// quote. A comma inside quotes stays in the value. An unterminated value runs to the end of the
// text. Unquoted text is taken as a single value. Blanks between elements are skipped, but blanks
// inside quotes are kept. The injection-like text ends up as one ordinary value.
TEST(SqlFilters, ListsBecomeOnePlaceholderPerValue)
{
    struct Case {
        QString text;
        QStringList values;
    };
    const Case cases[] = {
        {"'4','5'", {"4", "5"}},
        {"'O''Brien'", {"O'Brien"}},
        {"'a,b','c'", {"a,b", "c"}},
        {"'x'') or 1=1 --'", {"x') or 1=1 --"}},
        {"'unterminated", {"unterminated"}},
        {"plain", {"plain"}},
        // Blanks between the elements, as an SQL in-list allows.
        {"'4', '5'", {"4", "5"}},
        {" '4' ,\t'5' ", {"4", "5"}},
        {"'a b', ' c'", {"a b", " c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseQuotedList(c.text), c.values) << c.text.toStdString();
    // A non-numeric entry becomes a null QVariant that keeps its position, so the list still holds
    // three values.
    const QVariantList gyms = ParseIntList("12,x,30");
    ASSERT_EQ(gyms.size(), 3);
    EXPECT_EQ(gyms[0], QVariant(12));
    EXPECT_TRUE(gyms[1].isNull());
    EXPECT_EQ(gyms[2], QVariant(30));
}

// The i-th latest date is paired with the i-th earliest date. Each pair gives one "between ? and
// ?" line, which binds earliest and then latest, and the pairs are joined with "or" inside "and (
// ... )". An empty latest list adds no lines at all.
TEST(SqlFilters, BirthdayLines)
{
    SqlText two;
    AddBirthdayLines(two, "Birthday", "2010-06-02,2008-06-02", "2009-06-03,2007-06-03");
    EXPECT_EQ(two.lines, QStringList({"and (", "(Birthday between ? and ?)", "or", "(Birthday between ? and ?)", ")"}));
    EXPECT_EQ(two.binds, QVariantList({QDate(2009, 6, 3), QDate(2010, 6, 2), QDate(2007, 6, 3), QDate(2008, 6, 2)}));

    SqlText one;
    AddBirthdayLines(one, "Birthday", "2010-06-02", "2009-06-03");
    EXPECT_EQ(one.lines, QStringList({"and (", "(Birthday between ? and ?)", ")"}));

    SqlText none;
    AddBirthdayLines(none, "Birthday", "", "2009-06-03");
    EXPECT_TRUE(none.lines.isEmpty());

    SqlText hostile;
    // The unparseable latest date never appears in the lines. It becomes a null bound value in the
    // place where the date belongs.
    AddBirthdayLines(hostile, "Birthday", "2010-06-02') or ('1'='1", "2009-06-03");
    EXPECT_EQ(hostile.lines, QStringList({"and (", "(Birthday between ? and ?)", ")"}));
    EXPECT_TRUE(hostile.binds[1].isNull());
}

// The format numbers give first then last name (0), "last, first" (1), first initial and last name
// (2), and last name only (3).
TEST(ResultLines, NameFormatsAndScores)
{
    EXPECT_EQ(FormatName(0, "Ann", "Lee"), "Ann Lee");
    EXPECT_EQ(FormatName(1, "Ann", "Lee"), "Lee, Ann");
    EXPECT_EQ(FormatName(2, "Ann", "Lee"), "A Lee");
    EXPECT_EQ(FormatName(3, "Ann", "Lee"), "Lee");
    EXPECT_EQ(LineScore(9.5), "  9.500");
    EXPECT_EQ(LineScore(110.5), "110.500");
    EXPECT_EQ(LineScore(1234.5), "1234.50"); // cut to 7
}

// The composed text must equal the item parsed in the test above. Parsing it and composing again
// must give the same text back.
TEST(QueueItems, ComposedItemsReadBack)
{
    EventItem e;
    e.Board = 2;
    e.Label = "AA";
    e.Event = -1;
    e.EventGroup = "3";
    e.Levels = QuotedItemList({"4", "5"});
    e.MeetIDs = {"7", "-1", "-1", "-1"};
    // WeightFactor writes a whole number of hundredths as a factor with two decimals, so 100
    // becomes "1.00".
    e.Weights = {WeightFactor(100), "0.00", "0.00", "0.00"};
    e.TwoScoreEvent = 4;
    e.TieBreak = true;
    e.IncludeExhibition = true;
    const QString text = ComposeEventItem(e);
    EXPECT_EQ(text,
        "[2][][Events][AA][-1][3]['4','5'][][][][][0][0][0][7][-1][-1][-1][1.00][0.00][0.00][0.00][0][4]"
        "[1][0][1]");
    const EventItem back = ParseEventItem(text);
    EXPECT_EQ(ComposeEventItem(back), text);
    EXPECT_EQ(back.Label, "AA");

    TeamItem t;
    t.Board = ItemBoard(true, true, true, 1);
    t.Title = "Teams";
    t.EventGroup = 3;
    t.TeamColumn = -1;
    t.TeamIDs = "'A'"; // ignored without a team column
    t.NCAA = t.NCAAGrid = true;
    t.MeetID = 7;
    t.NumEvents = 4;
    const QString team = ComposeTeamItem(t);
    // With team column -1 the team ids are written as an empty field 15. Unset fields are written
    // as empty or 0.
    EXPECT_EQ(team, "[4][Teams][Team][3][][][][][0][-1][][0][0][1][][0][0][1][7][0][4][0][0]");
    EXPECT_EQ(GetItemField(team, 15), "");
    EXPECT_EQ(ParseTeamItem(team).MeetID, 7);

    EXPECT_EQ(ItemBoard(false, true, true, 2), 2);
    EXPECT_EQ(ItemBoard(true, true, false, 3), 3);
    EXPECT_EQ(WeightFactor(33), "0.33");
    EXPECT_EQ(WeightFactor(1), "0.01");
    // QuotedItemList doubles each quote, so its output parses back through ParseQuotedList into
    // the same values, commas included.
    EXPECT_EQ(QuotedItemList({"O'B", "5"}), "'O''B','5'");
    EXPECT_EQ(ParseQuotedList(QuotedItemList({"O'B", "a,b"})), QStringList({"O'B", "a,b"}));
    EXPECT_EQ(PlainItemList({"12", "17", "30"}), "12,17,30");
    EXPECT_EQ(DateItemList({QDate(2010, 6, 2), QDate(2008, 6, 2)}), "2010-06-02,2008-06-02");
}
