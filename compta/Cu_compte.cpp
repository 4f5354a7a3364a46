#include "Cu_compte.h"

#include "Money.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/Table.h"

#include <optional>

namespace {

const QString masqueSomme = QStringLiteral("# ##0.00 F");
const QString masqueSolde = QStringLiteral("# ##0.00 F;;#");
const QString compteInconnu = QStringLiteral("Le compte %1 n'est pas au plan de comptes");

// Keeps null apart from zero, so an account without movements isn't taken for one whose totals
// cancel out.
std::optional<Money> montant(const data::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return Money::fromDouble(f.asFloat());
}

// The counterpart of montant: an empty optional is written as a null field value.
void ecrire(data::Field& f, const std::optional<Money>& m)
{
    f.setValue(m ? QVariant(m->toDouble()) : QVariant());
}

} // namespace

TC_compte::TC_compte(QObject* owner) : TC_controleur(owner), rq_soldes(new data::Query(this))
{
    using data::Field;
    tb->setTableName(QStringLiteral("COMPTE"));
    // The chart's fields go by the captions of its window.
    tbNUMCPTE = &tb->addField(QStringLiteral("NUMCPTE"), Field::Type::String, 10)
                     .setRequired(true)
                     .setDisplayLabel(QStringLiteral("N° de compte"));
    tbINTITULECPTE = &tb->addField(QStringLiteral("INTITULECPTE"), Field::Type::String, 50)
                          .setDisplayLabel(QStringLiteral("Intitulé"));
    tbTYPECPTE = &tb->addField(QStringLiteral("TYPECPTE"), Field::Type::SmallInt)
                      .setDisplayLabel(QStringLiteral("Type de compte"));
    // The books refuse to rename or delete an account that still has movements. For that
    // refusal to see the movements other desks are writing, an account is written once they
    // have committed, and no movement is written until it is.
    tb->setWriteOptions({data::Engine::TransactionMode::Write, data::Engine::Isolation::ReadCommitted,
                         {QStringLiteral("MOUVEMENT")}});

    rq_soldes->setName(QStringLiteral("rq_soldes"));
    rq_soldes->setDatabaseName(QStringLiteral("maBase"));
    // An account's rows of totals, which other desks add and fold, are added up on one view.
    rq_soldes->setOneView(true);
    // The totals the books keep for each account in ten-thousandths, rather than every
    // movement added up; an account without movements has none. The rows of totals are
    // read through once, in the table's order, and added up by account, however many are
    // not folded yet (a lookup each, or a walk of the index, would cost far more); a row an
    // account of the chart is added to those sums only then, so that an account without
    // movements is there too, and each account's title is found by its number. The last
    // grouping, one row an account, keeps the place of a condition on the account before it.
    rq_soldes->setSql({QStringLiteral("select compte.numCpte, intituleCpte, typeCpte, "
                                      "case when t.mouvements > 0 then t.debit / 10000e0 end as sommeDebit, "
                                      "case when t.mouvements > 0 then t.credit / 10000e0 end as sommeCredit"),
                       QStringLiteral("from (select numCpte, sum(debit) as debit, sum(credit) as credit, "
                                      "sum(mouvements) as mouvements from (select numCpte, 0 as debit, 0 as credit, "
                                      "0 as mouvements from compte union all select numCpte, sum(debit), sum(credit), "
                                      "sum(mouvements) from totalcompte group by numCpte plan (totalcompte natural)) "
                                      "totaux group by numCpte) t join compte on compte.numCpte=t.numCpte"),
                       QStringLiteral("group by compte.numCpte, intituleCpte, typeCpte, t.debit, t.credit, t.mouvements")});
    rq_soldesNUMCPTE = &rq_soldes->addField(QStringLiteral("NUMCPTE"), Field::Type::String, 10);
    rq_soldesINTITULECPTE = &rq_soldes->addField(QStringLiteral("INTITULECPTE"), Field::Type::String, 50);
    rq_soldesTYPECPTE = &rq_soldes->addField(QStringLiteral("TYPECPTE"), Field::Type::SmallInt);
    rq_soldesSOMMEDEBIT = &rq_soldes->addField(QStringLiteral("SOMMEDEBIT"), Field::Type::Float).setDisplayFormat(masqueSomme).setCurrency(true);
    rq_soldesSOMMECREDIT = &rq_soldes->addField(QStringLiteral("SOMMECREDIT"), Field::Type::Float).setDisplayFormat(masqueSomme).setCurrency(true);
    rq_soldesSolde = &rq_soldes->addField(QStringLiteral("Solde"), Field::Type::Float, 0, Field::Kind::Calculated).setCurrency(true);
    rq_soldesSoldeDebiteur = &rq_soldes->addField(QStringLiteral("SoldeDebiteur"), Field::Type::Float, 0, Field::Kind::Calculated)
                                  .setDisplayFormat(masqueSolde)
                                  .setCurrency(true);
    rq_soldesSoldeCrediteur = &rq_soldes->addField(QStringLiteral("SoldeCrediteur"), Field::Type::Float, 0, Field::Kind::Calculated)
                                   .setDisplayFormat(masqueSolde)
                                   .setCurrency(true);
    rq_soldesAffSolde = &rq_soldes->addField(QStringLiteral("AffSolde"), Field::Type::Float, 0, Field::Kind::Calculated).setCurrency(true);
    rq_soldes->onCalcFields = [this](data::Dataset& d) { rq_soldesCalcFields(d); };
}

