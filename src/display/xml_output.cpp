/*
 * Turns the whole display image into an XML document held as lines in the context's xmlLines, then
 * joins and saves those lines to the output file. BuildXmlLines clears the lines and appends,
 * under a scoring element, the sections for events, now-ups, leaders, NCAA lineups and the NCAA
 * matrix. Each section reads image fields through an Attributes builder, which trims and escapes
 * every value, and emits them through the three line builders. WriteXmlFile joins the lines with
 * CR LF and retries the save, and XmlFileOutput turns its result code into the status caption.
 */
#include "display/xml_output.h"

#include "display/device_link.h"
#include "display/display_context.h"
#include "display/display_image.h"
#include "display/field_format.h"
#include "display/generator_state.h"
#include "display/output_file.h"
#include "display/whole_image.h"
#include "platform/codepage.h"

namespace orvane {

namespace {

using namespace layout;

void appendLine(DisplayContext& ctx, const QByteArray& name, const QByteArray& attributes, int indent, const char* close)
{
    // Indent is a count of spaces. The separating space is added only when there are attributes,
    // so <events> has none. Because attribute text already ends with a space from XmlAddAttribute,
    // a start line reads like <leader leadernum="1" ... > and an empty one like <line ... />.
    QByteArray line(indent, ' ');
    line += '<' + name;
    if (!attributes.isEmpty())
        line += ' ' + attributes;
    line += close;
    ctx.xmlLines.append(line);
}

// Builds the attribute text of one element.
class Attributes {
public:
    // Keeps a reference to the image and accumulates name="value" pairs in text_. Each builder
    // serves one element and is then dropped.
    explicit Attributes(const DisplayImageBytes& image)
        : image_(image)
    {
    }
    Attributes& number(const char* name, int value)
    {
        XmlAddAttribute(text_, name, QByteArray::number(value));
        return *this;
    }
    Attributes& field(const QByteArray& name, ImageField f)
    {
        // Values are trimmed before escaping, so the field's padding does not appear in the
        // attribute.
        XmlAddAttribute(text_, name, TrimDisplayText(ImageBytes(image_, f)));
        return *this;
    }
    // evscore1..evscore6 from the event-score row of team k.
    Attributes& eventScores(int k)
    {
        for (int i = 1; i <= 6; ++i)
            field("evscore" + QByteArray::number(i), {NcaaEventScoreCell(k, i), NcaaEventScoreCellSize});
        return *this;
    }
    const QByteArray& text() const { return text_; }

private:
    const DisplayImageBytes& image_;
    QByteArray text_;
};

void lineups(DisplayContext& ctx, int k, int indent)
{
    const int base = NcaaTeamBlock(k);
    for (int i = 1; i <= ncaa::LineupCount; ++i) {
        const int entry = base + ncaa::Lineup(i);
        Attributes a(ctx.image);
        a.number("order", i).field("name", At(entry, ncaa::LineupName)).field("score", At(entry, ncaa::LineupScore));
        XmlEmptyElement(ctx, "lineup", a.text(), indent);
    }
}

// team, event, eventscore, teamscore of NCAA team block k.
Attributes& teamTotals(Attributes& a, int k)
{
    const int base = NcaaTeamBlock(k);
    // Returns the same builder so that a caller can chain eventScores after it.
    return a.field("team", At(base, ncaa::TeamName))
        .field("event", At(base, ncaa::Event))
        .field("eventscore", At(base, ncaa::EventTotal))
        .field("teamscore", At(base, ncaa::TeamTotal));
}

void events(DisplayContext& ctx)
{
    const bool jnBonus = ctx.generator.MeetUsesJNBonus();
    // The JN bonus implies the D bonus, so an event carries dbonus whenever it carries ebonus.
    // Both come before nd.
    const bool dBonus = ctx.generator.MeetUsesDBonus() || jnBonus;
    XmlStartElement(ctx, "events", {}, 3);
    for (int s = 1; s <= EventSlotCount; ++s) {
        const int base = EventSlot(s);
        Attributes a(ctx.image);
        a.number("eventnum", s)
            .field("title", At(base, slot::Title))
            .field("num", At(base, slot::Number))
            .field("name", At(base, slot::Name))
            .field("gym", {EventTeamCell(s), EventTeamCellSize})
            .field("score", At(base, slot::Final))
            .field("dscore", At(base, slot::D))
            .field("escore", At(base, slot::E));
        if (dBonus)
            a.field("dbonus", {DBonusCell(s), DBonusCellSize});
        if (jnBonus)
            a.field("ebonus", {EBonusCell(s), EBonusCellSize});
        a.field("nd", At(base, slot::ND));
        XmlEmptyElement(ctx, "event", a.text(), 6);
    }
    XmlEndElement(ctx, "events", 3);
}

void nowUps(DisplayContext& ctx)
{
    XmlStartElement(ctx, "nowups", {}, 3);
    for (int s = 1; s <= 6; ++s) {
        const int base = NowUpSlot(s);
        Attributes a(ctx.image);
        a.number("nowupnum", s)
            .field("title", At(base, nowup::Title))
            .field("num", At(base, nowup::Number))
            .field("name", At(base, nowup::Name))
            .field("gym", At(base, nowup::Team));
        XmlEmptyElement(ctx, "nowup", a.text(), 6);
    }
    XmlEndElement(ctx, "nowups", 3);
}

void leaders(DisplayContext& ctx)
{
    XmlStartElement(ctx, "leaders", {}, 3);
    for (int b = 1; b <= LeaderBoardCount; ++b) {
        const int base = LeaderBoardBlock(b);
        Attributes head(ctx.image);
        head.number("leadernum", b).field("title1", At(base, board::Title1)).field("title2", At(base, board::Title2));
        XmlStartElement(ctx, "leader", head.text(), 6);
        for (int k = 1; k <= LeaderLineCount; ++k) {
            const int line = base + board::Line(k);
            Attributes a(ctx.image);
            a.number("linenum", k)
                .field("rank", At(line, board::Place))
                .field("name", At(line, board::Name))
                .field("gym", {LeaderTeamCell(b, k), LeaderTeamCellSize})
                .field("score", At(line, board::Score));
            XmlEmptyElement(ctx, "line", a.text(), 9);
        }
        XmlEndElement(ctx, "leader", 6);
    }
    XmlEndElement(ctx, "leaders", 3);
}

void ncaaLineups(DisplayContext& ctx, int rotation)
{
    Attributes cycle(ctx.image);
    cycle.number("rotation", rotation);
    // The ncaacycle element repeats team block 1 alone, with its totals, event scores and lineups.
    // The ncaagrids element below carries every team block, block 1 included again, one indent
    // level deeper.
    teamTotals(cycle, 1).eventScores(1);
    XmlStartElement(ctx, "ncaacycle", cycle.text(), 3);
    lineups(ctx, 1, 6);
    XmlEndElement(ctx, "ncaacycle", 3);

    Attributes grids(ctx.image);
    grids.number("rotation", rotation);
    XmlStartElement(ctx, "ncaagrids", grids.text(), 3);
    for (int g = 1; g <= NcaaTeamCount; ++g) {
        Attributes a(ctx.image);
        a.number("num", g);
        teamTotals(a, g).eventScores(g);
        XmlStartElement(ctx, "grid", a.text(), 6);
        lineups(ctx, g, 9);
        XmlEndElement(ctx, "grid", 6);
    }
    XmlEndElement(ctx, "ncaagrids", 3);
}

void ncaaMatrix(DisplayContext& ctx)
{
    // One builder collects all twelve header attributes, evtitle1..6 and evshort1..6 interleaved,
    // onto the single ncaamatrix start line.
    Attributes head(ctx.image);
    for (int i = 1; i <= 6; ++i) {
        const int header = NcaaMatrixBase + matrix::Header(i);
        head.field("evtitle" + QByteArray::number(i), At(header, matrix::HeaderTitle))
            .field("evshort" + QByteArray::number(i), At(header, matrix::HeaderShortName));
    }
    XmlStartElement(ctx, "ncaamatrix", head.text(), 3);
    for (int k = 1; k <= NcaaMatrixRowCount; ++k) {
        const int row = NcaaMatrixBase + matrix::Row(k);
        Attributes a(ctx.image);
        a.number("linenum", k)
            .field("rank", At(row, matrix::Place))
            .field("gym", At(row, matrix::Team))
            .field("teamscore", At(row, matrix::Total));
        for (int i = 1; i <= 6; ++i)
            a.field("evscore" + QByteArray::number(i), At(row, matrix::EventScore(i)));
        XmlEmptyElement(ctx, "line", a.text(), 6);
    }
    XmlEndElement(ctx, "ncaamatrix", 3);
}

} // namespace

void XmlStartElement(DisplayContext& ctx, const QByteArray& name, const QByteArray& attributes, int indent)
{
    appendLine(ctx, name, attributes, indent, ">");
}

void XmlEmptyElement(DisplayContext& ctx, const QByteArray& name, const QByteArray& attributes, int indent)
{
    appendLine(ctx, name, attributes, indent, "/>");
}

void XmlEndElement(DisplayContext& ctx, const QByteArray& name, int indent)
{
    ctx.xmlLines.append(QByteArray(indent, ' ') + "</" + name + '>');
}

QByteArray XmlEscapeAttribute(const QByteArray& value)
{
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            // Other control bytes below 0x20 become a space, since XML 1.0 cannot carry them even
            // as references.
            if (byte < 0x20) {
                out += ' ';
            } else if (byte >= 0x80 && byte <= 0x9F) {
                // Windows-1252 characters where ISO-8859-1 has C1 controls:
                // their code points as references; the five undefined
                // bytes are controls like the ones above.
                const char16_t code = FromWin1252(QByteArray(1, c)).at(0).unicode();
                // A code point equal to the byte means the decoder left it as the C1 control, so
                // it is treated like the controls above. Otherwise it is written as a reference:
                // for example, 0x80 decodes to 8364 and becomes &#8364;.
                if (code == byte)
                    out += ' ';
                else
                    out += "&#" + QByteArray::number(code) + ';';
            } else {
                // All remaining bytes, including 0xA0..0xFF, are copied as they are. From 0xA0 up,
                // Windows-1252 and ISO-8859-1 agree, so the declared encoding reads them as the
                // image holds them.
                out += c;
            }
        }
        }
    }
    return out;
}

