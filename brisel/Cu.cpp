#include "Cu.h"

#include "data/Connection.h"
#include "data/Table.h"

TC_::TC_(QObject* owner) : TC_controleur(owner)
{
    tb->setTableName(QStringLiteral("RDB$DATABASE"));
    tbCHARSET = &tb->addField(QStringLiteral("RDB$CHARACTER_SET_NAME"), data::Field::Type::String, 63)
                     .setDisplayLabel(QStringLiteral("Jeu de caractères"));
}

void TC_::DataModuleCreate(QObject* sender)
{
    // The base's first: it forgets any query and sort of an earlier life, then the table
    // opens. Without its books the template still shows its window, empty: the connection
    // has told why.
    TC_controleur::DataModuleCreate(sender);
    if (data::Connection::isConnected(tb->databaseName()))
        tb->open();
}
