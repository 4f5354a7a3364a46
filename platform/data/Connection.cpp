/*
 * Manages one attachment to a Firebird database, from opening or creating it to closing it.
 * Explicit parameters go before the alias, and a missing embedded file may be created from the
 * default schema. Reads use the transaction in scope_'s place when scoped_ is set and a shared
 * browsing transaction otherwise; writes join scoped_ or commit a transaction of their own.
 * Prepared statements and table descriptions stay in cache_, which must be released before the
 * attachment is detached.
 */
#include "data/Connection.h"

#include "data/AliasSettings.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/SqlText.h"
#include "data/TableInfo.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <map>

namespace data {
namespace {

// Maps lower-case names to open or closed connections without owning them, so setDatabaseName and
// the destructor must take out their own entries.
QHash<QString, Connection*>& registry()
{
    static QHash<QString, Connection*> connections;
    return connections;
}

// The embedded engine keeps its lock files in FIREBIRD_LOCK; the system's folder
// belongs to the firebird group, so each user gets a folder of their own.
void ensureLockFolder()
{
    // A folder already chosen is respected. This test also ends later calls early, since the
    // variable set below holds for the whole process.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isWritable())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = base + QStringLiteral("/gestion-firebird");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

// Turns the source text of a column default into a value: "default 'l''an'" gives l'an, "DEFAULT
// 0" the integer 0 and "default 1.5" a double. Anything else, such as CURRENT_DATE, gives a null
// value.
QVariant parseDefault(const QString& source)
{
    static const QRegularExpression keyword(QStringLiteral("^\\s*default\\s+"), QRegularExpression::CaseInsensitiveOption);
    QString text = source;
    text.remove(keyword);
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')) && text.size() >= 2)
        return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    if (ok)
        return d;
    return {};
}

} // namespace

const TableInfo::Column* TableInfo::column(const QString& columnName) const
{
    for (const Column& c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Statements are keyed by their positional SQL, tables by their catalogue name. A map keeps its
// elements in place when others are added, so the references handed out last until the entries are
// cleared.
struct Connection::Cache {
    std::map<QString, std::unique_ptr<Engine::Statement>> statements;
    std::map<QString, TableInfo> tables;
};

Connection::Connection(QObject* owner) : QObject(owner), engine_(Engine::firebird()), cache_(std::make_unique<Cache>()) {}

// An Error must not leave a destructor, so one from close is swallowed here.
Connection::~Connection()
{
    try {
        close();
    } catch (const Error&) {
        // Closing a connection the server already dropped has nothing left to release.
    }
    auto& r = registry();
    const QString key = databaseName_.toLower();
    // Another connection may have taken the same name since, and its entry must stay.
    if (r.value(key) == this)
        r.remove(key);
}

// The latest connection to take a name replaces the earlier one in the registry. An empty name
// leaves the connection unregistered.
void Connection::setDatabaseName(const QString& name)
{
    auto& r = registry();
    if (r.value(databaseName_.toLower()) == this)
        r.remove(databaseName_.toLower());
    databaseName_ = name;
    if (!name.isEmpty())
        r.insert(name.toLower(), this);
}

// Throws for a name that is registered but not open, just as for an unknown one. Case does not
// matter.
Connection& Connection::named(const QString& databaseName)
{
    Connection* c = registry().value(databaseName.toLower());
    if (!c || !c->isOpen())
        throw Error(msg::noConnection.arg(databaseName));
    return *c;
}

bool Connection::isConnected(const QString& databaseName)
{
    const Connection* c = registry().value(databaseName.toLower());
    return c && c->isOpen();
}

void Connection::open()
{
    if (isOpen())
        return;
    ensureLockFolder();
    // Explicit parameters bypass the alias file, and a missing database is then an error, never
    // created.
    if (!params_.database.isEmpty()) {
        attach(params_, params_.database, false);
        return;
    }
    openAlias();
}

void Connection::openAlias()
{
    std::optional<AliasSettings::Entry> entry = AliasSettings::find(aliasName_);
    // An unknown alias gets embedded books of its own only when there is a schema to build them
    // from.
    if (!entry && !defaultSchema_.isEmpty())
        entry = AliasSettings::addEmbeddedDefault(aliasName_);
    if (!entry)
        throw Error(msg::aliasNotConfigured.arg(aliasName_, AliasSettings::filePath()));
    const Engine::ConnectParams params{entry->database, entry->user,      entry->password,
                                       entry->replySeconds, entry->wireCrypt, entry->role};
    // The alias's permission to create is not enough: without a schema the new database would be
    // empty.
    attach(params, aliasName_, entry->createIfMissing && !defaultSchema_.isEmpty());
}

void Connection::attach(const Engine::ConnectParams& params, const QString& shownName, bool mayCreate)
{
    const bool local = params.server().isEmpty();
    if (local && mayCreate && !QFileInfo::exists(params.database)) {
        QDir().mkpath(QFileInfo(params.database).absolutePath());
        // Lent to create, which reads its settings from params_, and emptied again on both paths.
        // Left filled, they would make the next open take them as explicit parameters and skip the
        // alias.
        params_ = params;
        try {
            create(defaultSchema_);
        } catch (...) {
            params_ = {};
            // Half-made books would be opened as they are next time: the next open starts afresh.
            QFile::remove(params.database);
            throw;
        }
        params_ = {};
        return;
    }
    try {
        attachment_ = engine_->attach(params);
        attached_ = params;
    } catch (const Error& e) {
        // Changes the message for the user but keeps the engine's text, code and kind, so that
        // callers can still tell the cases apart.
        auto again = [&](const QString& message) { return Error(message, e.engineText(), e.engineCode(), e.kind()); };
        // The engine may report a missing local file as another kind of error, so the disk is
        // asked as well, before the other kinds are tried.
        if (e.kind() == Error::Kind::FileMissing || (local && !QFileInfo::exists(params.database)))
            throw again(msg::databaseFileMissing.arg(shownName, params.database));
        if (e.kind() == Error::Kind::Login)
            throw again(msg::loginRefused.arg(shownName));
        if (e.kind() == Error::Kind::Encryption)
            throw again(msg::encryptionMismatch.arg(shownName));
        if (e.kind() == Error::Kind::Unreachable)
            throw again(msg::serverUnreachable.arg(shownName, e.engineText()));
        if (e.kind() == Error::Kind::InUse)
            throw again(msg::databaseInUse.arg(shownName));
        throw Error(msg::cannotOpenDatabase.arg(shownName, e.engineText()), e.engineText(), e.engineCode());
    }
}

// Takes the database and login from params_, which must be filled beforehand. If the script fails,
// the connection is closed again before the error goes on.
void Connection::create(const QString& schemaScript)
{
    ensureLockFolder();
    attachment_ = engine_->create(params_);
    attached_ = params_;
    if (params_.server().isEmpty())
        QFile::setPermissions(params_.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        runScript(schemaScript);
    } catch (...) {
        close();
        throw;
    }
}

// The order matters. Listeners hear closing while the attachment still works, then pending work is
// rolled back, and statements and the browsing transaction go before the detach they depend on.
// Closing twice does nothing more.
void Connection::close()
{
    if (!attachment_)
        return;
    emit closing();
    // Work still pending is abandoned, as when its Transaction is left without commit.
    if (scoped_)
        scoped_->rollback();
    cache_ = std::make_unique<Cache>();
    browse_.reset();
    // Moved out first, so attachment_ is already empty if detach throws.
    auto attachment = std::move(attachment_);
    attachment->detach();
}

Engine::Attachment& Connection::attachment()
{
    if (!attachment_)
        throw Error(msg::noConnection.arg(databaseName_.isEmpty() ? aliasName_ : databaseName_));
    return *attachment_;
}

// Inside a scope, reads see the scope's own uncommitted changes. Outside, one browsing transaction
// is begun at first need and replaced once it is no longer active.
Engine::Transaction& Connection::readTransaction()
{
    if (scoped_)
        return scoped_->engineTransaction();
    if (!browse_ || !browse_->isActive())
        browse_ = attachment().begin({Engine::TransactionMode::Browse});
    return *browse_;
}

namespace {

// Rows read beforehand, handed out as a cursor would.
class HeldCursor final : public Engine::Cursor {
public:
    explicit HeldCursor(std::vector<std::vector<QVariant>> rows) : rows_(std::move(rows)) {}
    bool fetch(std::vector<QVariant>& row) override
    {
        if (next_ >= rows_.size())
            return false;
        // The row is moved out, so each one can be handed out once.
        row = std::move(rows_[next_++]);
        return true;
    }
    void close() override { next_ = rows_.size(); }

private:
    std::vector<std::vector<QVariant>> rows_;
    size_t next_ = 0;
};

} // namespace

// Without a scope, all rows are read in one snapshot, so changes committed by others meanwhile
// cannot mix into the result. The snapshot ends before the caller sees the first row, at the price
// of holding the whole result in memory.
std::unique_ptr<Engine::Cursor> Connection::readOnOneView(Engine::Statement& statement, const std::vector<QVariant>& params)
{
    if (scoped_)
        return statement.openCursor(scoped_->engineTransaction(), params);
    const auto view = begin({Engine::TransactionMode::Browse, Engine::Isolation::Snapshot});
    std::vector<std::vector<QVariant>> rows;
    {
        // The inner block destroys the cursor before its transaction commits.
        const auto cursor = statement.openCursor(*view, params);
        std::vector<QVariant> row;
        while (cursor->fetch(row))
            rows.push_back(row);
        cursor->close();
    }
    view->commit();
    return std::make_unique<HeldCursor>(std::move(rows));
}

std::unique_ptr<Engine::Transaction> Connection::begin(const Engine::TransactionOptions& options)
{
    try {
        return attachment().begin(options);
    } catch (const Error& e) {
        // Reserving tables waited in vain for the other users writing them.
        if (!options.protectedTables.isEmpty()
            && (e.kind() == Error::Kind::Reserved || e.message() == msg::lockConflict))
            throw Error(msg::tablesBusy, e.engineText(), e.engineCode(), Error::Kind::Reserved);
        // Always throws, so no return is needed after it.
        rethrow(e);
    }
}

// Puts reservedMessage_ in place of the text when tables are reserved by others and such a message
// was set. Otherwise the error goes on as it came.
void Connection::rethrow(const Error& e) const
{
    if (e.kind() == Error::Kind::Reserved && !reservedMessage_.isEmpty())
        throw Error(reservedMessage_, e.engineText(), e.engineCode(), e.kind());
    throw e;
}

// Inside a scope, options are not used and the commit is left to the scope. Otherwise work gets a
// transaction of its own, and an exception from work skips the commit.
void Connection::write(const std::function<void(Engine::Transaction&)>& work, const Engine::TransactionOptions& options)
{
    try {
        if (scoped_) {
            work(scoped_->engineTransaction());
            return;
        }
        auto transaction = attachment().begin(options);
        work(*transaction);
        transaction->commit();
    } catch (const Error& e) {
        rethrow(e);
    }
}

Engine::Statement& Connection::cachedStatement(Engine::Transaction& transaction, const QString& sql)
{
    // Plans are kept for the few texts a program sends again and again; a text made up
    // on the fly must not make the cache grow without end.
    constexpr size_t kept = 64;
    // A new text arriving when 64 are held drops them all, and then stands alone; a text already
    // held never triggers this. A reference from an earlier call may therefore be gone after the
    // next one.
    if (cache_->statements.size() >= kept && !cache_->statements.contains(sql))
        cache_->statements.clear();
    // If prepare throws, the slot stays empty and the next call with this text prepares it again.
    auto& slot = cache_->statements[sql];
    if (!slot)
        slot = attachment().prepare(transaction, sql);
    return *slot;
}

// The positional form of the text is what is prepared and cached, so params must follow its order.
// The row is filled inside write and returned after the commit, or within the open scope.
std::vector<QVariant> Connection::execute(const QString& sql, const std::vector<QVariant>& params)
{
    std::vector<QVariant> row;
    write([&](Engine::Transaction& t) {
        row = cachedStatement(t, SqlText::positional(sql).sql).execute(t, params);
    });
    return row;
}

void Connection::forEachRow(const QString& sql, const std::vector<QVariant>& params,
                            const std::function<void(const std::vector<QVariant>&)>& read)
{
    Engine::Transaction& t = readTransaction();
    // Prepared apart from the cache, so read may call execute without the statement vanishing
    // under the open cursor.
    auto statement = attachment().prepare(t, SqlText::positional(sql).sql);
    auto cursor = statement->openCursor(t, params);
    std::vector<QVariant> row;
    while (cursor->fetch(row))
        read(row);
}

void Connection::backup(const QString& file)
{
    // The backup reaches the database the open connection reached, by the same settings.
    attachment();
    // An earlier backup of the same name stays until commit puts the complete new one in its
    // place.
    QSaveFile out(file);
    // Made when called, so that it carries the file's error at that moment.
    const auto refused = [&] { return Error(msg::backupNotWritten.arg(file, out.errorString())); };
    if (!out.open(QIODevice::WriteOnly))
        throw refused();
    engine_->backup(attached_, [&](QByteArrayView piece) {
        // A piece written only in part counts as a failure, and the exception leaves before
        // commit.
        if (out.write(piece.data(), piece.size()) != piece.size())
            throw refused();
    });
    if (!out.commit())
        throw refused();
    // A backup holds the whole books, as the books' own file does.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void Connection::runScript(const QString& script)
{
    static const QRegularExpression commit(QStringLiteral("^commit(\\s+work)?$"), QRegularExpression::CaseInsensitiveOption);
    // Each statement stands alone, as isql runs a schema with automatic DDL commits.
    for (const QString& statement : SqlText::statements(script)) {
        // Outside a scope each statement is committed by its own write, so a "commit" or "commit
        // work" in the script has nothing left to do.
        if (commit.match(statement).hasMatch())
            continue;
        write([&](Engine::Transaction& t) {
            auto prepared = attachment().prepare(t, statement);
            prepared->execute(t, {});
        });
    }
    // The script may have changed tables, so their descriptions must be read again.
    cache_->tables.clear();
}

const TableInfo& Connection::tableInfo(const QString& table)
{
    // Firebird stores unquoted names in capitals, so employe is looked up as EMPLOYE; a name that
    // is no plain identifier is taken as written.
    const QString name = SqlText::isIdentifier(table) ? table.toUpper() : table;
    auto found = cache_->tables.find(name);
    if (found != cache_->tables.end())
        return found->second;

    TableInfo info;
    info.name = name;
    Engine::Transaction& t = readTransaction();
    // Each query passed here takes the table name as its single parameter.
    auto readAll = [&](const QString& sql) {
        auto statement = attachment().prepare(t, sql);
        auto cursor = statement->openCursor(t, {name});
        std::vector<std::vector<QVariant>> rows;
        std::vector<QVariant> row;
        while (cursor->fetch(row))
            rows.push_back(row);
        return rows;
    };
    // Columns come in their declared order. The column's own null flag and default go before those
    // of its domain.
    const auto declared = readAll(QStringLiteral(
        "select trim(rf.rdb$field_name), coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
        "coalesce(rf.rdb$default_source, f.rdb$default_source) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = ? order by rf.rdb$field_position"));
    // A table always has columns, so no rows means that the name is unknown.
    if (declared.empty())
        throw Error(msg::tableNotFound.arg(table));
    for (const auto& row : declared) {
        TableInfo::Column c;
        c.name = row[0].toString();
        c.required = row[1].toInt() != 0;
        if (!row[2].isNull())
            c.defaultValue = parseDefault(row[2].toString());
        info.columns.push_back(c);
    }
    // Types and sizes as the engine delivers them to this connection.
    auto probe = attachment().prepare(t, QStringLiteral("select * from ") + name);
    for (const Engine::Column& out : probe->outputs()) {
        for (TableInfo::Column& c : info.columns) {
            if (c.name == out.name) {
                c.type = out.type;
                c.size = out.size;
            }
        }
    }
    // Ordered by position, so a key over several columns keeps their order in the index.
    for (const auto& row : readAll(QStringLiteral(
             "select trim(s.rdb$field_name) from rdb$relation_constraints c "
             "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
             "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY' "
             "order by s.rdb$field_position")))
        info.primaryKey << row[0].toString();
    // The reference points into the cache and holds until runScript or close clears it.
    return cache_->tables.emplace(name, std::move(info)).first->second;
}

} // namespace data
