#include "Cu_mouvement.h"

#include "Cu_compte.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Table.h"

namespace {

const QString masqueMouvement = QStringLiteral("# ##0.00 F;- # ##0.00 F;#");
const QString masqueJointure = QStringLiteral("# ##0.00 F;;#");

data::Query* requete(QObject* owner, const QString& name, const QStringList& sql)
{
    auto* q = new data::Query(owner);
    q->setName(name);
    q->setDatabaseName(QStringLiteral("maBase"));
    q->setSql(sql);
    return q;
}

data::StoredProc* procedure(QObject* owner, const QString& name, const QString& procName)
{
    auto* p = new data::StoredProc(owner);
    p->setObjectName(name);
    p->setDatabaseName(QStringLiteral("maBase"));
    p->setProcName(procName);
    return p;
}

// A procedure's VAL as money; an entry without movements has a null total, read as 0.
Money total(data::StoredProc& p, int numEcr)
{
    p.paramByName(QStringLiteral("ECR")).setValue(numEcr);
    p.execProc();
    return Money::fromValue(p.paramByName(QStringLiteral("VAL")).value());
}

// Totals, in ten-thousandths, that the movement joins: those of its account or its entry.
struct Totaux {
    Money debit;
    Money credit;
};

Totaux totaux(data::Connection& livres, const QString& sql, const QVariant& cle)
{
    const std::vector<QVariant> ligne = livres.execute(sql, {cle});
    return {Money::fromUnits(ligne.at(0).toLongLong()), Money::fromUnits(ligne.at(1).toLongLong())};
}

// An entry's totals as the books hold them, added up in ten-thousandths.
const QString totauxEcriture = QStringLiteral(
    "select coalesce(sum(dixmilliemes(debit)), 0), coalesce(sum(dixmilliemes(credit)), 0) from mouvement where numecr = ?");

// What the movement being written holds, and what it held when it was read.
struct Montants {
    Totaux nouveau;
    Totaux ancien;
    bool modifie;  // a movement already written, which the books count with its old amounts

    // The old amounts where the movement already counted: in the same account, in the same entry.
    const Totaux* ancienSi(bool memeCle) const { return modifie && memeCle ? &ancien : nullptr; }
};

Montants montantsDe(const data::Field& debit, const data::Field& credit)
{
    return {{Money::fromValue(debit.value()), Money::fromValue(credit.value())},
            {Money::fromValue(debit.oldValue()), Money::fromValue(credit.oldValue())},
            debit.dataset().state() == data::Dataset::State::Edit};
}

// The totals once the movement is written: without what it held before when it already
// counted there, with what it holds now.
Totaux totauxApres(Totaux existants, const Totaux* ancien, const Totaux& nouveau)
{
    if (ancien) {
        existants.debit -= ancien->debit;
        existants.credit -= ancien->credit;
    }
    return {existants.debit + nouveau.debit, existants.credit + nouveau.credit};
}

void verifierTotal(Money total, const QString& quoi)
{
    if (total > Money::maximum() || total < -Money::maximum())
        throw data::Error(Money::refusHorsLimite(quoi));
}

// quoi names where, e.g. "du compte 512".
void verifierTotaux(const Totaux& existants, const Totaux* ancien, const Totaux& nouveau, const QString& quoi)
{
    const Totaux apres = totauxApres(existants, ancien, nouveau);
    verifierTotal(apres.debit, QStringLiteral("Le total au débit %1").arg(quoi));
    verifierTotal(apres.credit, QStringLiteral("Le total au crédit %1").arg(quoi));
}

} // namespace

