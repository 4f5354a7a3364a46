#pragma once

#include "data/Engine.h"
#include "data/Param.h"

#include <QObject>
#include <memory>
#include <vector>

namespace data {

// A stored procedure run for its output parameters (EXECUTE PROCEDURE).
class StoredProc : public QObject {
    Q_OBJECT
public:
    explicit StoredProc(QObject* owner = nullptr);
    ~StoredProc() override;

    void setDatabaseName(const QString& name) { databaseName_ = name; }
    const QString& databaseName() const { return databaseName_; }
    void setProcName(const QString& name);
    const QString& procName() const { return procName_; }

    // Reads the procedure's parameters from the database; done by the first execProc() too.
    void prepare();
    std::vector<Param>& params();
    Param& paramByName(const QString& name);
    // Runs the procedure with the input parameters' values and fills the output parameters.
    void execProc();

private:
    QString databaseName_;
    QString procName_;
    std::vector<Param> params_;
    std::unique_ptr<Engine::Statement> statement_;
};

} // namespace data
