/*
 * Checks, table by table, the decoding helpers behind the two now-up feeds. Comma-text splitting,
 * strict integer parsing and the name formats are tested first, then the decoders for text lines
 * and XML documents that rest on them. Each decoder row pairs an input with the NowUpDecision kind
 * it must give. Send rows must also give the exact NowUpCommand, while Ignore and Drop rows need
 * only a non-empty reason. The XML tests also fix that every accepted encoding ends as
 * Windows-1252 bytes, and that any document type declaration makes a document dropped instead of
 * expanded.
 */
#include "display/now_up_messages.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Renders a list as bracketed items, such as [a][][b] for a, an empty item and b, so empty items
// and trailing blanks stay visible in a failure message.
std::string Show(const QList<QByteArray>& items)
{
    std::string out;
    for (const QByteArray& i : items) {
        out += '[';
        // toStdString copies every byte as it is, so high bytes and blanks appear raw between the
        // brackets.
        out += i.toStdString();
        out += ']';
    }
    return out;
}

} // namespace

// The rows pin down the splitting rules. Leading blanks and control characters are skipped. An
// unquoted item ends at a comma, a blank or a control character. A quoted item keeps its blanks
// and commas, and a doubled quote inside it stands for one quote. A comma adds a trailing empty
// item only when it is the line's very last character.
TEST(SplitCommaText, FollowsTheCommaTextRules)
{
    struct Case {
        QByteArray line;
        QList<QByteArray> items;
    };
    // Worked case: "a,b,\r\n" gives only a and b. The CR LF after the last comma means that comma
    // is not the last character, and the CR LF itself counts only as blanks. A zero byte ends the
    // line wherever it stands, so "\0a" gives no items at all.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a", {"a"}},
        {"a,b,c", {"a", "b", "c"}},
        {"  \t a,b", {"a", "b"}}, // leading blanks and controls skipped
        {"a,,b", {"a", "", "b"}}, // two commas: an empty item
        {",a", {"", "a"}}, // leading comma: an empty first item
        {"a,", {"a", ""}}, // trailing comma: one empty item
        {"a, ", {"a"}}, // comma followed by a blank is not last
        {"a , b", {"a", "b"}}, // blanks around the comma skipped
        {"a b,c", {"a", "b", "c"}}, // an unquoted blank ends the item
        {"a\tb", {"a", "b"}}, // so does any control character
        {"\"a b\",c", {"a b", "c"}}, // quoted items keep their blanks
        {"\"a,b\"", {"a,b"}}, // and their commas
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}}, // doubled quotes
        {"\"\"", {""}}, // an empty quoted item
        {"\"open ended, still", {"open ended, still"}}, // no closing quote
        {"\"ab\"cd,e", {"ab", "cd", "e"}}, // text after a closing quote: next item
        {"x,\"\",y", {"x", "", "y"}},
        {"a,b\r\n", {"a", "b"}}, // CR LF only adds blanks
        {"a,b,\r\n", {"a", "b"}}, // the comma is not the last character
        {"x\xE9y,z", {"x\xE9y", "z"}}, // high bytes are ordinary characters
        {QByteArray("a,b\0,c", 6), {"a", "b"}}, // a zero byte ends the line
        {QByteArray("\0a", 2), {}},
    };
    // The failure message prints the input line and the actual split, running the splitter a
    // second time only to build that text.
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommaText(c.line), c.items)
            << "line [" << c.line.toStdString() << "] gave " << Show(SplitCommaText(c.line));
}

// Only an optional sign followed by decimal digits across the whole string is accepted.
// Surrounding blanks, hex forms, fractions and values outside the 32-bit signed range give nullopt
// and never wrap.
TEST(ParseStrictInt, AcceptsOnlyDecimalIntegers)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // The lower bound is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int before it is negated. The string "2147483648", one past the upper bound, must fail.
    const Case cases[] = {
        {"3", 3},
        {"+3", 3},
        {"-3", -3},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 3", std::nullopt},
        {"3 ", std::nullopt},
        {"3a", std::nullopt},
        {"$1F", std::nullopt},
        {"0x1F", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseStrictInt(c.text), c.value) << c.text;
}

