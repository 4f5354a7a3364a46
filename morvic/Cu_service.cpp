#include "Cu_service.h"

#include "Cu_employe.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Table.h"

#include <QScopeGuard>

TC_service::TC_service(QObject* owner) : TC_controleur(owner)
{
    using data::Field;
    setObjectName(QStringLiteral("C_service"));
    tb->setDatabaseName(QStringLiteral("personnel"));
    tb->setTableName(QStringLiteral("SERVICE"));
    // The fields go by the captions of the departments' window.
    tbCODE = &tb->addField(QStringLiteral("CODE"), Field::Type::String, 3)
                  .setRequired(true)
                  .setDisplayLabel(QStringLiteral("Code"));
    tbDESIGNATION = &tb->addField(QStringLiteral("DESIGNATION"), Field::Type::String, 50)
                         .setDisplayLabel(QStringLiteral("Désignation"));
}

void TC_service::DataModuleCreate(QObject* sender)
{
    TC_controleur::DataModuleCreate(sender);
    tb->open();
}

void TC_service::DataModuleDestroy(QObject* sender)
{
    TC_controleur::DataModuleDestroy(sender);
}

qint64 TC_service::masseSalariale()
{
    // An employee controller of its own, for the call alone.
    TC_employe* employe = ui::DataModule::create<TC_employe>(this);
    const auto liberer = qScopeGuard([employe] { employe->free(); });
    const data::Field& code = ensembleCourant()->fieldByName(QStringLiteral("code"));
    // No department stands there: the departments are empty.
    if (code.isNull())
        throw data::Error(data::msg::notConvertible.arg(code.displayLabel(), QStringLiteral("texte")));
    return employe->sommeSalaire(code.asString());
}
