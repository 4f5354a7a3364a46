// A detail query linked to a master: the first line names the master's fields that
// lead (parted by ";", also the master's columns), the second the detail's fields that
// follow them, the next lines are the detail's SQL. The link writes its condition into
// those lines; each ":name" of the text then becomes a positional parameter that takes
// the value of the master's field of that name as the master moves, or stays null when
// the master has none. Unlinking takes the condition out again.
#include "LiaisonRequete.h"
#include "MemoryEngine.h"

#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Field.h"
#include "data/Query.h"
#include "data/SqlText.h"

#include <QDate>
#include <cstdint>
#include <cstdlib>

namespace {

using data::Engine;

const QString masterSql = QStringLiteral("select * from MAITRE");

struct Books {
    std::shared_ptr<fuzz::MemoryEngine> engine;
    data::Query master;
    data::DataSource source;
    data::Query detail;
};

Books* books = nullptr;

// The master's columns take these kinds in turn, over two rows.
const Engine::ColumnType kinds[] = {Engine::ColumnType::Integer, Engine::ColumnType::Text, Engine::ColumnType::Date,
                                    Engine::ColumnType::Double, Engine::ColumnType::BigInt};
QVariant masterValue(size_t column, int row)
{
    switch (column % std::size(kinds)) {
    case 0: return row == 0 ? QVariant(10) : QVariant();
    case 1: return row == 0 ? QVariant(QStringLiteral("Comptabilité")) : QVariant(QStringLiteral("O'Brien"));
    case 2: return QDate(2024, 1 + row, 31 - row * 2);
    case 3: return row == 0 ? 5000.5 : -0.0;
    default: return row == 0 ? qlonglong(-1) : qlonglong(9223372036854775807LL);
    }
}

void setMaster(const QStringList& names)
{
    fuzz::MemoryEngine::Result result;
    for (size_t i = 0; i < size_t(names.size()); ++i) {
        const QString& n = names[qsizetype(i)];
        result.columns.push_back({n, n, QStringLiteral("MAITRE"), kinds[i % std::size(kinds)], 40, 0, true});
    }
    for (int row = 0; row < 2; ++row) {
        std::vector<QVariant> values;
        for (size_t i = 0; i < size_t(names.size()); ++i)
            values.push_back(masterValue(i, row));
        result.rows.push_back(values);
    }
    books->engine->setResult(masterSql, std::move(result));
}

bool same(const QVariant& a, const QVariant& b)
{
    return a.isNull() ? b.isNull() : !b.isNull() && a == b;
}

// The detail was opened with the master's current value of each parameter it names.
void checkParams(const data::SqlText::Positional& text)
{
    if (text.sql == masterSql)
        return;
    const std::vector<QVariant>& params = books->engine->lastParams();
    if (params.size() != size_t(text.names.size()))
        abort();
    const bool onRecord = books->master.isActive() && !books->master.isEmpty();
    for (size_t i = 0; i < params.size(); ++i) {
        const data::Field* field = books->master.isActive() ? books->master.findField(text.names[qsizetype(i)]) : nullptr;
        const QVariant expected = field && onRecord ? field->value() : QVariant();
        if (!same(params[i], expected))
            abort();
    }
}

// Unlinking gives the text back: exactly when the link added its "where" line; with
// the query's "where" line split, as that line cut before its "where" and the rest.
void checkUnlinking(const QStringList& original, QStringList linked, LiaisonRequete::Forme forme)
{
    if (linked.size() != original.size() + (forme == LiaisonRequete::WhereAjoute ? 1 : 2))
        abort();
    LiaisonRequete::delier(linked, forme);
    if (forme == LiaisonRequete::WhereAjoute) {
        if (linked != original)
            abort();
        return;
    }
    if (linked.size() != original.size() + 1)
        abort();
    qsizetype w = 0;
    while (!original.at(w).contains(QStringLiteral("where")))
        ++w;
    const QString& split = original.at(w);
    const qsizetype after = split.indexOf(QStringLiteral("where")) + 5;
    if (after < split.size() && split.at(after) == u' ' && linked.at(w) + linked.at(w + 1) != split)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    books = new Books;
    books->engine = fuzz::MemoryEngine::openBooks(QStringLiteral("liens"));
    books->master.setDatabaseName(QStringLiteral("liens"));
    books->detail.setDatabaseName(QStringLiteral("liens"));
    books->source.setDataset(&books->master);
    books->detail.setMasterSource(&books->source);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size)).split(u'\n');
    const QString masterNames = lines.takeFirst();
    const QString detailNames = lines.isEmpty() ? QString() : lines.takeFirst();
    const QStringList masterFields = masterNames.split(u';').mid(0, 8);

    const QStringList original = lines;
    const LiaisonRequete::Forme forme = LiaisonRequete::lier(lines, masterNames, detailNames);
    checkUnlinking(original, lines, forme);

    data::Query& master = books->master;
    data::Query& detail = books->detail;
    try {
        // The master's text changes only with its columns: it keeps its plan otherwise.
        static QStringList lastMasterFields;
        if (masterFields != lastMasterFields || !master.isPrepared()) {
            master.close();
            setMaster(masterFields);
            master.setSql({masterSql});
            lastMasterFields = masterFields;
        }
        master.open();

        detail.setSql(lines);
        const data::SqlText::Positional text = data::SqlText::positional(lines.join(u'\n'));
        detail.open();
        checkParams(text);
        master.next();
        checkParams(text);
        master.close();
        detail.close();
        detail.open();
        checkParams(text);
        data::SqlText::statements(lines.join(u'\n'));
    } catch (const data::Error& e) {
        if (e.message().isEmpty())
            abort();
    }
    detail.close();
    return 0;
}