// Format 0 gives first then last, 1 gives last-comma-first, 2 gives the first initial then last,
// and 3 gives last only. Any other value, negatives included, gives an empty name.
TEST(FormatNowUpName, FollowsNameFormat)
{
    struct Case {
        std::int32_t format;
        QByteArray first, last, name;
    };
    // Under format 2 an empty first name has no initial, but the separating blank stays, so the
    // row gives " Berg".
    const Case cases[] = {
        {0, "Ann", "Berg", "Ann Berg"},
        {1, "Ann", "Berg", "Berg, Ann"},
        {2, "Ann", "Berg", "A Berg"},
        {2, "", "Berg", " Berg"},
        {3, "Ann", "Berg", "Berg"},
        {4, "Ann", "Berg", ""},
        {-1, "Ann", "Berg", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNowUpName(c.format, c.first, c.last), c.name) << c.format;
}

// ---- Feed 2: text lines ----------------------------------------------------

TEST(DecodeNowUpText, TableOfLines)
{
    using K = NowUpDecision::Kind;
    // Only Send rows compare command. The other rows leave it default and check only that a reason
    // was given.
    struct Case {
        QByteArray line;
        K kind;
        NowUpCommand command;
    };
    // Items are the tag, an unread second item, the event, the number and the name. The tag must
    // start the line exactly, in upper case, and be followed by a comma. The event must parse
    // strictly and be positive, or the line is ignored. This check comes before the item count, so
    // "QUORVANE,x,0" is ignored, not dropped. A -LAST line needs three items and sends blanks.
    // Worked case: the unquoted "Ann Smith" splits at the blank, so the name item is Ann and Smith
    // becomes an extra item, which is not read.
    const Case cases[] = {
        {"QUORVANE,x,3,123,Smith", K::Send, {3, "123", "Smith", ""}},
        {"QUORVANE,x,3,123,Ann Smith", K::Send, {3, "123", "Ann", ""}}, // unquoted: first word only
        {"QUORVANE,x,3,123,\"Ann Smith\"", K::Send, {3, "123", "Ann Smith", ""}},
        {"QUORVANE,x,3,123,\" Ann Smith \"", K::Send, {3, "123", "Ann Smith", ""}}, // name trimmed
        {"QUORVANE,x,3,123,Smith,more,items", K::Send, {3, "123", "Smith", ""}},
        {"QUORVANE,x,3,123,Smith\r\n", K::Send, {3, "123", "Smith", ""}},
        {"QUORVANE,x,3, 0123 ,Smith", K::Send, {3, "0123", "Smith", ""}}, // blanks skipped by splitting
        {"QUORVANE,x,3,\" 12\",Smith", K::Send, {3, " 12", "Smith", ""}}, // number used unchanged
        {"QUORVANE,x,3,123,", K::Send, {3, "123", "", ""}}, // trailing comma: empty name
        {"QUORVANE,,3,,", K::Send, {3, "", "", ""}},
        {"QUORVANE,x,6,9,Z\xF6"
         "e",
            K::Send,
            {6, "9",
                "Z\xF6"
                "e",
                ""}},
        {"QUORVANE,x,9,1,A", K::Send, {9, "1", "A", ""}}, // no slot: the now-up operation ignores it
        {"QUORVANE-LAST,x,3", K::Send, {3, "", "", ""}},
        {"QUORVANE-LAST,x,3,123,Smith", K::Send, {3, "", "", ""}},
        {"QUORVANE,x,0,123,Smith", K::Ignore, {}},
        {"QUORVANE,x,-2,123,Smith", K::Ignore, {}},
        {"QUORVANE,x,three,123,Smith", K::Ignore, {}},
        {"QUORVANE,x,,123,Smith", K::Ignore, {}},
        {"QUORVANE,x,0", K::Ignore, {}}, // no positive event: nothing to miss
        {"QUORVANE-LAST,x,0", K::Ignore, {}},
        {" QUORVANE,x,3,123,Smith", K::Ignore, {}}, // a blank before the tag
        {"quorvane,x,3,123,Smith", K::Ignore, {}},
        {"QUORVANE x,3,123,Smith", K::Ignore, {}},
        {"QUORVANE-LAST x,3", K::Ignore, {}},
        {"", K::Ignore, {}},
        {"QUORVANE,x,3,123", K::Drop, {}}, // four items
        {"QUORVANE,x,3", K::Drop, {}},
        {"QUORVANE,x", K::Drop, {}}, // fewer than three items
        {"QUORVANE,", K::Drop, {}},
        {"QUORVANE-LAST,x", K::Drop, {}},
        {"QUORVANE-LAST,", K::Drop, {}},
    };
    for (const Case& c : cases) {
        const NowUpDecision d = DecodeNowUpText(c.line);
        // A mismatch prints the decision's reason beside the line, which helps tell an Ignore from
        // a Drop.
        EXPECT_EQ(d.kind, c.kind) << c.line.toStdString() << " : " << d.reason.toStdString();
        if (c.kind == K::Send)
            EXPECT_EQ(d.command, c.command) << c.line.toStdString();
        else
            EXPECT_FALSE(d.reason.isEmpty()) << c.line.toStdString();
    }
}

// ---- Feed 1: XML documents -------------------------------------------------

TEST(DecodeNowUpXml, TableOfDocuments)
{
    using K = NowUpDecision::Kind;
    struct Case {
        // nameFormat is handed to the name formatting for NowUp roots; NewScore rows are not
        // affected by it.
        std::int32_t nameFormat;
        QByteArray xml;
        K kind;
        NowUpCommand command;
    };
    // One full document is reused under formats 0 to 3 and the unknown 7, so only the name differs
    // between those rows.
    const QByteArray full = R"(<NowUp Ev_Num="2" FName="Ann" LName="Berg" Num="123"><Gym>Tigers</Gym></NowUp>)";
    // A NowUp root needs Ev_Num and Num, plus FName and LName as far as the format reads them. The
    // team is the text of the first direct Gym child and is empty when there is none. A NewScore
    // root needs only Ev_Num and sends blanks. Unlike the text feed, Ev_Num 9 and -1 are sent. Any
    // other root, or a lower-case or prefixed name, is ignored. A failed read, markup inside Gym
    // or a document that is not well-formed is dropped. Worked case: empty FName and LName under
    // format 0 give " ", because the blank between them stays and the name is not trimmed.
    const Case cases[] = {
        {0, full, K::Send, {2, "123", "Ann Berg", "Tigers"}}, {1, full, K::Send, {2, "123", "Berg, Ann", "Tigers"}},
        {2, full, K::Send, {2, "123", "A Berg", "Tigers"}}, {3, full, K::Send, {2, "123", "Berg", "Tigers"}},
        {7, full, K::Send, {2, "123", "", "Tigers"}},
        {0, R"(<?xml version="1.0"?><!-- up next --><NowUp Ev_Num="2" FName="Ann" LName="Berg" Num="123"/>)", K::Send,
            {2, "123", "Ann Berg", ""}}, // no Gym: empty team
        {0, R"(<NowUp Num="7" LName="Berg" Ev_Num="+4" FName="Ann"><Gym/></NowUp>)", K::Send, {4, "7", "Ann Berg", ""}},
        {0, R"(<NowUp Ev_Num="1" FName="" LName="" Num=""><Gym> </Gym></NowUp>)", K::Send, {1, "", " ", " "}},
        {0, R"(<NowUp Ev_Num="1" FName="A&amp;B" LName="O&apos;Neil" Num="&#49;2"><Gym>R&amp;D</Gym></NowUp>)", K::Send,
            {1, "12", "A&B O'Neil", "R&D"}},
        {0, R"(<NowUp Ev_Num="1" FName="A" LName="B" Num="1"><Gym>first</Gym><Gym>second</Gym></NowUp>)", K::Send,
            {1, "1", "A B", "first"}},
        {0, R"(<NowUp Ev_Num="1" FName="A" LName="B" Num="1"><Team><Gym>deep</Gym></Team></NowUp>)", K::Send,
            {1, "1", "A B", ""}}, // only a direct child counts
        {0, R"(<NowUp Ev_Num="1" FName="A" LName="B" Num="1"><Gym><![CDATA[<Stars>]]></Gym></NowUp>)", K::Send,
            {1, "1", "A B", "<Stars>"}},
        {0, R"(<NowUp Ev_Num="9" FName="A" LName="B" Num="1"/>)", K::Send, {9, "1", "A B", ""}},
        {0, R"(<NowUp Ev_Num="-1" FName="A" LName="B" Num="1"/>)", K::Send, {-1, "1", "A B", ""}},
        {3, R"(<NowUp Ev_Num="5" LName="Berg" Num="1"/>)", K::Send, {5, "1", "Berg", ""}}, // format 3: no FName needed
        {5, R"(<NowUp Ev_Num="5" Num="1"/>)", K::Send, {5, "1", "", ""}}, // unknown format reads neither
        {0, R"(<NewScore Ev_Num="2"/>)", K::Send, {2, "", "", ""}},
        {0, R"(<NewScore Ev_Num="2" FName="ignored"><Gym>x</Gym></NewScore>)", K::Send, {2, "", "", ""}},
        // Ignored: not a now-up root.
        {0, R"(<Scores><NowUp Ev_Num="2" FName="A" LName="B" Num="1"/></Scores>)", K::Ignore, {}},
        {0, R"(<nowup Ev_Num="2" FName="A" LName="B" Num="1"/>)", K::Ignore, {}},
        {0, R"(<x:NowUp xmlns:x="urn:x" Ev_Num="2" FName="A" LName="B" Num="1"/>)", K::Ignore, {}},
        // Dropped: a read fails.
        {0, R"(<NowUp Ev_Num="2" FName="Ann" LName="Berg"><Gym>Tigers</Gym></NowUp>)", K::Drop, {}}, // no Num
        {0, R"(<NowUp FName="Ann" LName="Berg" Num="1"/>)", K::Drop, {}}, // no Ev_Num
        {0, R"(<NowUp Ev_Num="two" FName="Ann" LName="Berg" Num="1"/>)", K::Drop, {}},
        {0, R"(<NowUp Ev_Num="" FName="Ann" LName="Berg" Num="1"/>)", K::Drop, {}},
        {0, R"(<NowUp Ev_Num=" 2" FName="Ann" LName="Berg" Num="1"/>)", K::Drop, {}},
        {0, R"(<NowUp Ev_Num="2" LName="Berg" Num="1"/>)", K::Drop, {}}, // no FName
        {2, R"(<NowUp Ev_Num="2" LName="Berg" Num="1"/>)", K::Drop, {}},
        {3, R"(<NowUp Ev_Num="2" FName="Ann" Num="1"/>)", K::Drop, {}}, // no LName
        {0, R"(<NowUp Ev_Num="2" fname="Ann" LName="Berg" Num="1"/>)", K::Drop, {}}, // names are case-sensitive
        {0, R"(<NewScore/>)", K::Drop, {}}, {0, R"(<NewScore Ev_Num="2.0"/>)", K::Drop, {}},
        {0, R"(<NowUp Ev_Num="1" FName="A" LName="B" Num="1"><Gym>a<b/>c</Gym></NowUp>)", K::Drop, {}},
        // Dropped: not well-formed.
        {0, "", K::Drop, {}}, {0, "QUORVANE,x,3,123,Smith", K::Drop, {}},
        {0, R"(<NowUp Ev_Num="2" FName="Ann" LName="Berg" Num="1">)", K::Drop, {}}, // truncated
        {0, R"(<NowUp Ev_Num="2" FName="Ann" LName="Berg" Num="1")", K::Drop, {}},
        {0, R"(<NowUp Ev_Num="2" Ev_Num="3" FName="Ann" LName="Berg" Num="1"/>)", K::Drop, {}}, // duplicate attribute
        {0, R"(<NewScore Ev_Num="2"/><NewScore Ev_Num="3"/>)", K::Drop, {}}, // two roots
        {0, R"(<NewScore Ev_Num="2"/>trailing)", K::Drop, {}},
        {0, R"(<NowUp Ev_Num="1" FName="&nbsp;" LName="B" Num="1"/>)", K::Drop, {}}, // undeclared entity
    };
    for (const Case& c : cases) {
        // The row's own name format is passed, so one table covers every format.
        const NowUpDecision d = DecodeNowUpXml(c.xml, c.nameFormat);
        EXPECT_EQ(d.kind, c.kind) << c.xml.toStdString() << " : " << d.reason.toStdString();
        if (c.kind == K::Send)
            EXPECT_EQ(d.command, c.command) << c.xml.toStdString();
        else
            EXPECT_FALSE(d.reason.isEmpty()) << c.xml.toStdString();
    }
}

// Seven encodings of one text must all end as the same Windows-1252 bytes, giving the display
// image one byte per character whatever the sender used. Bytes in a document without an encoding
// declaration that are not UTF-8 are read as Windows-1252.
TEST(DecodeNowUpXml, TextReachesTheImageAsWindows1252)
{
    struct Case {
        const char* label;
        QByteArray xml;
    };
    // Each document says "Zoë" / "Müller" / "€uro" in its own encoding.
    const QByteArray body1252
        = "<NowUp Ev_Num=\"1\" FName=\"Zo\xEB\" LName=\"M\xFCller\" Num=\"1\"><Gym>\x80uro</Gym></NowUp>";
    const QByteArray bodyUtf8 = "<NowUp Ev_Num=\"1\" FName=\"Zo\xC3\xAB\" LName=\"M\xC3\xBCller\" "
                                "Num=\"1\"><Gym>\xE2\x82\xACuro</Gym></NowUp>";
    const QString utf16Text = QString::fromUtf8(bodyUtf8);
    QByteArray utf16("\xFF\xFE");
    // size() counts 16-bit units, so the byte length is twice that. The FF FE in front is the
    // little-endian byte-order mark.
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    const Case cases[] = {
        {"UTF-8 without declaration", bodyUtf8},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + bodyUtf8},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + bodyUtf8},
        {"Windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body1252},
        {"Windows-1252 undeclared", body1252},
        {"Windows-1252 after a declaration without encoding", "<?xml version=\"1.0\"?>" + body1252},
        {"UTF-16 with byte-order mark", utf16},
    };
    for (const Case& c : cases) {
        // Format 1 gives "last, first", so one comparison checks both names at once.
        const NowUpDecision d = DecodeNowUpXml(c.xml, 1);
        ASSERT_EQ(d.kind, NowUpDecision::Send) << c.label << ": " << d.reason.toStdString();
        EXPECT_EQ(d.command.name, QByteArray("M\xFCller, Zo\xEB")) << c.label;
        EXPECT_EQ(d.command.team, QByteArray("\x80uro")) << c.label;
    }
    // Characters outside Windows-1252 become '?'.
    const NowUpDecision d = DecodeNowUpXml("<NowUp Ev_Num=\"1\" FName=\"\xE4\xB8\xAD\" LName=\"B\" Num=\"1\"/>", 0);
    ASSERT_EQ(d.kind, NowUpDecision::Send);
    EXPECT_EQ(d.command.name, QByteArray("? B"));
}