void XmlAddAttribute(QByteArray& attributes, const QByteArray& name, const QByteArray& value)
{
    // Each pair ends with a space, so the line builders need no separators between pairs.
    attributes += name + "=\"" + XmlEscapeAttribute(value) + "\" ";
}

void BuildXmlLines(DisplayContext& ctx)
{
    // Clearing first makes each call a full rebuild from the image as it is now; without it, lines
    // would pile up across calls.
    ctx.xmlLines.clear();
    // The prolog rides on the start builder: the name ?xml and attributes ending in ? give <?xml
    // version="1.0" encoding="ISO-8859-1"?> at indent 0.
    XmlStartElement(ctx, "?xml", R"(version="1.0" encoding="ISO-8859-1"?)", 0);
    XmlStartElement(ctx, "scoring", {}, 0);
    events(ctx);
    nowUps(ctx);
    leaders(ctx);
    // The rotation attribute comes from the generator state, not from the image.
    ncaaLineups(ctx, ctx.generator.rotation());
    ncaaMatrix(ctx);
    XmlEndElement(ctx, "scoring", 0);
}

std::int32_t WriteXmlFile(DisplayContext& ctx)
{
    BuildXmlLines(ctx);
    QByteArray content;
    for (const QByteArray& line : ctx.xmlLines)
        content += line + "\r\n";
    const QString path = ctx.generator.OutputFileName;
    // The content is built once, and the same bytes are offered on each attempt through the
    // by-reference lambda.
    return AttemptRepeatedly(XmlSaveAttempts, [&] { ReplaceOutputFile(path, content, ctx.outputFiles); }) ? 0 : 2;
}

std::optional<QString> XmlFileOutput::SendWholeImage()
{
    // Always returns a caption, never an empty optional, so each call yields a new caption for the
    // status label.
    return QString::fromLatin1(WriteXmlFile(ctx_) == 0 ? XmlStatusSuccess : XmlStatusFailed);
}

} // namespace orvane