void TC_compte::DataModuleCreate(QObject* sender)
{
    TC_controleur::DataModuleCreate(sender);
    tb->open();
    // The balances are read when first needed, not by every controller that only needs
    // the chart of accounts.
    rq_soldes->openOnDemand();
}

Money TC_compte::solde(Money debit, Money credit)
{
    return credit - debit;
}

// A query already open is closed first, so that the totals come from the books again and not from
// rows read earlier.
void TC_compte::utiliserSoldes()
{
    if (rq_soldes->isActive())
        rq_soldes->close();
    utiliserRequete(rq_soldes);
}

void TC_compte::allerAuCompte(const QString& numCpte)
{
    data::Dataset* comptes = ensembleCourant();
    for (int recNo = 1;; ++recNo) {
        bool trouve = false;
        if (!comptes->readRecord(recNo, [&] { trouve = comptes->fieldByName(QStringLiteral("NUMCPTE")).asString() == numCpte; }))
            throw data::Error(compteInconnu.arg(numCpte));
        if (trouve) {
            comptes->setRecNo(recNo);
            return;
        }
    }
}

void TC_compte::rq_soldesCalcFields(data::Dataset&)
{
    // A null total (an account without movements) gives a null balance.
    const std::optional<Money> debit = montant(*rq_soldesSOMMEDEBIT);
    const std::optional<Money> credit = montant(*rq_soldesSOMMECREDIT);
    std::optional<Money> solde;
    if (debit && credit)
        solde = TC_compte::solde(*debit, *credit);
    ecrire(*rq_soldesSolde, solde);

    // A positive balance is a credit balance; neither side is ever negative.
    if (solde && *solde > Money()) {
        ecrire(*rq_soldesSoldeDebiteur, Money());
        ecrire(*rq_soldesSoldeCrediteur, solde);
    } else {
        ecrire(*rq_soldesSoldeCrediteur, Money());
        ecrire(*rq_soldesSoldeDebiteur, solde ? std::optional<Money>(-*solde) : std::nullopt);
    }

    // Shown on the account's natural side: debit for "Actif" (1) and "Charges" (3).
    const int type = rq_soldesTYPECPTE->asInteger();
    const bool coteDebit = !rq_soldesTYPECPTE->isNull() && (type == 1 || type == 3);
    ecrire(*rq_soldesAffSolde, coteDebit && solde ? std::optional<Money>(-*solde) : solde);
}
