#pragma once

#include "data/Engine.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace testsupport {

// An engine that hands everything to a real one and counts the steps that change the
// books or keep them: each insert, update or delete, each creation of a table, an index or
// code, the commit of a transaction that wrote, and each backup.
// A test makes one step fail, as a full disk or a refusing server would, or has the
// process killed right after it, as when a desk loses its power. Set on a connection
// with setEngine, before it opens.
class FaultyEngine final : public data::Engine {
public:
    explicit FaultyEngine(std::shared_ptr<data::Engine> real = data::Engine::firebird());
    ~FaultyEngine() override;

    // What the user reads when the injected failure stops the work.
    static const QString failure;

    // Counts afresh from here: step k (from 1) fails with failure instead of running.
    void failAt(int step);
    // Counts afresh from here: the process is killed (SIGKILL) as soon as step k has run.
    void killAfter(int step);
    // Counts afresh from here: work runs as soon as step k has run, before the next one, as
    // another desk's work may fall at that very moment.
    void meanwhileAfter(int step, std::function<void()> work);
    // Counts afresh from here, failing nothing.
    void watch();
    // From here on, a call of the stored procedure named counts as a step, shown as
    // "execute IDNOUVELLEECR (…)", and so does the commit after it: for a procedure that
    // writes, as one that draws a number does.
    void countCalls(const QString& procedure);
    // Until the next arming, reading through a statement whose text holds part fails with
    // failure, as when the server goes while a report reads.
    void failReading(const QString& part);
    // The armed failure happened.
    bool failed() const;
    // The steps run since counting started, as "insert ECRITURE (6, 2024-12-31, Libellé)",
    // "delete MOUVEMENT (9)", "commit" or "backup".
    QStringList steps() const;

    std::unique_ptr<Attachment> attach(const ConnectParams& params) override;
    std::unique_ptr<Attachment> create(const ConnectParams& params) override;
    void backup(const ConnectParams& params, const std::function<void(QByteArrayView)>& write) override;

    struct State;

private:
    std::shared_ptr<data::Engine> real_;
    std::shared_ptr<State> state_;
};

} // namespace testsupport
