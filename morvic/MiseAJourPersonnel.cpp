#include "MiseAJourPersonnel.h"

#include "data/Connection.h"
#include "data/SchemaChange.h"
#include "data/SqlText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Where the catalogue lists each kind of object the schema makes beside its tables.
struct Genre {
    const char* mot;
    const char* catalogue;
};

constexpr Genre genres[] = {
    {"collation", "select count(*) from rdb$collations where rdb$collation_name = ?"},
    {"domain", "select count(*) from rdb$fields where rdb$field_name = ?"},
    {"exception", "select count(*) from rdb$exceptions where rdb$exception_name = ?"},
    // Earlier books add up the payroll in an integer, which a large department overflows.
    {"procedure", "select count(*) from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = "
                  "p.rdb$field_source where p.rdb$procedure_name = ? and p.rdb$parameter_type = 1 "
                  "and f.rdb$field_type = 16"},
    {"trigger", "select count(*) from rdb$triggers where rdb$trigger_name = ?"},
};

// Columns that earlier books declare without the domain that gives them their order, and
// the length of that domain.
struct Colonne {
    const char* table;
    const char* colonne;
    const char* domaine;
    int longueur;
};

constexpr Colonne colonnes[] = {
    {"EMPLOYE", "NOM", "NOM_EMPLOYE", 30},
    {"SERVICE", "DESIGNATION", "DESIGNATION_SERVICE", 50},
};

bool compte(data::Connection& personnel, const QString& comptage, const std::vector<QVariant>& valeurs)
{
    return personnel.execute(comptage, valeurs)[0].toInt() > 0;
}

bool domaineDe(data::Connection& personnel, const Colonne& c)
{
    return compte(personnel,
                  QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = ? "
                                 "and rdb$field_name = ? and rdb$field_source = ?"),
                  {QString::fromLatin1(c.table), QString::fromLatin1(c.colonne), QString::fromLatin1(c.domaine)});
}

} // namespace

void MiseAJourPersonnel::appliquer(data::Connection& personnel, const QString& schema)
{
    static const QRegularExpression creation(QStringLiteral("^create\\s+(\\w+)\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // In the schema's order, so that what a step uses is made before it; the tables are
    // there in every staff book.
    for (const QString& instruction : data::SqlText::statements(schema)) {
        const QRegularExpressionMatch m = creation.match(instruction);
        const QString mot = m.captured(1).toLower();
        const auto genre = std::find_if(std::begin(genres), std::end(genres),
                                        [&mot](const Genre& g) { return mot == QLatin1String(g.mot); });
        if (!m.hasMatch() || genre == std::end(genres))
            continue;
        const QString nom = m.captured(2).toUpper();
        const auto fait = [&] { return compte(personnel, QString::fromLatin1(genre->catalogue), {nom}); };
        if (fait())
            continue;
        // Code already in the books is replaced by the schema's.
        const bool code = mot == QLatin1String("procedure") || mot == QLatin1String("trigger");
        data::makeSchemaObject(personnel, code ? QStringLiteral("create or alter") + instruction.mid(6) : instruction, fait);
    }
    // A column another program made wider keeps its texts, in the order of their bytes.
    const QString assezCourte = QStringLiteral(
        "select count(*) from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
        "where r.rdb$relation_name = ? and r.rdb$field_name = ? and f.rdb$character_length <= ?");
    for (const Colonne& c : colonnes)
        if (!domaineDe(personnel, c)
            && compte(personnel, assezCourte, {QString::fromLatin1(c.table), QString::fromLatin1(c.colonne), c.longueur}))
            data::makeSchemaObject(personnel,
                  QStringLiteral("alter table %1 alter %2 type %3")
                      .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.colonne), QString::fromLatin1(c.domaine)),
                  [&] { return domaineDe(personnel, c); });
}
