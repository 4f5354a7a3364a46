#pragma once

#include "data/Engine.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace data {

// What the database declares about one table: its columns in order, their defaults
// and required flags, and its primary key.
struct TableInfo {
    struct Column {
        QString name;
        Engine::ColumnType type = Engine::ColumnType::Text;
        int size = 0;
        bool required = false;
        QVariant defaultValue;
    };
    QString name;
    std::vector<Column> columns;
    QStringList primaryKey;

    const Column* column(const QString& columnName) const;
};

} // namespace data