TC_mouvement::TC_mouvement(QObject* owner) : TC_controleur(owner)
{
    using data::Field;
    tb->setTableName(QStringLiteral("MOUVEMENT"));
    tbNUMECR = &tb->addField(QStringLiteral("NUMECR"), Field::Type::Integer).setRequired(true);
    tbNUMCPTE = &tb->addField(QStringLiteral("NUMCPTE"), Field::Type::String, 10).setRequired(true);
    const double plusGrand = Money::maximum().toDouble();
    tbDEBIT = &tb->addField(QStringLiteral("DEBIT"), Field::Type::Float)
                   .setDefaultValue(0.0)
                   .setDisplayFormat(masqueMouvement)
                   .setCurrency(true)
                   .setMinValue(-plusGrand)
                   .setMaxValue(plusGrand);
    tbCREDIT = &tb->addField(QStringLiteral("CREDIT"), Field::Type::Float)
                    .setDefaultValue(0.0)
                    .setDisplayFormat(masqueMouvement)
                    .setCurrency(true)
                    .setMinValue(-plusGrand)
                    .setMaxValue(plusGrand);
    tbIntituleCompte = &tb->addField(QStringLiteral("IntituleCompte"), Field::Type::String, 50, Field::Kind::Lookup);
    tb->beforePost = [this](data::Dataset&) { tbBeforePost(); };

    ps_sommeDebitEcr = procedure(this, QStringLiteral("ps_sommeDebitEcr"), QStringLiteral("SOMMEDEBITECR"));
    ps_sommeCreditEcr = procedure(this, QStringLiteral("ps_sommeCreditEcr"), QStringLiteral("SOMMECREDITECR"));

    // Account and entry numbers name columns of two joined tables: the joins by USING
    // make the bare names (numCpte, numEcr) those of the movement, so the text can be
    // linked to an account and sorted by entry as it stands. The movements come first, and
    // outer joins keep them there, so that the engine reads them in the order of one of
    // their indexes (the journal's by entry and credit, an account's by entry) instead of
    // sorting them all before the first row; the conditions keep only the movements that
    // have their account and their entry.
    rq_avecEcrCpte = requete(this, QStringLiteral("rq_avecEcrCpte"),
                             {QStringLiteral("select numCpte, intituleCpte, typeCpte, numEcr, dateEcr, libelleEcr, debit, credit"),
                              QStringLiteral("from mouvement left join compte using (numCpte) left join ecriture using (numEcr)"),
                              QStringLiteral("where compte.numCpte=mouvement.numCpte and ecriture.numEcr=mouvement.numEcr")});
    rq_avecEcrCpte->addField(QStringLiteral("NUMCPTE"), Field::Type::String, 10);
    rq_avecEcrCpte->addField(QStringLiteral("INTITULECPTE"), Field::Type::String, 50);
    rq_avecEcrCpte->addField(QStringLiteral("TYPECPTE"), Field::Type::SmallInt);
    rq_avecEcrCpte->addField(QStringLiteral("NUMECR"), Field::Type::Integer);
    rq_avecEcrCpte->addField(QStringLiteral("DATEECR"), Field::Type::Date);
    rq_avecEcrCpte->addField(QStringLiteral("LIBELLEECR"), Field::Type::String, 50);
    rq_avecEcrCpte->addField(QStringLiteral("DEBIT"), Field::Type::Float).setDisplayFormat(masqueJointure).setCurrency(true);
    rq_avecEcrCpte->addField(QStringLiteral("CREDIT"), Field::Type::Float).setDisplayFormat(masqueJointure).setCurrency(true);

    qr_AjoutIntermediaire = requete(this, QStringLiteral("qr_AjoutIntermediaire"),
                                    {QStringLiteral("insert into mouvement values (0,12,:debit,:credit)")});
    qr_suppIntermediaire = requete(this, QStringLiteral("qr_suppIntermediaire"),
                                   {QStringLiteral("delete from mouvement where numEcr=0")});
    qr_ajout = requete(this, QStringLiteral("qr_ajout"),
                       {QStringLiteral("insert into mouvement values(:numEcr,:numCpte,:debit,:credit)")});
    qr_suppReouverture = requete(this, QStringLiteral("qr_suppReouverture"),
                                 {QStringLiteral("delete from mouvement where numEcr < :num")});
}

void TC_mouvement::tbBeforePost()
{
    // The account's and the entry's totals must stay where the books add them up exactly:
    // the movement is refused before it is written, not the totals once they are read. An
    // amount may be negative: a reversal line, or a closing line clearing a balance on its
    // unusual side.
    const Montants m = montantsDe(*tbDEBIT, *tbCREDIT);
    data::Connection& livres = tb->connection();

    const QString numCpte = tbNUMCPTE->asString();
    verifierTotaux(totaux(livres, QStringLiteral("select coalesce(sum(debit), 0), coalesce(sum(credit), 0) "
                                                 "from totalcompte where numcpte = ?"),
                          numCpte),
                   m.ancienSi(tbNUMCPTE->oldValue().toString() == numCpte), m.nouveau,
                   QStringLiteral("du compte %1").arg(numCpte));

    const int numEcr = tbNUMECR->asInteger();
    verifierTotaux(totaux(livres, totauxEcriture, numEcr), m.ancienSi(tbNUMECR->oldValue().toInt() == numEcr), m.nouveau,
                   QStringLiteral("de l'écriture %1").arg(numEcr));
}

