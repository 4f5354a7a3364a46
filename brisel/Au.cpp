#include "Au.h"

#include "Ru.h"
#include "data/Connection.h"
#include "report/Report.h"

TA_* A_ = nullptr;

TA_::TA_(QObject* owner) : ui::DataModule(owner), db(new data::Connection(this))
{
    db->setObjectName(QStringLiteral("db"));
    db->setDatabaseName(QStringLiteral("maBase"));
    // The configured database the program reaches, with its user and password. The
    // template's is the one named like the connection; scripts/new-program gives a new
    // program its own, as "IBCompta" is the accounting program's.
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
