#include "Au.h"

#include "Ru.h"
#include "data/Connection.h"
#include "report/Report.h"

TA_* A_ = nullptr;

TA_::TA_(QObject* owner) : ui::DataModule(owner), db(new data::Connection(this))
{
    db->setObjectName(QStringLiteral("db"));
    db->setDatabaseName(QStringLiteral("maBase"));
    // No alias of its own: the configured database named like the connection, with its
    // user and password. A new program names its own alias, as "IBCompta".
    db->setAliasName(QStringLiteral("maBase"));
}

void TA_::DataModuleCreate(QObject*)
{
    db->open();
}

void TA_::DataModuleDestroy(QObject*)
{
    db->close();
}

void TA_::apercu()
{
    R_->rp->preview();
}