bool TC_mouvement::ligneDesequilibre()
{
    if (!tb->isActive())
        return false;
    tb->updateRecord();
    const bool tapee = (tb->state() == data::Dataset::State::Edit || tb->state() == data::Dataset::State::Insert) &&
                       tb->isModified();
    if (!tapee)
        return false;
    const Montants m = montantsDe(*tbDEBIT, *tbCREDIT);
    const int numEcr = tbNUMECR->asInteger();
    const Totaux apres = totauxApres(totaux(tb->connection(), totauxEcriture, numEcr),
                                     m.ancienSi(tbNUMECR->oldValue().toInt() == numEcr), m.nouveau);
    return apres.debit != apres.credit;
}

void TC_mouvement::DataModuleCreate(QObject* sender)
{
    TC_controleur::DataModuleCreate(sender);
    // The joined movements are read with the module, before its own table.
    rq_avecEcrCpte->open();
    compte = ui::DataModule::create<TC_compte>(this);
    tbIntituleCompte->setLookup(compte->ensembleCourant(), QStringLiteral("NUMCPTE"), QStringLiteral("NUMCPTE"),
                                QStringLiteral("INTITULECPTE"));
    tb->open();
}

void TC_mouvement::DataModuleDestroy(QObject* sender)
{
    TC_controleur::DataModuleDestroy(sender);
    if (compte) {
        compte->free();
        compte = nullptr;
    }
}

void TC_mouvement::synchroEcriture(data::DataSource* ecriture)
{
    activerSynchro(ecriture, QStringLiteral("numEcr"), QStringLiteral("numEcr"));
}

void TC_mouvement::synchroCompte(data::DataSource* compteMaitre)
{
    // The movement's own column: the account number the join merges is worked out from both
    // tables, and the engine would then read every movement to find one account's.
    activerSynchro(compteMaitre, QStringLiteral("numCpte"), QStringLiteral("mouvement.numCpte"));
}

void TC_mouvement::utiliserAvecEcrCpte()
{
    if (rq_avecEcrCpte->isActive())
        rq_avecEcrCpte->close();
    utiliserRequete(rq_avecEcrCpte);
}

Money TC_mouvement::sommeDebitEcr(int numEcr)
{
    return total(*ps_sommeDebitEcr, numEcr);
}

Money TC_mouvement::sommeCreditEcr(int numEcr)
{
    return total(*ps_sommeCreditEcr, numEcr);
}

void TC_mouvement::ajouterIntermediaire(Money montant)
{
    // A profit is a credit on account 12; a loss, or nothing, a debit.
    verifierTotal(montant, QStringLiteral("Le résultat"));
    const bool benefice = montant > Money();
    qr_AjoutIntermediaire->paramByName(QStringLiteral("debit")).setValue(benefice ? 0.0 : (-montant).toDouble());
    qr_AjoutIntermediaire->paramByName(QStringLiteral("credit")).setValue(benefice ? montant.toDouble() : 0.0);
    qr_AjoutIntermediaire->execSQL();
}

void TC_mouvement::supprimerIntermediaire()
{
    qr_suppIntermediaire->execSQL();
}

void TC_mouvement::ajouterMouvement(int numEcr, const QString& numCpte, Money debit, Money credit)
{
    // A closing or reopening amount is a total: beyond the limit its float would not be it.
    verifierTotal(debit, QStringLiteral("Le montant au débit du compte %1").arg(numCpte));
    verifierTotal(credit, QStringLiteral("Le montant au crédit du compte %1").arg(numCpte));
    qr_ajout->setParamValues({numEcr, numCpte, debit.toDouble(), credit.toDouble()});
    qr_ajout->execSQL();
}

void TC_mouvement::supprimerAnterieurs(int numEcr)
{
    qr_suppReouverture->paramByName(QStringLiteral("num")).setValue(numEcr);
    qr_suppReouverture->execSQL();
}
