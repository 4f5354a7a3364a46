/*
 * Wraps a real database engine so that its work can be counted and broken off at a chosen step.
 * attach() and create() wrap the real attachment, which in turn wraps the transactions and
 * statements it hands out, and all these wrappers share the one State of the engine. A step goes
 * through before(), then the real call, then after(): before() numbers it and may throw in its
 * place, after() may kill the process or run other work. The arming methods change State, so they
 * also act on connections and statements that already exist. Reads and rollbacks pass through
 * without being counted.
 */
#include "support/FaultyEngine.h"

#include "data/Error.h"

#include <QDate>
#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

namespace testsupport {

const QString FaultyEngine::failure = QStringLiteral("Erreur d'entrée-sortie sur la base de données (panne simulée)");

// count numbers the steps from 1 since the last arming, and at is the step aimed at. As count goes
// on rising, the fault strikes once: after failAt(3) the third step throws, and a retry is step 4
// and runs.
struct FaultyEngine::State {
    enum class Fault { None, Fail, Kill, Meanwhile };
    Fault fault = Fault::None;
    int at = 0;
    int count = 0;
    bool failed = false;
    QStringList steps;
    QString failReading;
    QStringList calls;  // the procedures whose calls count
    std::function<void()> meanwhile;

    // Clears what the last trial left, failReading included, but keeps calls, so a procedure named
    // once stays counted through later armings.
    void arm(Fault f, int step)
    {
        fault = f;
        at = step;
        count = 0;
        failed = false;
        steps.clear();
        failReading.clear();
    }
    // Before step: fails it when it is the one armed.
    void before(const QString& step)
    {
        ++count;
        // Thrown before the step is listed and before the real engine is reached, so steps holds
        // two entries when step 3 fails.
        if (fault == Fault::Fail && count == at) {
            failed = true;
            throw data::Error(failure);
        }
        steps << step;
    }
    // After step: the process ends there when it is the one armed.
    void after() const
    {
        // SIGKILL runs no destructor and no rollback, so the database is left as the real call
        // left it.
        if (fault == Fault::Kill && count == at)
            ::kill(::getpid(), SIGKILL);
        // Steps that the work makes through this same engine raise count past at, so it does not
        // start itself again.
        if (fault == Fault::Meanwhile && count == at)
            meanwhile();
    }
};

namespace {

using State = FaultyEngine::State;
using data::Engine;

// The text of a parameter in the list of steps. Doubles keep at most six significant digits:
// 1234.5 stays "1234.5", 1234567 becomes "1.23457e+06".
QString shown(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("null");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble());
    return v.toString();
}

// Its commit is a step only once a statement has written through it; wrote_ is never cleared
// afterwards.
class FaultyTransaction final : public Engine::Transaction {
public:
    FaultyTransaction(std::unique_ptr<Engine::Transaction> real, std::shared_ptr<State> state)
        : real_(std::move(real)), state_(std::move(state))
    {
    }
    Engine::Transaction& real() { return *real_; }
    void wrote() { wrote_ = true; }

