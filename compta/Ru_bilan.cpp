/*
 * Supplies the title and group names; type 1 prints "Actif", another type "Passif".
 */
#include "Ru_bilan.h"

TR_bilan* R_bilan = nullptr;

TR_bilan::TR_bilan(QObject* owner)
    : TR_etatParType(owner, QStringLiteral("Bilan"), QStringLiteral("IF(typeCpte=1,'Actif','Passif')"))
{
    setObjectName(QStringLiteral("R_bilan"));
}
