/*
 * Works out an item's text on each call, from a field looked up by name or from the current date,
 * so nothing is kept between records.
 */
#include "report/DataText.h"
#include "report/Label.h"
#include "report/Report.h"
#include "report/SystemDate.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Field.h"
#include "data/FrenchFormat.h"

#include <QDate>

namespace report {

Label::Label(Band& band, const QString& name, const QString& caption) : PrintItem(band, name), caption(caption) {}

DataText::DataText(Band& band, const QString& name, const QString& fieldName) : PrintItem(band, name), fieldName(fieldName)
{
}

QString DataText::text() const
{
    // The item's own dataset wins over the report's; with neither set, field stays null and ends
    // in the same error as an unknown name.
    data::Dataset* source = dataset ? dataset : report().dataset;
    data::Field* field = source ? source->findField(fieldName) : nullptr;
    if (!field)
        throw data::Error(QStringLiteral("Champ inconnu dans l'état : %1").arg(fieldName));
    return field->displayText();
}

SystemDate::SystemDate(Band& band, const QString& name) : PrintItem(band, name) {}

QString SystemDate::text() const { return data::FrenchFormat::formatDate(QDate::currentDate()); }

} // namespace report
