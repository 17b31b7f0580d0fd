/*
 * Cross-checks the setting catalogue against the README's settings tables in both directions.
 * ReadmeTables finds every table whose header begins with Value and Default, takes its file and
 * section from the paragraph above it, and splits each row into name, default and meaning. Lists
 * gathers the catalogue's sections plus the display layer's output-choice keys under Options. The
 * tests require each README row to match a catalogue key and its default, each catalogue key to
 * have a row stating its limits and length, and exactly one table per section.
 */
#include "display/output_choice_keys.h"
#include "platform/setting_catalogue.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

using namespace orvane;
using setting_catalogue::File;
using setting_catalogue::Section;
using setting_catalogue::SectionKeys;

namespace {

struct Row {
    QString name; // up to a "<s>" or "<n>" placeholder
    QString defaultText;
    QString meaning;
};

// One settings table of the README: the section and file named last in the
// paragraph just above it, and its rows.
struct Table {
    QString file; // "Orvane.conf" or "Tallyra.conf"
    QString section;
    QList<Row> rows;
};

QString Unquoted(const QString& cell)
{
    // Every backtick is dropped before trimming, so " `Port` " gives "Port".
    return QString(cell).remove(QLatin1Char('`')).trimmed();
}

QList<Table> ReadmeTables()
{
    // The README path comes from the ORVANE_README macro. If the file cannot be opened the list is
    // empty, and the first test turns that into a failure.
    QFile f(QStringLiteral(ORVANE_README));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Matches a header such as "| Value | Default |" with any spacing around the bars.
    static const QRegularExpression header(QStringLiteral(R"(^\|\s*Value\s*\|\s*Default\s*\|)"));
    // Captures the text between "`[" and "]`": "`[Server<n>]`" gives "Server<n>".
    static const QRegularExpression section(QStringLiteral(R"(`\[([^\]`]*)\]`)"));
    static const QRegularExpression file(QStringLiteral(R"((Orvane|Tallyra)\.conf)"));
    QList<Table> tables;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!header.match(lines[i]).hasMatch())
            continue;
        // Steps back over blank lines to the paragraph's last line, then back to the next blank
        // line for its first line. A header right below text takes that text as its paragraph.
        qsizetype end = i;
        while (end > 0 && lines[end - 1].trimmed().isEmpty())
            --end;
        qsizetype begin = end;
        while (begin > 0 && !lines[begin - 1].trimmed().isEmpty())
            --begin;
        const QString paragraph = lines.mid(begin, end - begin).join(QLatin1Char(' '));
        Table t;
        // Each match overwrites the previous one, so the section and file named last in the
        // paragraph win.
        for (const QRegularExpressionMatch& m : section.globalMatch(paragraph))
            t.section = m.captured(1);
        for (const QRegularExpressionMatch& m : file.globalMatch(paragraph))
            t.file = m.captured(0);
        // Rows start two lines below the header, which skips the "|---|" separator line, and end
        // at the first line that does not begin with '|'.
        for (qsizetype r = i + 2; r < lines.size() && lines[r].startsWith(QLatin1Char('|')); ++r) {
            const QStringList cells = lines[r].split(QLatin1Char('|'));
            // "| `A` | 1 | meaning |" splits into five pieces: an empty one, three cells and a
            // trailing empty one. Shorter splits lack a cell and are skipped.
            if (cells.size() < 5)
                continue;
            const QString name = Unquoted(cells[1]);
            // The name is cut before any placeholder, so "Host<n>" gives "Host". Without a '<',
            // indexOf returns -1, and left(-1) keeps the whole name.
            t.rows.append({name.left(name.indexOf(QLatin1Char('<'))), Unquoted(cells[2]), cells[3].trimmed()});
        }
        tables.append(t);
    }
    return tables;
}

QString FileOf(const Section& s)
{
    // Every file other than File::Program maps to Tallyra.conf.
    return s.file == File::Program ? QStringLiteral("Orvane.conf") : QStringLiteral("Tallyra.conf");
}

// The section as the README writes it: a numbered one with "<n>".
QString ReadmeName(const Section& s)
{
    return s.Name() + (s.numbered ? QStringLiteral("<n>") : QString());
}

QString DefaultText(const options::Key& k)
{
    if (k.type != options::ValueType::Text)
        return QString::number(k.number);
    // A key whose text default is null is written "empty" in the README, and a non-text key's
    // default is its number.
    return k.text ? QString::fromLatin1(k.text) : QStringLiteral("empty");
}

