#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace data {

// A named parameter of a query or a stored procedure.
class Param {
public:
    enum class Direction { Input, Output };

    Param(QString name, Direction direction = Direction::Input) : name_(std::move(name)), direction_(direction) {}

    const QString& name() const { return name_; }
    Direction direction() const { return direction_; }
    void setDirection(Direction d) { direction_ = d; }

    const QVariant& value() const { return value_; }
    void setValue(const QVariant& v) { value_ = v; }
    void clear() { value_ = QVariant(); }
    bool isNull() const { return value_.isNull(); }

    // A null value reads as 0 or as an empty text.
    qint32 asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    QString asString() const;

private:
    QString name_;
    Direction direction_;
    QVariant value_;
};

} // namespace data