// Any DOCTYPE makes the decision Drop, with a reason that names the document type, before any
// entity is expanded or any external file or URL is read.
TEST(DecodeNowUpXml, EntityDeclarationsAreRefusedNotExpanded)
{
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    // Levels 2 to 9 each hold ten references to the level below. With lol1 also ten copies of
    // "lol", lol9 would expand to 10^9 copies, about 3 GB, so expansion must never start.
    for (int i = 2; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&lol" + QByteArray::number(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><NowUp Ev_Num=\"1\" FName=\"&lol9;\" LName=\"B\" Num=\"1\"><Gym>&lol9;</Gym></NowUp>";

    // The rows cover an external general entity, an external DTD subset, a parameter entity and,
    // last, a plain internal entity.
    const QByteArray external[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE NowUp [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
        "<NowUp Ev_Num=\"1\" FName=\"A\" LName=\"B\" Num=\"1\"><Gym>&xxe;</Gym></NowUp>",
        "<?xml version=\"1.0\"?><!DOCTYPE NowUp SYSTEM \"http://127.0.0.1:9/nowup.dtd\">"
        "<NowUp Ev_Num=\"1\" FName=\"A\" LName=\"B\" Num=\"1\"/>",
        "<?xml version=\"1.0\"?><!DOCTYPE NowUp [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]>"
        "<NowUp Ev_Num=\"1\" FName=\"A\" LName=\"B\" Num=\"1\"/>",
        // Even a harmless internal entity is refused: no message needs one.
        "<!DOCTYPE NewScore [<!ENTITY two \"2\">]><NewScore Ev_Num=\"&two;\"/>",
    };

    const NowUpDecision d = DecodeNowUpXml(laughs, 0);
    EXPECT_EQ(d.kind, NowUpDecision::Drop);
    EXPECT_TRUE(d.reason.contains("document type")) << d.reason.toStdString();
    for (const QByteArray& xml : external) {
        const NowUpDecision e = DecodeNowUpXml(xml, 0);
        EXPECT_EQ(e.kind, NowUpDecision::Drop) << xml.toStdString();
        // A dropped decision keeps a default command, so an empty team also shows that no entity
        // text got into it.
        EXPECT_TRUE(e.command.team.isEmpty());
    }
}