// Every section's list, the output choice of "Options" (the display layer's)
// included.
QList<SectionKeys> Lists()
{
    QList<SectionKeys> lists(setting_catalogue::All.begin(), setting_catalogue::All.end());
    // Options appears a second time with the display layer's keys, and both entries match the same
    // README table.
    lists.append({&setting_catalogue::Options, output_choice_keys::All});
    return lists;
}

const Table* TableOf(const QList<Table>& tables, const Section& s)
{
    for (const Table& t : tables)
        if (t.file == FileOf(s) && t.section == ReadmeName(s))
            return &t;
    return nullptr;
}

const Row* RowOf(const Table& t, const options::Key& k)
{
    for (const Row& r : t.rows)
        if (r.name == QLatin1String(k.name))
            return &r;
    return nullptr;
}

} // namespace

TEST(SettingCatalogue, EveryValueOfTheReadmeIsInTheCatalogueWithItsDefault)
{
    const QList<Table> tables = ReadmeTables();
    ASSERT_FALSE(tables.isEmpty()) << "no settings table found in " << ORVANE_README;
    for (const Table& t : tables) {
        QList<const options::Key*> keys;
        bool found = false;
        for (const SectionKeys& s : Lists()) {
            // A section can appear in several lists, as Options does, so the keys of every
            // matching list are gathered.
            if (FileOf(*s.section) == t.file && ReadmeName(*s.section) == t.section) {
                found = true;
                keys.append(QList<const options::Key*>(s.keys.begin(), s.keys.end()));
            }
        }
        ASSERT_TRUE(found) << "the README's section [" << t.section.toStdString() << "] of " << t.file.toStdString()
                           << " is not in the catalogue";
        for (const Row& r : t.rows) {
            const options::Key* key = nullptr;
            // If several keys share the row's name, the last one found wins.
            for (const options::Key* k : keys)
                if (r.name == QLatin1String(k->name))
                    key = k;
            if (!key) {
                ADD_FAILURE() << "the README's " << r.name.toStdString() << " of [" << t.section.toStdString()
                              << "] is not in the catalogue";
                continue;
            }
            EXPECT_EQ(r.defaultText.toStdString(), DefaultText(*key).toStdString())
                << "the README's default of " << key->name << " in [" << t.section.toStdString() << "]";
        }
    }
}

TEST(SettingCatalogue, EveryValueOfTheCatalogueIsInTheReadmeWithItsLimits)
{
    const QList<Table> tables = ReadmeTables();
    for (const SectionKeys& s : Lists()) {
        const Table* t = TableOf(tables, *s.section);
        ASSERT_NE(t, nullptr) << "no README table for the section [" << ReadmeName(*s.section).toStdString()
                              << "] of " << FileOf(*s.section).toStdString();
        for (const options::Key* k : s.keys) {
            EXPECT_EQ(k->section, s.section) << k->name << " is listed under another section than its own";
            const Row* r = RowOf(*t, *k);
            if (!r) {
                ADD_FAILURE() << k->name << " of [" << s.section->name << "] is missing from the README";
                continue;
            }
            // A key counts as bounded only when neither limit is an int32 extreme. Min 1 and max
            // 99 then require "1 to 99" in the meaning.
            const bool bounded = k->min != std::numeric_limits<std::int32_t>::min()
                && k->max != std::numeric_limits<std::int32_t>::max();
            if (bounded) {
                EXPECT_TRUE(r->meaning.contains(QStringLiteral("%1 to %2").arg(k->min).arg(k->max)))
                    << k->name << ": " << r->meaning.toStdString();
            }
            // A positive length requires the phrase "at most N characters", for example "at most
            // 32 characters".
            if (k->length > 0) {
                EXPECT_TRUE(r->meaning.contains(QStringLiteral("at most %1 characters").arg(k->length)))
                    << k->name << ": " << r->meaning.toStdString();
            }
        }
    }
}

TEST(SettingCatalogue, EachSectionHasOneReadmeTable)
{
    const QList<Table> tables = ReadmeTables();
    QMap<QString, int> seen;
    for (const Table& t : tables)
        ++seen[t.file + QLatin1Char(' ') + t.section];
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // All excludes the extra Options entry, so the table count must equal the number of catalogue
    // sections.
    EXPECT_EQ(tables.size(), qsizetype(setting_catalogue::All.size()));
}
