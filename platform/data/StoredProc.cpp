/*
 * Calls one stored procedure whose parameter list is read from the database's system tables.
 * Asking for parameters or executing goes through prepare(), which does its work once and again
 * after the name is set. Inputs are sent by position, and the returned row is spread over the
 * output parameters in the same order.
 */
#include "data/StoredProc.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/SqlText.h"

#include <QStringList>

namespace data {

StoredProc::StoredProc(QObject* owner) : QObject(owner) {}

StoredProc::~StoredProc() = default;

// params_ is left alone so that the next prepare() can carry values over by name.
void StoredProc::setProcName(const QString& name)
{
    procName_ = name;
    statement_.reset();
}

void StoredProc::prepare()
{
    if (statement_)
        return;
    // The name is joined into the SQL text, where a marker cannot stand, so only a plain
    // identifier passes.
    if (!SqlText::isIdentifier(procName_))
        throw Error(msg::badIdentifier.arg(procName_));
    Connection& c = Connection::named(databaseName_);
    Engine::Transaction& t = c.readTransaction();
    // The engine stores unquoted names in upper case, and the lookups below compare exactly.
    const QString name = procName_.toUpper();
    // Sorting by type first puts the inputs (0) before the outputs, each group in parameter number
    // order, which the markers and execProc() rely on.
    auto described = c.attachment().prepare(
        t, QStringLiteral("select trim(rdb$parameter_name), rdb$parameter_type from rdb$procedure_parameters "
                          "where rdb$procedure_name = ? order by rdb$parameter_type, rdb$parameter_number"));
    auto cursor = described->openCursor(t, {name});
    std::vector<Param> next;
    std::vector<QVariant> row;
    int inputs = 0;
    while (cursor->fetch(row)) {
        const bool input = row[1].toInt() == 0;
        Param p(row[0].toString(), input ? Param::Direction::Input : Param::Direction::Output);
        for (const Param& old : params_)
            if (old.name().compare(p.name(), Qt::CaseInsensitive) == 0)
                p.setValue(old.value());
        inputs += input ? 1 : 0;
        next.push_back(p);
    }
    cursor->close();
    // A procedure without parameters yields no rows above either, so its existence is checked
    // separately.
    auto exists = c.attachment().prepare(t, QStringLiteral("select 1 from rdb$procedures where rdb$procedure_name = ?"));
    auto check = exists->openCursor(t, {name});
    const bool found = check->fetch(row);
    check->close();
    if (!found)
        throw Error(msg::procedureNotFound.arg(procName_));
    QStringList marks;
    for (int i = 0; i < inputs; ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("execute procedure ") + name;
    // Two inputs give "(?, ?)"; with none the parentheses are left out.
    if (inputs > 0)
        sql += QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    statement_ = c.attachment().prepare(t, sql);
    // Replaced last, so a failure above keeps the former list.
    params_ = std::move(next);
}

std::vector<Param>& StoredProc::params()
{
    prepare();
    return params_;
}

Param& StoredProc::paramByName(const QString& name)
{
    prepare();
    for (Param& p : params_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw Error(msg::paramNotFound.arg(name, procName_));
}

void StoredProc::execProc()
{
    prepare();
    std::vector<QVariant> inputs;
    for (const Param& p : params_)
        if (p.direction() == Param::Direction::Input)
            inputs.push_back(p.value());
    Connection& c = Connection::named(databaseName_);
    std::vector<QVariant> outputs;
    c.write([&](Engine::Transaction& t) { outputs = statement_->execute(t, inputs); });
    // Outputs the returned row does not cover become null rather than keep an earlier result.
    size_t i = 0;
    for (Param& p : params_)
        if (p.direction() == Param::Direction::Output)
            p.setValue(i < outputs.size() ? outputs[i++] : QVariant());
}

} // namespace data
