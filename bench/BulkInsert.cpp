#include "BulkInsert.h"

#include "data/Connection.h"
#include "data/Transaction.h"

namespace bench {

namespace {

// Rows written by one execute block: it took 10 to 25% less processor time than one insert
// per row, and larger blocks saved nothing more.
constexpr int rowsPerBlock = 16;

} // namespace

BulkInsert::BulkInsert(data::Connection& connection, const QString& table, const QStringList& columnTypes)
    : connection_(connection), columns_(int(columnTypes.size()))
{
    QStringList marks;
    for (int c = 0; c < columns_; ++c)
        marks << QStringLiteral("?");
    single_ = QStringLiteral("insert into %1 values (%2)").arg(table, marks.join(QStringLiteral(", ")));
    QStringList declared;
    QString body;
    for (int r = 0; r < rowsPerBlock; ++r) {
        QStringList used;
        for (int c = 0; c < columns_; ++c) {
            const QString name = QStringLiteral("v%1_%2").arg(r).arg(c);
            declared << QStringLiteral("%1 %2 = ?").arg(name, columnTypes[c]);
            used << QStringLiteral(":") + name;
        }
        body += QStringLiteral("insert into %1 values (%2); ").arg(table, used.join(QStringLiteral(", ")));
    }
    blockText_ = QStringLiteral("execute block (%1) as begin %2end").arg(declared.join(QStringLiteral(", ")), body);
}

BulkInsert::~BulkInsert() = default;

void BulkInsert::flush()
{
    data::Engine::Transaction& t = connection_.scopedTransaction()->engineTransaction();
    const size_t perBlock = size_t(rowsPerBlock * columns_);
    size_t at = 0;
    std::vector<QVariant> params;
    for (; pending_.size() - at >= perBlock; at += perBlock) {
        // Prepared here rather than through Connection::execute, which would take the
        // block's ":variables" for parameters of its own.
        if (!block_)
            block_ = connection_.attachment().prepare(t, blockText_);
        params.assign(pending_.begin() + qsizetype(at), pending_.begin() + qsizetype(at + perBlock));
        block_->execute(t, params);
    }
    for (; at < pending_.size(); at += size_t(columns_)) {
        params.assign(pending_.begin() + qsizetype(at), pending_.begin() + qsizetype(at) + columns_);
        connection_.execute(single_, params);
    }
    pending_.clear();
}

} // namespace bench
