// Feed 1 on a free port of 127.0.0.1, with real datagrams.
#include "now_up_feed_fixture.h"

#include <QRandomGenerator>

using namespace orvane;
using namespace orvane::test;

namespace {

// Runs both feeds on ports chosen by the system. good and goodCall are the reference document and
// the call it must give, used to show the feed still works after the garbage.
class XmlFeedOnItsPort : public NowUpFeedsFixture {
protected:
    void SetUp() override
    {
        startFeeds({.xmlPort = 0, .textPort = 0});
        ASSERT_TRUE(listener(1)->isListening());
        ASSERT_NE(listener(1)->localPort(), 0);
    }

    const QByteArray good = R"(<NowUp Ev_Num="3" FName="Ann" LName="Berg" Num="17"><Gym>Tigers</Gym></NowUp>)";
    const NowUpCall goodCall {3, 1, "17", "Ann Berg", "Tigers"};
};

} // namespace

// nameFormat is a fixture member set before each delivery. SCOPED_TRACE adds the row's label to
// any failure inside expectCalls. An undeclared Windows-1252 name passes through as the same
// bytes.
TEST_F(XmlFeedOnItsPort, EdgeCases)
{
    struct Case {
        const char* label;
        std::int32_t nameFormat;
        QByteArray xml;
        std::vector<NowUpCall> calls;
    };
    const Case cases[] = {
        {"NewScore blanks", 0, R"(<NewScore Ev_Num="2"/>)", {{2, 1, "", "", ""}}},
        {"NameFormat 1", 1, R"(<NowUp Ev_Num="1" FName="Ann" LName="Berg" Num="5"><Gym>Stars</Gym></NowUp>)",
            {{1, 1, "5", "Berg, Ann", "Stars"}}},
        {"NameFormat 3 needs no FName", 3, R"(<NowUp Ev_Num="1" LName="Berg" Num="5"><Gym>Stars</Gym></NowUp>)",
            {{1, 1, "5", "Berg", "Stars"}}},
        {"no Gym: empty team", 0, R"(<NowUp Ev_Num="4" FName="Ann" LName="Berg" Num="5"/>)",
            {{4, 1, "5", "Ann Berg", ""}}},
        {"NowUp inside another root", 0, R"(<Msg><NowUp Ev_Num="4" FName="Ann" LName="Berg" Num="5"/></Msg>)", {}},
        {"NowUp without Num", 0, R"(<NowUp Ev_Num="4" FName="Ann" LName="Berg"><Gym>Stars</Gym></NowUp>)", {}},
        {"NowUp without FName under format 0", 0, R"(<NowUp Ev_Num="4" LName="Berg" Num="5"/>)", {}},
        {"non-integer Ev_Num", 0, R"(<NowUp Ev_Num="4a" FName="Ann" LName="Berg" Num="5"/>)", {}},
        {"NewScore without Ev_Num", 0, R"(<NewScore/>)", {}},
        {"Windows-1252 name", 0, "<NowUp Ev_Num=\"6\" FName=\"Zo\xEB\" LName=\"D\xFCrr\" Num=\"5\"/>",
            {{6, 1, "5", "Zo\xEB D\xFCrr", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        nameFormat = c.nameFormat;
        expectCalls(1, c.xml, c.calls);
    }
}

// Every piece of garbage must give Dropped, not Ignored: noise, an unclosed document of about 60
// kB, cut copies of the good document, a lone UTF-8 byte-order mark, 60,000 '<' and entity
// declarations.
TEST_F(XmlFeedOnItsPort, GarbageChangesNothingAndTheFeedListensOn)
{
    QRandomGenerator random(51521);
    QByteArray noise(2000, '\0');
    for (char& b : noise)
        b = static_cast<char>(random.bounded(256));
    QByteArray hugeNoise(60000, '\0');
    for (char& b : hugeNoise)
        b = static_cast<char>(random.bounded(256));
    QByteArray hugeXml = R"(<NowUp Ev_Num="3" FName="Ann" LName="Berg" Num="17">)";
    while (hugeXml.size() < 60000)
        hugeXml += "<Gym>x</Gym>";
    // Not closed: the whole document must be well-formed.

    QByteArray laughs = "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
    // Ten levels from a to j, each with ten references to the one before, mean that &j; would
    // expand to 10^9 copies of ten bytes, about 10 GB.
    for (char e = 'b'; e <= 'j'; ++e) {
        laughs += QByteArray("<!ENTITY ") + e + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += QByteArray("&") + char(e - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><NowUp Ev_Num=\"3\" FName=\"&j;\" LName=\"B\" Num=\"1\"/>";

    const QByteArray garbage[] = {
        noise,
        hugeNoise,
        hugeXml,
        QByteArray(),
        good.left(good.size() / 2),
        good.left(good.size() - 1),
        QByteArray("\xEF\xBB\xBF"),
        QByteArray(60000, '<'),
        laughs,
        R"(<!DOCTYPE NowUp [<!ENTITY x SYSTEM "file:///etc/hostname">]>)"
        R"(<NowUp Ev_Num="3" FName="&x;" LName="B" Num="1"/>)",
    };
    for (const QByteArray& g : garbage) {
        calls.clear();
        EXPECT_EQ(deliver(1, g), NowUpFeeds::Dropped) << g.left(80).toStdString();
        EXPECT_TRUE(calls.empty());
    }
    EXPECT_TRUE(listener(1)->isListening());
    expectCalls(1, good, {goodCall});
}

TEST_F(XmlFeedOnItsPort, LargeWellFormedDatagramIsRead)
{
    QByteArray xml = R"(<NowUp Ev_Num="3" FName="Ann" LName="Berg" Num="17"><!--)";
    // "--" may not appear inside an XML comment, so the dashes are turned into "- " pairs. The
    // document is then about 60 kB yet well-formed, and it must be read whole.
    xml += QByteArray(60000, '-').replace("--", "- ");
    xml += R"(--><Gym>Tigers</Gym></NowUp>)";
    expectCalls(1, xml, {goodCall});
}
