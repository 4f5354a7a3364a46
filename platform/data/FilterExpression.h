#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace data {

// A row filter condition as the programs write it, e.g.
// "typeCpte=3 or typeCpte=4" or "not (salaire > 5000) and nom <> 'O''Brien'".
// Parsed once; evaluated against each row through the field values it names.
class FilterExpression {
public:
    // Throws data::Error on a syntax error. A blank text accepts every row.
    explicit FilterExpression(const QString& text);

    // The field names used, as written, each once (regardless of case).
    QStringList fieldNames() const;

    // Throws data::Error when a field's value cannot be compared as written.
    bool matches(const std::function<QVariant(const QString& fieldName)>& valueOf) const;

private:
    struct Node;
    class Parser;

    std::shared_ptr<const Node> root_;
    QStringList fieldNames_;
};

} // namespace data
