/*
 * Turns the program's table dictionaries into MariaDB DDL and runs it to build a meet database.
 * MeetSchema gathers one dictionary per table, pairs each table's references into links, and then
 * writes CREATE TABLE statements. Each link becomes either an InnoDB foreign key or a set of
 * triggers that does the same work. CreateMeetDatabase validates the name and builds the whole
 * schema before touching the server. It then creates the database, switches the connection to it,
 * runs every statement through execOrThrow, stores the version, and drops the new database again
 * if any step fails. Trigger creation and database drops are serialised across the server by a
 * named user lock.
 */
#include "database/meet_schema.h"

#include "database/statement.h"
#include "database/table_builders.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <map>
#include <optional>

namespace orvane {

namespace {

// Case-sensitive latin1 collation, used for every column that is not chosen to ignore case, and
// for the database and table defaults.
const QString ExactCollation = QStringLiteral("latin1_bin");
const QString NoCaseCollation = QStringLiteral("latin1_general_ci");

// Builds a single-quoted SQL string literal by doubling backslashes and quotes. For example, it's
// ok becomes 'it''s ok'. The result goes into index COMMENT clauses and trigger SIGNAL messages,
// which take no bound values.
QString sqlString(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Text columns get the collation the caller worked out for that field. Every other type maps to
// one fixed MariaDB type. A FieldType this switch does not list falls through to the
// DictionaryError below.
QString columnType(const FieldDesc& f, const QString& collation)
{
    switch (f.type) {
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Int8:
        return QStringLiteral("TINYINT");
    case FieldType::Int16:
        return QStringLiteral("SMALLINT");
    case FieldType::Int32:
        return QStringLiteral("INT");
    case FieldType::Word32:
        return QStringLiteral("INT UNSIGNED");
    case FieldType::AutoInc:
        return QStringLiteral("INT");
    case FieldType::Single:
        return QStringLiteral("FLOAT");
    case FieldType::Currency:
        return QStringLiteral("DECIMAL(19,4)");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME(3)");
    case FieldType::ShortString:
    case FieldType::NullString:
        // ShortString and NullString share one column type. f.units becomes the VARCHAR length in
        // characters.
        return QStringLiteral("VARCHAR(%1) CHARACTER SET latin1 COLLATE %2").arg(f.units).arg(collation);
    case FieldType::Blob:
        return QStringLiteral("LONGBLOB");
    case FieldType::BlobMemo:
        // Memo text always takes the exact collation, whatever collation() would choose for the
        // field.
        return QStringLiteral("LONGTEXT CHARACTER SET latin1 COLLATE %1").arg(ExactCollation);
    }
    throw DictionaryError(QStringLiteral("field %1 has an unknown type").arg(f.name));
}

// Quotes each name with the suffix appended, then joins them with ", ". For example, {A, B} with
// no suffix gives `A`, `B`.
QString quotedList(const QStringList& names, const QString& suffix = {})
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << QuoteIdentifier(n + suffix);
    return quoted.join(QStringLiteral(", "));
}

// The leading `count` key fields of `index`.
QStringList leadingKeys(const IndexDesc& index, qsizetype count)
{
    QStringList keys;
    // Stops at whichever comes first, count or the index's length, so a count above the key size
    // returns the whole key.
    for (qsizetype i = 0; i < count && std::size_t(i) < index.keyFields.size(); ++i)
        keys << index.keyFields[std::size_t(i)].field;
    return keys;
}

// `left` = `right` for one pair of linked fields, comparing text the way the
// key field of the index that finds the rows does.
QString matchTerm(const QString& left, const QString& right, const FieldDesc& field, bool ignoreCase)
{
    // Both sides get the collation explicitly: the two fields may differ.
    if (IsTextType(field.type))
        return QStringLiteral("%1 COLLATE %3 = %2 COLLATE %3")
            .arg(left, right, ignoreCase ? NoCaseCollation : ExactCollation);
    // Non-text fields compare with a plain =, so a NULL on either side never matches.
    return QStringLiteral("%1 = %2").arg(left, right);
}

// Map key for triggerSql. All statements for the same table, timing and event collect into one
// trigger body. The map's ordering fixes the order in which the triggers come out.
struct TriggerKey {
    QString table;
    QString timing; // BEFORE / AFTER
    QString event; // INSERT / UPDATE / DELETE
    bool operator<(const TriggerKey& o) const
    {
        return std::tie(table, timing, event) < std::tie(o.table, o.timing, o.event);
    }
};

// Turns BEFORE into Before, so a trigger is named like Meet$BeforeInsert.
QString capitalized(const QString& word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

} // namespace

bool IsValidDatabaseName(const QString& name)
{
    // Between 1 and 64 characters, drawn only from ASCII letters, digits, _ and $. A name that
    // passes can be quoted into DDL without further checks.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_$]{1,64}$"));
    return pattern.match(name).hasMatch();
}

MeetSchema::MeetSchema(std::vector<SchemaTable> tables)
    : tables_(std::move(tables))
{
    // Links are derived once, here. collation(), createTableSql() and triggerSql() all read links_
    // and assume it matches tables_.
    buildLinks();
}

MeetSchema MeetSchema::standard()
{
    std::vector<SchemaTable> tables;
    tables.reserve(TableBuilders.size());
    for (const TableInfo& t : TableBuilders)
        tables.push_back(SchemaTable {QString(t.TableName), t.BuildProc(nullptr)});
    return MeetSchema(std::move(tables));
}

// Table names match without regard to case. The returned name is the schema's own spelling, which
// the links then store.
const SchemaTable& MeetSchema::table(const QString& name) const
{
    for (const SchemaTable& t : tables_) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    throw DictionaryError(QStringLiteral("a reference names the table \"%1\", which is not in the schema").arg(name));
}

// Makes three passes. First, required references become links from detail to master, each paired
// with a matching back reference if the master has one. Second, master references that nothing
// paired become trigger-kept links. Third, some required links are moved to triggers.
void MeetSchema::buildLinks()
{
    links_.clear();
    // Master-side references already paired with a detail side.
    std::vector<std::pair<QString, int>> paired;

    for (const SchemaTable& detail : tables_) {
        const auto& refs = detail.dictionary.references();
        for (std::size_t i = 0; i < refs.size(); ++i) {
            const ReferenceDesc& r = refs[i];
            // Only references marked TargetRequired start a required link. Here the table holding
            // the reference is the detail.
            if (!r.has(RefAction::TargetRequired))
                continue;
            const SchemaTable& master = table(r.targetTable);
            const IndexDesc* targetIndex = master.dictionary.index(r.targetIndex);
            // A required reference must name every key field of its target index, one source per
            // key field. For example, two sources against a three-field index are refused.
            if (!targetIndex || targetIndex->keyFields.size() != std::size_t(r.sources.size()))
                throw DictionaryError(QStringLiteral("%1: the reference to %2 does not match its index %3")
                                          .arg(detail.name, r.targetTable, r.targetIndex));
            Link link;
            link.detail = detail.name;
            link.detailFields = r.sources;
            link.master = master.name;
            // The master's fields are the target index's key fields, taken in index order, so
            // detailFields[i] pairs with masterFields[i].
            link.masterFields = leadingKeys(*targetIndex, r.sources.size());
            link.required = true;
            link.detailReference = int(i);
            // The constraint is named after the detail and the reference's 1-based position. For
            // example, the third reference of Entry gives Entry$ref3.
            link.constraintName = QStringLiteral("%1$ref%2").arg(detail.name).arg(i + 1);
            const auto& masterRefs = master.dictionary.references();
            for (std::size_t j = 0; j < masterRefs.size(); ++j) {
                const ReferenceDesc& back = masterRefs[j];
                // A back reference qualifies only if it is not TargetRequired, names this detail,
                // uses the link's master fields as its sources, and finds the detail rows by the
                // link's own detail fields.
                if (back.has(RefAction::TargetRequired)
                    || back.targetTable.compare(detail.name, Qt::CaseInsensitive) != 0)
                    continue;
                const IndexDesc* detailIndex = detail.dictionary.index(back.targetIndex);
                // A back reference is also skipped if its target index is missing or its leading
                // keys differ from the detail fields.
                if (!detailIndex || back.sources != link.masterFields
                    || leadingKeys(*detailIndex, back.sources.size()) != link.detailFields)
                    continue;
                link.cascadeModify = back.has(RefAction::CascadeModify);
                link.cascadeDelete = back.has(RefAction::CascadeDelete);
                link.blockDelete = back.has(RefAction::BlockDelete);
                // The pairing is recorded by master table and reference position, so the second
                // pass does not build a second link from it. Only the first matching back
                // reference is used.
                paired.emplace_back(master.name, int(j));
                break;
            }
            links_.push_back(link);
        }
    }

    // Master references with no detail side: kept by triggers.
    for (const SchemaTable& master : tables_) {
        const auto& refs = master.dictionary.references();
        for (std::size_t j = 0; j < refs.size(); ++j) {
            const ReferenceDesc& r = refs[j];
            // Master references already used as the back side of a required link are skipped. So
            // are references that are themselves TargetRequired.
            if (r.has(RefAction::TargetRequired)
                || std::find(paired.begin(), paired.end(), std::make_pair(master.name, int(j))) != paired.end())
                continue;
            const SchemaTable& detail = table(r.targetTable);
            const IndexDesc* detailIndex = detail.dictionary.index(r.targetIndex);
            // Here the detail index may be wider than the reference. Only its leading keys, as
            // many as there are sources, carry the link.
            if (!detailIndex || detailIndex->keyFields.size() < std::size_t(r.sources.size()))
                throw DictionaryError(QStringLiteral("%1: the reference to %2 does not match its index %3")
                                          .arg(master.name, r.targetTable, r.targetIndex));
            Link link;
            link.detail = detail.name;
            // These links put no constraint on detail rows. They only carry the master's cascade
            // and block actions, and only triggers enforce them.
            link.detailFields = leadingKeys(*detailIndex, r.sources.size());
            link.master = master.name;
            link.masterFields = r.sources;
            link.cascadeModify = r.has(RefAction::CascadeModify);
            link.cascadeDelete = r.has(RefAction::CascadeDelete);
            link.blockDelete = r.has(RefAction::BlockDelete);
            link.byTriggers = true;
            links_.push_back(link);
        }
    }

    // A link whose fields are part of a wider link of the same detail, where
    // the wider link's master itself links those fields to the same master:
    // a change of the master would reach the detail twice in one statement,
    // which InnoDB refuses, so the narrower link is kept by triggers.
    for (Link& narrow : links_) {
        // Only required links can be narrowed. Trigger-only links from the second pass already
        // have no constraint.
        if (!narrow.required)
            continue;
        for (const Link& wide : links_) {
            if (!wide.required || wide.detail != narrow.detail
                || wide.detailFields.size() <= narrow.detailFields.size())
                continue;
            // For example, narrow is D(A) to M(A), and wide is D(A,B) to W(X,Y). Then through
            // becomes {X}, the W field that D.A feeds.
            QStringList through; // the wide master's fields that carry the narrow link's fields
            for (const QString& f : narrow.detailFields) {
                const qsizetype p = wide.detailFields.indexOf(f);
                if (p < 0)
                    break;
                through << wide.masterFields[p];
            }
            if (through.size() != narrow.detailFields.size())
                continue;
            // If W's own link on X to M's A cascades updates, then changing M.A would reach D.A
            // twice: directly, and through W. So the narrow link is moved to triggers.
            for (const Link& chain : links_) {
                if (chain.required && chain.detail == wide.master && chain.master == narrow.master
                    && chain.detailFields == through && chain.masterFields == narrow.masterFields
                    && chain.cascadeModify)
                    narrow.byTriggers = true;
            }
        }
        // Clearing the name marks that this link has no FOREIGN KEY clause. createTableSql skips
        // it anyway because byTriggers is set.
        if (narrow.byTriggers)
            narrow.constraintName.clear();
    }
}

// Chooses the field's collation from every key other than the first one in indexes(), and from
// every link kept as a foreign key.
QString MeetSchema::collation(const QString& tableName, const QString& field) const
{
    const SchemaTable& t = table(tableName);
    bool exact = false, noCase = false;
    // A field in a case-ignoring key votes for no-case. A field in a case-sensitive key votes for
    // exact.
    for (std::size_t i = 1; i < t.dictionary.indexes().size(); ++i) {
        for (const KeyField& k : t.dictionary.indexes()[i].keyFields) {
            if (k.field.compare(field, Qt::CaseInsensitive) != 0)
                continue;
            (k.ignoresCase() ? noCase : exact) = true;
        }
    }
    // A field on either side of a foreign key is forced to exact, so both columns of a constraint
    // get the same collation.
    for (const Link& link : links_) {
        if (link.byTriggers)
            continue;
        if ((link.detail == t.name && link.detailFields.contains(field, Qt::CaseInsensitive))
            || (link.master == t.name && link.masterFields.contains(field, Qt::CaseInsensitive)))
            exact = true;
    }
    // No-case is chosen only if some key ignores case and nothing asks for exact. Otherwise the
    // field gets exact, including when the field is in no key at all. Any conflict is then
    // enforced by the triggers for case-ignoring unique keys.
    return noCase && !exact ? NoCaseCollation : ExactCollation;
}

QString MeetSchema::createTableSql(const QString& tableName) const
{
    const SchemaTable& t = table(tableName);
    const DataDictionary& d = t.dictionary;
    // Only a step of 1 is accepted. The seed is written as the table's AUTO_INCREMENT option
    // below.
    if (d.autoIncStep() != 1)
        throw DictionaryError(QStringLiteral("%1: an auto-increment step other than 1 cannot be kept").arg(t.name));

    QStringList parts;
    for (const FieldDesc& f : d.fields()) {
        QString column = QuoteIdentifier(f.name) + QLatin1Char(' ') + columnType(f, collation(t.name, f.name));
        // An AutoInc field is always NOT NULL, whatever its required flag says.
        if (f.type == FieldType::AutoInc)
            column += QStringLiteral(" NOT NULL AUTO_INCREMENT"); // the engine always gives it a number
        else
            column += f.required ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
        parts << column;
    }

    for (std::size_t i = 1; i < d.indexes().size(); ++i) {
        const IndexDesc& index = d.indexes()[i];
        QStringList keys;
        for (const KeyField& k : index.keyFields) {
            keys << QuoteIdentifier(k.field);
            // A Unique index must cover only required fields. A MariaDB UNIQUE KEY admits many
            // rows with NULL, so an optional field would let duplicates through.
            if (index.duplicates == Duplicates::Unique && !d.field(k.field)->required)
                throw DictionaryError(QStringLiteral("%1: the unique index %2 on the optional field %3 cannot be kept")
                                          .arg(t.name, index.name, k.field));
        }
        // Every kind of index except AllowDups becomes a UNIQUE KEY. This includes
        // UniqueIgnoreNulls, whose behaviour toward NULLs matches MariaDB's.
        QString key
            = index.duplicates == Duplicates::AllowDups ? QStringLiteral("KEY ") : QStringLiteral("UNIQUE KEY ");
        key += QuoteIdentifier(index.name) + QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (!index.description.isEmpty())
            key += QStringLiteral(" COMMENT ") + sqlString(index.description);
        parts << key;
    }

    // A table's FOREIGN KEY clauses are the required links where it is the detail and that are not
    // kept by triggers.
    for (const Link& link : links_) {
        if (link.detail != t.name || !link.required || link.byTriggers)
            continue;
        // RESTRICT stands for both blocking and having no action at all. A link's blockDelete flag
        // adds nothing to a foreign key.
        parts << QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4) ON DELETE %5 ON UPDATE %6")
                     .arg(QuoteIdentifier(link.constraintName), quotedList(link.detailFields),
                         QuoteIdentifier(link.master), quotedList(link.masterFields),
                         link.cascadeDelete ? QStringLiteral("CASCADE") : QStringLiteral("RESTRICT"),
                         link.cascadeModify ? QStringLiteral("CASCADE") : QStringLiteral("RESTRICT"));
    }

