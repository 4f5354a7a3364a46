#pragma once

#include "data/Connection.h"

#include <QString>

// Makes books as the program left them before entries could be validated and every
// change was recorded, nor an account's movements were kept in order by entry: layout 2.
inline void avantValidation(data::Connection& livres)
{
    livres.runScript(QStringLiteral(
        "drop trigger ecriture_validee;\n"
        "drop trigger mouvement_valide;\n"
        "drop trigger validation_definitive;\n"
        "drop trigger validationlivres_definitive;\n"
        "drop trigger compte_journal;\n"
        "drop trigger ecriture_journal;\n"
        "drop trigger mouvement_journal;\n"
        "drop trigger validationlivres_journal;\n"
        "drop trigger purgeexercice_journal;\n"
        "drop trigger journalmodif_inalterable;\n"
        "drop procedure valider_ecritures;\n"
        "drop procedure noter_modification;\n"
        "drop function purge_en_cours;\n"
        "drop function montant_fr;\n"
        "drop function date_fr;\n"
        "drop table validation;\n"
        "drop table validationlivres;\n"
        "drop table purgeexercice;\n"
        "drop table journalmodif;\n"
        "drop exception e_ecriture_validee;\n"
        "drop exception e_mouvement_valide;\n"
        "drop exception e_periode_validee;\n"
        "drop exception e_validation_definitive;\n"
        "drop exception e_validation_impossible;\n"
        "drop exception e_journal_inalterable;\n"
        "drop sequence gen_journalmodif;\n"
        "drop role saisie;\n"
        "drop index ix_mouvement_compte_ecriture;\n"
        "update versionlivres set version = 2;\n"));
}

// Makes books as the first accounting program left them: no totals of the accounts with
// their trigger and fold, no notes for the purge, no marks of the closing entries, no
// layout written, the result and an entry's totals added up in floats, no index for the
// new entry numbers nor for an account's movements by entry. The movements, entries and
// accounts stay as they are.
inline void vieillir(data::Connection& livres)
{
    avantValidation(livres);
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
