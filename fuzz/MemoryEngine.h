#pragma once

#include "data/Engine.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace fuzz {

// An engine holding a few result sets in memory, so that the datasets of the targets
// open and move millions of times without a database: a statement prepared on the
// text of a registered result reads its rows; any other text reads one row whose
// columns are the parameters it was opened with, as "P1", "P2"...
class MemoryEngine final : public data::Engine {
public:
    struct Result {
        std::vector<Column> columns;
        std::vector<std::vector<QVariant>> rows;
    };

    // An open connection of this database name on a new memory engine, for the process.
    static std::shared_ptr<MemoryEngine> openBooks(const QString& databaseName);

    void setResult(const QString& sql, Result result);
    // The parameters the last statement not registered was opened with.
    const std::vector<QVariant>& lastParams() const { return state_->lastParams; }

    std::unique_ptr<Attachment> attach(const ConnectParams& params) override;
    std::unique_ptr<Attachment> create(const ConnectParams& params) override;
    void backup(const ConnectParams& params, const std::function<void(QByteArrayView)>& write) override;

    struct State {
        std::map<QString, Result> results;
        std::vector<QVariant> lastParams;
    };

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace fuzz