    QString sql = QStringLiteral("CREATE TABLE %1 (\n  ").arg(QuoteIdentifier(t.name));
    sql += parts.join(QStringLiteral(",\n  "));
    // Columns carry their own collation. The table default only affects columns added later
    // without one.
    sql += QStringLiteral("\n) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=%1").arg(ExactCollation);
    // A seed of 1 is the engine's own default, so the option is only written for other values.
    if (d.autoIncSeed() != 1)
        sql += QStringLiteral(" AUTO_INCREMENT=%1").arg(d.autoIncSeed());
    return sql;
}

// Collects trigger statements under table, timing and event, then emits one CREATE TRIGGER per
// key. Within one body the statements keep the order they were added: links first, then unique
// keys.
QStringList MeetSchema::triggerSql() const
{
    std::map<TriggerKey, QStringList> bodies;

    for (const Link& link : links_) {
        if (!link.byTriggers)
            continue;
        const DataDictionary& detail = table(link.detail).dictionary;
        const DataDictionary& master = table(link.master).dictionary;

        // Which key fields find the rows: the master's index for the detail's
        // check, the detail's index for the master's actions.
        auto detailIgnoresCase = [&](qsizetype i) {
            // The case rule comes from the detail index of the master's back reference. Without
            // such a reference, detail matching is case-sensitive.
            for (const ReferenceDesc& r : master.references()) {
                if (r.targetTable == link.detail && r.sources == link.masterFields && !r.has(RefAction::TargetRequired))
                    return detail.index(r.targetIndex)->keyFields[std::size_t(i)].ignoresCase();
            }
            return false;
        };
        auto masterIgnoresCase = [&](qsizetype i) {
            // The detail-side check finds master rows through the master's primary key. If the
            // master has no such index, matching is exact.
            return master.index(PrimaryKeyIndex)
                && master.index(PrimaryKeyIndex)->keyFields[std::size_t(i)].ignoresCase();
        };

        // Rows of the detail that match the master row `row` (OLD or NEW).
        auto detailMatches = [&](const QString& row) {
            // Builds detail.field = row.masterField for each pair, joined with AND. Row is OLD or
            // NEW of the master trigger.
            QStringList terms;
            for (qsizetype i = 0; i < link.detailFields.size(); ++i)
                terms << matchTerm(QuoteIdentifier(link.detailFields[i]),
                    row + QLatin1Char('.') + QuoteIdentifier(link.masterFields[i]), *detail.field(link.detailFields[i]),
                    detailIgnoresCase(i));
            return terms.join(QStringLiteral(" AND "));
        };
        // SQLSTATE 23000 is the integrity-constraint class. The MYSQL_ERRNO values below are those
        // the server uses for its own foreign key and duplicate-key errors, so callers see the
        // same codes either way.
        const QString refused = QStringLiteral("SIGNAL SQLSTATE '23000' SET MESSAGE_TEXT = %1, MYSQL_ERRNO = %2;");

        if (link.required) {
            QStringList notNull, terms;
            for (qsizetype i = 0; i < link.detailFields.size(); ++i) {
                // If any detail field is NULL, the check is skipped, so a partly empty reference
                // is allowed, as a foreign key would allow it.
                notNull << QStringLiteral("NEW.%1 IS NOT NULL").arg(QuoteIdentifier(link.detailFields[i]));
                terms << matchTerm(QuoteIdentifier(link.masterFields[i]),
                    QStringLiteral("NEW.") + QuoteIdentifier(link.detailFields[i]), *master.field(link.masterFields[i]),
                    masterIgnoresCase(i));
            }
            // If every field is present and no master row matches, the insert or update fails with
            // 1452.
            const QString check
                = QStringLiteral("IF %1 AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3) THEN %4 END IF;")
                      .arg(notNull.join(QStringLiteral(" AND ")), QuoteIdentifier(link.master),
                          terms.join(QStringLiteral(" AND ")),
                          refused
                              .arg(sqlString(
                                  QStringLiteral("Cannot add or update a child row: no matching row in %1 for %2.%3")
                                      .arg(link.master, link.detail, link.detailFields.join(QLatin1Char(',')))))
                              .arg(1452));
            // The same check guards both inserts and updates of the detail.
            bodies[{link.detail, QStringLiteral("BEFORE"), QStringLiteral("INSERT")}] << check;
            bodies[{link.detail, QStringLiteral("BEFORE"), QStringLiteral("UPDATE")}] << check;
        }

        const QString blocked
            = refused
                  .arg(sqlString(
                      QStringLiteral("Cannot delete or update a parent row: rows of %1 refer to it").arg(link.detail)))
                  .arg(1451);
        // A cascading update runs AFTER UPDATE, so the master row already holds its new key while
        // detail rows are found by OLD and given NEW.
        if (link.cascadeModify) {
            QStringList changed, sets;
            for (qsizetype i = 0; i < link.masterFields.size(); ++i) {
                const QString m = QuoteIdentifier(link.masterFields[i]);
                // The <=> comparison is NULL-safe, so a change from NULL to a value, or back, also
                // counts as changed.
                changed << QStringLiteral("NOT (OLD.%1 <=> NEW.%1)").arg(m);
                sets << QStringLiteral("%1 = NEW.%2").arg(QuoteIdentifier(link.detailFields[i]), m);
            }
            bodies[{link.master, QStringLiteral("AFTER"), QStringLiteral("UPDATE")}]
                << QStringLiteral("IF %1 THEN UPDATE %2 SET %3 WHERE %4; END IF;")
                       .arg(changed.join(QStringLiteral(" OR ")), QuoteIdentifier(link.detail),
                           sets.join(QStringLiteral(", ")), detailMatches(QStringLiteral("OLD")));
        } else if (link.required) {
            // A required link without cascade refuses to change a master key that detail rows
            // still use.
            QStringList changed;
            for (const QString& m : link.masterFields)
                changed << QStringLiteral("NOT (OLD.%1 <=> NEW.%1)").arg(QuoteIdentifier(m));
            bodies[{link.master, QStringLiteral("BEFORE"), QStringLiteral("UPDATE")}]
                << QStringLiteral("IF (%1) AND EXISTS (SELECT 1 FROM %2 WHERE %3) THEN %4 END IF;")
                       .arg(changed.join(QStringLiteral(" OR ")), QuoteIdentifier(link.detail),
                           detailMatches(QStringLiteral("OLD")), blocked);
        }
        // A cascading delete removes the matching detail rows once the master row is gone.
        // Otherwise, a blocking or required link refuses the delete if any detail row refers to
        // the row.
        if (link.cascadeDelete) {
            bodies[{link.master, QStringLiteral("AFTER"), QStringLiteral("DELETE")}]
                << QStringLiteral("DELETE FROM %1 WHERE %2;")
                       .arg(QuoteIdentifier(link.detail), detailMatches(QStringLiteral("OLD")));
        } else if (link.blockDelete || link.required) {
            // A link that is neither cascading, blocking nor required adds no delete trigger, so
            // its detail rows stay when the master row is deleted.
            bodies[{link.master, QStringLiteral("BEFORE"), QStringLiteral("DELETE")}]
                << QStringLiteral("IF EXISTS (SELECT 1 FROM %1 WHERE %2) THEN %3 END IF;")
                       .arg(QuoteIdentifier(link.detail), detailMatches(QStringLiteral("OLD")), blocked);
        }
    }

    // Unique keys that ignore case on a field that must keep its exact
    // collation: the unique key itself refuses exact repeats, the triggers
    // refuse repeats that differ in case only.
    for (const SchemaTable& t : tables_) {
        // These triggers cover unique keys whose case-ignoring field had to take the exact
        // collation. Without them, rows that differ only in case would pass the key.
        for (std::size_t i = 1; i < t.dictionary.indexes().size(); ++i) {
            const IndexDesc& index = t.dictionary.indexes()[i];
            // Keys that allow duplicates need no trigger.
            if (index.duplicates == Duplicates::AllowDups)
                continue;
            bool needed = false;
            for (const KeyField& k : index.keyFields)
                needed = needed || (k.ignoresCase() && collation(t.name, k.field) == ExactCollation);
            if (!needed)
                continue;
            QStringList present, same, itself;
            for (const KeyField& k : index.keyFields) {
                const QString f = QuoteIdentifier(k.field);
                present << QStringLiteral("NEW.%1 IS NOT NULL").arg(f);
                // For a Unique key, non-text fields compare NULL-safely. Other cases use
                // matchTerm, which applies the key's own case rule to text.
                if (index.duplicates == Duplicates::Unique && !IsTextType(t.dictionary.field(k.field)->type))
                    same << QStringLiteral("%1 <=> NEW.%1").arg(f);
                else
                    same << matchTerm(f, QStringLiteral("NEW.") + f, *t.dictionary.field(k.field), k.ignoresCase());
                // Excludes the updated row from the search. The unique key already refuses exact
                // repeats, so only that row holds the OLD key exactly.
                itself << QStringLiteral("%1 <=> OLD.%1").arg(f);
            }
            const QString refuse
                = QStringLiteral("SIGNAL SQLSTATE '23000' SET MESSAGE_TEXT = %1, MYSQL_ERRNO = 1062;")
                      .arg(sqlString(QStringLiteral("Duplicate entry for key '%1' of %2").arg(index.name, t.name)));
            // For UniqueIgnoreNulls the check runs only when every key field of the new row is
            // present, so rows with a NULL never clash.
            const QString guard = index.duplicates == Duplicates::UniqueIgnoreNulls
                ? present.join(QStringLiteral(" AND ")) + QStringLiteral(" AND ")
                : QString();
            // On insert, any existing row that matches the new key under the key's case rule is
            // refused with 1062.
            bodies[{t.name, QStringLiteral("BEFORE"), QStringLiteral("INSERT")}]
                << QStringLiteral("IF %1EXISTS (SELECT 1 FROM %2 WHERE %3) THEN %4 END IF;")
                       .arg(guard, QuoteIdentifier(t.name), same.join(QStringLiteral(" AND ")), refuse);
            bodies[{t.name, QStringLiteral("BEFORE"), QStringLiteral("UPDATE")}]
                << QStringLiteral("IF %1EXISTS (SELECT 1 FROM %2 WHERE %3 AND NOT (%4)) THEN %5 END IF;")
                       .arg(guard, QuoteIdentifier(t.name), same.join(QStringLiteral(" AND ")),
                           itself.join(QStringLiteral(" AND ")), refuse);
        }
    }

    QStringList sql;
    // The map's order gives a fixed order of CREATE TRIGGER statements: by table, then timing,
    // then event.
    for (const auto& [key, statements] : bodies) {
        sql << QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 FOR EACH ROW\nBEGIN\n  %5\nEND")
                   .arg(
                       QuoteIdentifier(key.table + QLatin1Char('$') + capitalized(key.timing) + capitalized(key.event)),
                       key.timing, key.event, QuoteIdentifier(key.table), statements.join(QStringLiteral("\n  ")));
    }
    return sql;
}

// All tables come first and then all triggers, because a trigger can only be created on a table
// that already exists.
QStringList MeetSchema::statements() const
{
    QStringList sql;
    for (const SchemaTable& t : tables_)
        sql << createTableSql(t.name);
    sql << triggerSql();
    return sql;
}

namespace {

// DDL goes as plain text: the server prepares none of it. A failure names
// the statement's first line and, as every failure while a meet database is
// built, carries no lost-connection code (nothing here restarts the program).
void execOrThrow(QSqlDatabase& db, const QString& sql)
{
    try {
        // The native code of the failed statement is kept in the rethrown error, with the first
        // line of the statement in front of the message.
        Statement(db, sql, QString(), RowPath::PlainText).exec();
    } catch (const DatabaseError& e) {
        throw DatabaseError(
            QStringLiteral("%1: %2").arg(sql.section(QLatin1Char('\n'), 0, 0), e.message()), 0, e.nativeCode());
    }
}

} // namespace

namespace {

// A server-wide lock (a MariaDB user lock) held from acquire() until the
// object goes. A connection may hold it more than once (MariaDB counts).
class TriggerCreationLock {
public:
    explicit TriggerCreationLock(QSqlDatabase& db)
        : db_(db)
    {
    }
    // Releases the lock only if acquire() got it. Errors are swallowed, since a destructor may run
    // while another exception is unwinding.
    ~TriggerCreationLock()
    {
        if (!held_)
            return;
        // At best: the server lets go of the lock with the connection anyway.
        try {
            Statement(db_, QStringLiteral("DO RELEASE_LOCK('orvane.create_triggers')"), QString(), RowPath::PlainText)
                .exec();
        } catch (...) {
        }
    }
    TriggerCreationLock(const TriggerCreationLock&) = delete;
    TriggerCreationLock& operator=(const TriggerCreationLock&) = delete;

