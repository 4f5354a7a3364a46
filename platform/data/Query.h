#pragma once

#include "data/Dataset.h"
#include "data/Param.h"

#include <QStringList>
#include <memory>

namespace data {

class DataSource;
class MasterLink;
class RowWriter;

// An SQL text kept as a list of lines, with ":name" parameters. With a master data
// source, each parameter named after a field of the master takes that field's value
// in the master's current record, and the query runs again when that record changes.
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(QObject* owner = nullptr);
    ~Query() override;

    // The lines of the text. Changing them closes the query and drops its plan.
    const QStringList& sql() const { return lines_; }
    void setSql(const QStringList& lines);
    int lineCount() const { return int(lines_.size()); }
    QString line(int index) const;
    void setLine(int index, const QString& text);
    void insertLine(int index, const QString& text);
    void deleteLine(int index);
    void appendLine(const QString& text);

    std::vector<Param>& params() { return params_; }
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);
    // Values by position, in the order the parameters first appear in the text.
    void setParamValues(const std::vector<QVariant>& values);

    void setMasterSource(DataSource* source);
    DataSource* masterSource() const override;

    void prepare();
    void unprepare();
    bool isPrepared() const { return statement_ != nullptr; }

    // A live result lets the user edit its rows and post them to the one table they come from.
    void setRequestLive(bool live) { requestLive_ = live; }
    bool requestLive() const { return requestLive_; }
    bool canModify() const override;

    // Runs a statement that returns no rows; gives the number of rows it touched.
    quint64 execSQL();

protected:
    RowSource rowSource() override;
    void releaseRowSource() override;
    void postRow(const Row* old, Row& row) override;
    void deleteRow(const Row& row) override;
    QString identity(const Row& row) const override;

private:
    void textChanged();
    void masterMoved();
    std::vector<QVariant> values() const;
    RowWriter* writer();

    QStringList lines_;
    std::vector<Param> params_;
    QStringList positions_;  // parameter name of each "?" of the prepared text
    std::unique_ptr<MasterLink> masterLink_;
    std::vector<QVariant> usedValues_;
    std::unique_ptr<Engine::Statement> statement_;
    bool requestLive_ = false;
    std::unique_ptr<RowWriter> writer_;
    bool writerChecked_ = false;
};

} // namespace data