    void commit() override
    {
        if (!wrote_) {
            real_->commit();
            return;
        }
        // When this throws, the real commit has not been tried, and rollback() still reaches the
        // real transaction.
        state_->before(QStringLiteral("commit"));
        real_->commit();
        state_->after();
    }
    void rollback() override { real_->rollback(); }
    bool isActive() const override { return real_->isActive(); }

private:
    std::unique_ptr<Engine::Transaction> real_;
    std::shared_ptr<State> state_;
    bool wrote_ = false;
};

// The real engine must be given its own transaction, not the wrapper. The cast is unchecked: t
// must come from begin() of a FaultyAttachment.
Engine::Transaction& realOf(Engine::Transaction& t)
{
    return static_cast<FaultyTransaction&>(t).real();
}

class FaultyStatement final : public Engine::Statement {
public:
    FaultyStatement(std::unique_ptr<Engine::Statement> real, const QString& sql, std::shared_ptr<State> state)
        : real_(std::move(real)), state_(std::move(state)), sql_(sql)
    {
        // Group 1 is the verb with its qualifiers, group 2 the name of the table or object.
        // "create or alter trigger t1" gives "create T1", while a select matches nothing and
        // leaves write_ empty.
        static const QRegularExpression write(
            QStringLiteral("^\\s*(insert\\s+into|delete\\s+from|update|create(?:\\s+or\\s+alter)?(?:\\s+descending|\\s+global"
                           "\\s+temporary)?\\s+\\w+)\\s+\"?(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = write.match(sql);
        if (m.hasMatch())
            write_ = m.captured(1).section(QLatin1Char(' '), 0, 0).toLower() + QLatin1Char(' ') + m.captured(2).toUpper();
        static const QRegularExpression call(QStringLiteral("^\\s*execute\\s+procedure\\s+\"?(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch c = call.match(sql);
        if (c.hasMatch())
            procedure_ = c.captured(1).toUpper();
    }

    const std::vector<Engine::Column>& inputs() const override { return real_->inputs(); }
    const std::vector<Engine::Column>& outputs() const override { return real_->outputs(); }
    bool returnsRows() const override { return real_->returnsRows(); }
    std::unique_ptr<Engine::Cursor> openCursor(Engine::Transaction& t, const std::vector<QVariant>& params) override
    {
        // An empty part is contained in any text, so without the first test every cursor would
        // fail to open.
        if (!state_->failReading.isEmpty() && sql_.contains(state_->failReading, Qt::CaseInsensitive)) {
            state_->failed = true;
            throw data::Error(FaultyEngine::failure);
        }
        return real_->openCursor(realOf(t), params);
    }
    std::vector<QVariant> execute(Engine::Transaction& t, const std::vector<QVariant>& params) override
    {
        // Looked up at each execution, so countCalls() also reaches statements already prepared. A
        // call that is not listed gives an empty step, since write_ is empty for it.
        const QString step = !procedure_.isEmpty() && state_->calls.contains(procedure_) ? QStringLiteral("execute ") + procedure_
                                                                                        : write_;
        if (step.isEmpty())
            return real_->execute(realOf(t), params);
        QStringList values;
        for (const QVariant& v : params)
            values << shown(v);
        // An insert into MOUVEMENT with the parameters 6 and null is listed as "insert MOUVEMENT
        // (6, null)"; without parameters the brackets stay empty.
        state_->before(step + QStringLiteral(" (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
        std::vector<QVariant> row = real_->execute(realOf(t), params);
        // Reached only when the real execution did not throw, so a refused write does not by
        // itself make the commit a step.
        static_cast<FaultyTransaction&>(t).wrote();
        state_->after();
        return row;
    }
    quint64 affectedRows() override { return real_->affectedRows(); }

private:
    std::unique_ptr<Engine::Statement> real_;
    std::shared_ptr<State> state_;
    QString sql_;
    QString write_;  // "insert MOUVEMENT", or empty for what changes nothing
    QString procedure_;  // the procedure the statement calls, if any
};

class FaultyAttachment final : public Engine::Attachment {
public:
    FaultyAttachment(std::unique_ptr<Engine::Attachment> real, std::shared_ptr<State> state)
        : real_(std::move(real)), state_(std::move(state))
    {
    }
    std::unique_ptr<Engine::Transaction> begin(const Engine::TransactionOptions& options) override
    {
        return std::make_unique<FaultyTransaction>(real_->begin(options), state_);
    }
    std::unique_ptr<Engine::Statement> prepare(Engine::Transaction& t, const QString& sql) override
    {
        return std::make_unique<FaultyStatement>(real_->prepare(realOf(t), sql), sql, state_);
    }
    void detach() override { real_->detach(); }

private:
    std::unique_ptr<Engine::Attachment> real_;
    std::shared_ptr<State> state_;
};

} // namespace

FaultyEngine::FaultyEngine(std::shared_ptr<data::Engine> real)
    : real_(std::move(real)), state_(std::make_shared<State>())
{
}

FaultyEngine::~FaultyEngine() = default;

void FaultyEngine::failAt(int step) { state_->arm(State::Fault::Fail, step); }
void FaultyEngine::killAfter(int step) { state_->arm(State::Fault::Kill, step); }
void FaultyEngine::watch() { state_->arm(State::Fault::None, 0); }
void FaultyEngine::meanwhileAfter(int step, std::function<void()> work)
{
    state_->arm(State::Fault::Meanwhile, step);
    state_->meanwhile = std::move(work);
}
void FaultyEngine::countCalls(const QString& procedure) { state_->calls << procedure.toUpper(); }
// To be called after the arming, since arm() clears it.
void FaultyEngine::failReading(const QString& part) { state_->failReading = part; }
bool FaultyEngine::failed() const { return state_->failed; }
QStringList FaultyEngine::steps() const { return state_->steps; }

std::unique_ptr<data::Engine::Attachment> FaultyEngine::attach(const ConnectParams& params)
{
    return std::make_unique<FaultyAttachment>(real_->attach(params), state_);
}

std::unique_ptr<data::Engine::Attachment> FaultyEngine::create(const ConnectParams& params)
{
    return std::make_unique<FaultyAttachment>(real_->create(params), state_);
}

void FaultyEngine::backup(const ConnectParams& params, const std::function<void(QByteArrayView)>& write)
{
    // When this step is the one to fail, write receives nothing.
    state_->before(QStringLiteral("backup"));
    real_->backup(params, write);
    state_->after();
}

} // namespace testsupport