    void acquire()
    {
        // A second acquire() on the same object takes nothing more. The destructor then releases
        // the lock once.
        if (held_)
            return;
        bool granted = false;
        QString code;
        try {
            // Waits up to 60 seconds for the lock. GET_LOCK returns 1 once granted, and any other
            // result counts as refused.
            Statement q(
                db_, QStringLiteral("SELECT GET_LOCK('orvane.create_triggers', 60)"), QString(), RowPath::PlainText);
            q.exec();
            // A timeout or NULL result leaves code empty. A failed statement leaves its native
            // code, which the thrown error then carries.
            granted = q.next() && q.integer(0) == 1;
        } catch (const DatabaseError& e) {
            code = e.nativeCode();
        }
        if (!granted)
            throw DatabaseError(
                QStringLiteral("cannot create the triggers: the server's trigger lock was not granted"), 0, code);
        held_ = true;
    }

private:
    QSqlDatabase& db_;
    bool held_ = false;
};

} // namespace

void DropDatabaseIfExists(QSqlDatabase& db, const QString& name)
{
    // Dropping a database drops its triggers: under the same lock as their
    // creation, for the same reason.
    TriggerCreationLock lock(db);
    lock.acquire();
    // The lock is held until the function returns, so no trigger is created anywhere on the server
    // during the drop.
    execOrThrow(db, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QuoteIdentifier(name)));
}

