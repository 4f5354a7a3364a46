#pragma once

#include "data/Dataset.h"

#include <memory>

namespace data {

class DataSource;
class MasterLink;
class RowWriter;

// The rows of one table, ordered by an index field list, optionally restricted to
// the rows that match the current record of a master.
class Table : public Dataset {
    Q_OBJECT
public:
    explicit Table(QObject* owner = nullptr);
    ~Table() override;

    void setTableName(const QString& name);
    const QString& tableName() const { return tableName_; }
    // Field names separated by ";"; empty names are ignored (";nom" sorts by nom).
    // Without any, rows come in primary key order.
    void setIndexFieldNames(const QString& names);
    const QString& indexFieldNames() const { return indexFieldNames_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    // The transaction each row is written in when no scoped one is open: for rows whose
    // change must first see, and hold off, what other users are writing elsewhere.
    void setWriteOptions(const Engine::TransactionOptions& options);
    bool canModify() const override { return !readOnly_; }

    // Shows the rows whose first index fields equal the master's masterFields, pair by
    // pair, in the master's current record; a new row starts with those values.
    void setMasterSource(DataSource* source);
    DataSource* masterSource() const override;
    void setMasterFields(const QString& names);
    const QString& masterFields() const { return masterFields_; }

protected:
    RowSource rowSource() override;
    void releaseRowSource() override;
    void postRow(const Row* old, Row& row) override;
    void deleteRow(const Row& row) override;
    void initNewRow(Row& row) override;
    void describeField(Field& field) override;
    QString identity(const Row& row) const override;
    QStringList orderFieldNames() const override;

private:
    void masterMoved();
    void definitionChanged();
    QStringList detailKeyFields() const;
    RowWriter& writer();

    QString tableName_;
    QString indexFieldNames_;
    QString masterFields_;
    bool readOnly_ = false;
    Engine::TransactionOptions writeOptions_;
    std::unique_ptr<MasterLink> masterLink_;
    std::vector<QVariant> masterValues_;
    std::unique_ptr<Engine::Statement> select_;
    QString selectSql_;
    std::unique_ptr<RowWriter> writer_;
};

} // namespace data
