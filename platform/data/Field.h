#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>

namespace data {

class Dataset;

// One column of a dataset, or a value computed for each of its rows. Reads and
// writes the dataset's current record; typed text is converted the French way.
class Field {
public:
    enum class Kind { Data, Calculated, Lookup };
    enum class Type { String, SmallInt, Integer, LargeInt, Float, Date, Time, DateTime, Boolean, Bytes };

    Field(Dataset& dataset, QString name, Type type, int size, Kind kind, int index);

    // The names of a list of fields as the properties of tables and lookups give them,
    // separated by ";" ("NUMERO;DATE").
    static QStringList names(const QString& list);

    Dataset& dataset() const { return dataset_; }
    const QString& name() const { return name_; }
    // What the user knows the field by, as the window shows it ("Date"): every message
    // about the field names it so; a field without a label goes by its name.
    const QString& displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    Field& setDisplayLabel(const QString& label) { label_ = label; return *this; }
    Type type() const { return type_; }
    Kind kind() const { return kind_; }
    int size() const { return size_; }
    int index() const { return index_; }

    bool isRequired() const { return required_; }
    Field& setRequired(bool required) { required_ = required; return *this; }
    const QVariant& defaultValue() const { return default_; }
    Field& setDefaultValue(const QVariant& value) { default_ = value; return *this; }
    const QString& displayFormat() const { return displayFormat_; }
    Field& setDisplayFormat(const QString& mask) { displayFormat_ = mask; return *this; }
    // An amount of money: without a mask of its own it shows in the regional money format.
    bool isCurrency() const { return currency_; }
    Field& setCurrency(bool currency) { currency_ = currency; return *this; }
    // The range a number typed or set must lie in (a float field; whole numbers keep their
    // column's range); unbounded unless set.
    double minValue() const { return minValue_; }
    Field& setMinValue(double value) { minValue_ = value; return *this; }
    double maxValue() const { return maxValue_; }
    Field& setMaxValue(double value) { maxValue_ = value; return *this; }
    bool isReadOnly() const { return readOnly_ || kind_ != Kind::Data; }
    Field& setReadOnly(bool readOnly) { readOnly_ = readOnly; return *this; }

    // A lookup field shows resultField of the row of lookupDataset whose lookupKeyFields
    // equal this dataset's keyFields (lists separated by ";").
    Field& setLookup(Dataset* lookupDataset, const QString& keyFields, const QString& lookupKeyFields,
                     const QString& resultField);
    Dataset* lookupDataset() const { return lookupDataset_; }
    const QString& keyFields() const { return keyFields_; }
    const QString& lookupKeyFields() const { return lookupKeyFields_; }
    const QString& lookupResultField() const { return lookupResultField_; }

    // Values of the current record.
    QVariant value() const;
    // The value as read, before the record was put in edit; null in a new record.
    QVariant oldValue() const;
    void setValue(const QVariant& value);
    bool isNull() const;
    void clear() { setValue(QVariant()); }
    // Null reads as 0, an empty text or a null date; a value that does not convert is an error.
    QString asString() const;
    qint32 asInteger() const;
    double asFloat() const;
    QDate asDate() const;

    // The text shown in a control or a report: through the mask, the money format, dd/mm/yyyy.
    QString displayText() const;
    // The text offered for editing, and typed text written back (empty text is null).
    QString text() const;
    void setText(const QString& text);

    // Checks and converts a value to this field's type, or throws the French error.
    QVariant converted(const QVariant& value) const;

private:
    Dataset& dataset_;
    QString name_;
    QString label_;
    Type type_;
    int size_;
    Kind kind_;
    int index_;
    bool required_ = false;
    QVariant default_;
    QString displayFormat_;
    bool currency_ = false;
    double minValue_ = -std::numeric_limits<double>::infinity();
    double maxValue_ = std::numeric_limits<double>::infinity();
    bool readOnly_ = false;
    Dataset* lookupDataset_ = nullptr;
    QString keyFields_;
    QString lookupKeyFields_;
    QString lookupResultField_;
};

} // namespace data