// The connection must already have the new database as its default, because the statements and the
// version insert use unqualified table names.
void CreateMeetTables(QSqlDatabase& db, std::uint32_t version, const MeetSchema& schema)
{
    {
        // MariaDB 10.11 leaves a table's "<table>.TRG-" backup file behind
        // when triggers are created or dropped in several databases at once;
        // the stray file then makes DROP DATABASE fail ("Directory not
        // empty"). One creator or dropper of triggers at a time on the server
        // avoids it.
        TriggerCreationLock lock(db);
        for (const QString& statement : schema.statements()) {
            // The lock is taken at the first trigger statement and held through the remaining
            // ones. Table creation before that runs without it.
            if (statement.startsWith(QLatin1String("CREATE TRIGGER")))
                lock.acquire();
            execOrThrow(db, statement);
        }
    }
    const QString cannot = QStringLiteral("cannot store the database version: %1");
    // The version is inserted through a bound value. Preparing and running are caught separately,
    // and only a failure to run keeps the server's native code.
    std::optional<Statement> q;
    try {
        q.emplace(db, QStringLiteral("INSERT INTO `DBVersion` (`Version`) VALUES (?)"), QString(), RowPath::ThroughQt);
    } catch (const DatabaseError& e) {
        throw DatabaseError(cannot.arg(e.message()));
    }
    try {
        q->exec({QVariant::fromValue<uint>(version)});
    } catch (const DatabaseError& e) {
        throw DatabaseError(cannot.arg(e.message()), 0, e.nativeCode());
    }
}

