#pragma once

#include "data/Connection.h"

#include <QString>

// Makes books as the first accounting program left them: no totals of the accounts with
// their trigger and fold, no notes for the purge, no marks of the closing entries, no
// layout written, the result and an entry's totals added up in floats, no index for the
// new entry numbers. The movements, entries and accounts stay as they are.
inline void vieillir(data::Connection& livres)
{
    livres.runScript(QStringLiteral(
        "set term ^ ;\n"
        "create or alter procedure resultat returns (res double precision) as begin "
        "select coalesce(sum(m.credit), 0) - coalesce(sum(m.debit), 0) from mouvement m "
        "join compte c on c.numcpte = m.numcpte where c.typecpte in (3, 4) into :res; suspend; end^\n"
        "create or alter procedure sommedebitecr (ecr integer) returns (val double precision) as begin "
        "select sum(debit) from mouvement where numecr = :ecr into :val; suspend; end^\n"
        "create or alter procedure sommecreditecr (ecr integer) returns (val double precision) as begin "
        "select sum(credit) from mouvement where numecr = :ecr into :val; suspend; end^\n"
        "set term ; ^\n"
        "drop trigger mouvement_totaux;\n"
        "drop procedure tasser_totaux;\n"
        "drop function dixmilliemes;\n"
        "drop table totalcompte;\n"
        "drop table totalpurge;\n"
        "drop table regroupement;\n"
        "drop table versionlivres;\n"
        "drop index ix_ecriture_numecr_desc;\n"));
}