void CreateMeetDatabase(QSqlDatabase& db, const QString& name, std::uint32_t version, bool replace)
{
    // The name is checked first because it is quoted straight into DROP, CREATE and USE
    // statements.
    if (!IsValidDatabaseName(name))
        throw DatabaseError(
            QStringLiteral("\"%1\" is not a valid database name (letters, digits, _ and $, at most 64)").arg(name));
    // Build every dictionary before touching the server.
    const MeetSchema schema = MeetSchema::standard();

    // The existence check uses information_schema, so it works before the database is created or
    // chosen.
    bool exists = false;
    try {
        Statement q(db,
            SqlText {{QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?")},
                {name}},
            QString(), RowPath::ThroughQt);
        exists = q.next();
    } catch (const DatabaseError& e) {
        throw DatabaseError(e.message(), 0, e.nativeCode());
    }
    // Without replace, an existing database is never touched. With replace, it and its triggers
    // are dropped before the new one is made.
    if (exists && !replace)
        throw DatabaseError(QStringLiteral("the database \"%1\" already exists").arg(name));
    if (exists)
        DropDatabaseIfExists(db, name);
    // The database default is latin1 with the exact collation, the same as each table's default.
    execOrThrow(db,
        QStringLiteral("CREATE DATABASE %1 CHARACTER SET latin1 COLLATE %2")
            .arg(QuoteIdentifier(name), ExactCollation));
    // Any failure after CREATE DATABASE, including a failed USE, removes the half-built database.
    try {
        execOrThrow(db, QStringLiteral("USE %1").arg(QuoteIdentifier(name)));
        CreateMeetTables(db, version, schema);
    } catch (...) {
        // The drop runs under the trigger lock. The lock object of CreateMeetTables has already
        // been released during unwinding.
        try {
            DropDatabaseIfExists(db, name);
        } catch (const DatabaseError&) {
            // The creation error is the one to report.
        }
        // The rethrown error is the original one, with its native code, not any error from the
        // cleanup.
        throw;
    }
}

} // namespace orvane
