/*
 * Keeps the journal entries: writes them through the table ECRITURE, checks their balance,
 * validates and reverses them, and handles the provisional entry 0. The table's hooks number a new
 * record, whether a window or ajouterEcriture made it, look for lines before a deletion, and give
 * the reason why a validated entry is locked. The lines belong to TC_mouvement, made for a moment
 * when totals or the provisional line are needed, or handed in by the caller for a reversal. The
 * validation day is cached for one entry number at a time, so code that may change it must call
 * oublierValidations().
 */
#include "Cu_ecriture.h"

#include "Cu_mouvement.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Field.h"
#include "data/FrenchFormat.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Table.h"

namespace {

const QString aucuneEcriture = QStringLiteral("Aucune écriture courante : rien à vérifier");
const QString ecritureMouvementee = QStringLiteral("L'écriture %1 a encore des mouvements : supprimez-les d'abord");
// As the books word their own refusal, for the window to say it before the user types.
const QString ecritureValidee = QStringLiteral(
    "L'écriture %1 est validée depuis le %2 : elle ne peut plus être modifiée ni supprimée. Pour la corriger, extournez-la");
const QString mouvementsValides =
    QStringLiteral("L'écriture %1 est validée depuis le %2 : ses mouvements ne peuvent plus être ajoutés, modifiés ni "
                   "supprimés. Pour la corriger, extournez-la");
const QString extourneVide = QStringLiteral("L'écriture %1 n'a pas de mouvement : il n'y a rien à extourner");
const QString libelleExtourne = QStringLiteral("Extourne de l'écriture %1");

// The entries dated up to the day that are not validated and have no line or do not
// balance, with their totals in ten-thousandths and how many lines they have: the books
// find them, rather than send every entry still open.
const QString nonValidees = QStringLiteral(
    "select e.numecr, e.dateecr, count(m.numecr), coalesce(sum(dixmilliemes(m.debit)), 0), "
    "coalesce(sum(dixmilliemes(m.credit)), 0) "
    "from ecriture e left join mouvement m on m.numecr = e.numecr "
    "where e.dateecr <= ? and not exists (select 1 from validation v where v.numecr = e.numecr) "
    "group by e.numecr, e.dateecr "
    "having count(m.numecr) = 0 or sum(dixmilliemes(m.debit)) <> sum(dixmilliemes(m.credit)) order by e.numecr");

} // namespace

TC_ecriture::TC_ecriture(QObject* owner)
    : TC_controleur(owner), ps_idNouvelleEcr(new data::StoredProc(this)), qr_intermediaire(new data::Query(this)),
      qr_suppReouverture(new data::Query(this))
{
    using data::Field;
    tb->setTableName(QStringLiteral("ECRITURE"));
    // The fields go by the captions of the entry window.
    tbNUMECR = &tb->addField(QStringLiteral("NUMECR"), Field::Type::Integer)
                    .setRequired(true)
                    .setDisplayLabel(QStringLiteral("Numéro"));
    tbDATEECR = &tb->addField(QStringLiteral("DATEECR"), Field::Type::Date).setDisplayLabel(QStringLiteral("Date"));
    tbLIBELLEECR =
        &tb->addField(QStringLiteral("LIBELLEECR"), Field::Type::String, 50).setDisplayLabel(QStringLiteral("Libellé"));
    tb->afterInsert = [this](data::Dataset& d) { tbAfterInsert(d); };
    tb->beforeDelete = [this](data::Dataset& d) { tbBeforeDelete(d); };
    // Gives the refusal to show for the current entry, or an empty string while it is not
    // validated.
    tb->lockedRecord = [this] { return refus(ecritureValidee); };

    ps_idNouvelleEcr->setObjectName(QStringLiteral("ps_idNouvelleEcr"));
    ps_idNouvelleEcr->setDatabaseName(QStringLiteral("maBase"));
    ps_idNouvelleEcr->setProcName(QStringLiteral("IDNOUVELLEECR"));

    // Has no text yet: the provisional entry's insertion and deletion share this query, and each
    // sets its own SQL before running it.
    qr_intermediaire->setName(QStringLiteral("qr_intermediaire"));
    qr_intermediaire->setDatabaseName(QStringLiteral("maBase"));

    qr_suppReouverture->setName(QStringLiteral("qr_suppReouverture"));
    qr_suppReouverture->setDatabaseName(QStringLiteral("maBase"));
    // Strictly below the number: with 120, entry 119 goes and entry 120 stays. The provisional
    // entry 0 goes too when the number is positive.
    qr_suppReouverture->setSql({QStringLiteral("delete from ecriture where numEcr < :num")});
}

void TC_ecriture::DataModuleCreate(QObject* sender)
{
    TC_controleur::DataModuleCreate(sender);
    tb->open();
}

void TC_ecriture::DataModuleDestroy(QObject* sender)
{
    TC_controleur::DataModuleDestroy(sender);
}

void TC_ecriture::tbAfterInsert(data::Dataset&)
{
    // The number is drawn at once, so the user sees it before posting; an entry then
    // abandoned leaves a gap.
    ps_idNouvelleEcr->execProc();
    tbNUMECR->setValue(ps_idNouvelleEcr->paramByName(QStringLiteral("IDNEW")).value());
}

void TC_ecriture::tbBeforeDelete(data::Dataset& d)
{
    // The books refuse it anyway; the user is told which entry and what to do.
    const QVariant numero = tbNUMECR->value();
    const auto mouvements = d.connection().execute(QStringLiteral("select count(*) from mouvement where numEcr = :numEcr"), {numero});
    if (mouvements.at(0).toInt() > 0)
        throw data::Error(ecritureMouvementee.arg(numero.toInt()));
}

// Adds up the lines already written, through two stored procedures run by a short-lived
// TC_mouvement; a line still being typed does not count. An entry without lines gives 0 on both
// sides.
TC_ecriture::Totaux TC_ecriture::totaux()
{
    const data::Field& numero = ensembleCourant()->fieldByName(QStringLiteral("NUMECR"));
    if (numero.isNull())
        throw data::Error(aucuneEcriture);
    const int n = numero.asInteger();
    auto* mouvements = ui::DataModule::create<TC_mouvement>(this);
    const Totaux t{mouvements->sommeDebitEcr(n), mouvements->sommeCreditEcr(n)};
    mouvements->free();
    return t;
}

// Compares Money with Money, with no tolerance. An entry without lines passes here, 0 against 0,
// whereas nonValidables() reports it.
bool TC_ecriture::verifier()
{
    const Totaux t = totaux();
    return t.debit == t.credit;
}

// Writes entry 0, without date or label, and then its single line on account 12. The number is
// fixed, so IDNOUVELLEECR is not called and no number is used up. The entry goes in first because
// its line refers to it.
void TC_ecriture::ajouterIntermediaire(Money montant)
{
    auto* mouvements = ui::DataModule::create<TC_mouvement>(this);
    qr_intermediaire->setSql({QStringLiteral("insert into ecriture values(0,null,null)")});
    qr_intermediaire->execSQL();
    mouvements->ajouterIntermediaire(montant);
    mouvements->free();
}

// Undoes ajouterIntermediaire in the opposite order: the line goes before the entry, since the
// books refuse to delete an entry that still has movements.
void TC_ecriture::supprimerIntermediaire()
{
    auto* mouvements = ui::DataModule::create<TC_mouvement>(this);
    mouvements->supprimerIntermediaire();
    qr_intermediaire->setSql({QStringLiteral("delete from ecriture where numEcr=0")});
    qr_intermediaire->execSQL();
    mouvements->free();
}

// Appending fires tbAfterInsert, which draws the number, so the caller gives only the label and
// the date. The new entry stays the current record of tb, and the number returned is read from it.
int TC_ecriture::ajouterEcriture(const QString& libelle, const QDate& date)
{
    tb->append();
    tbDATEECR->setValue(date);
    tbLIBELLEECR->setValue(libelle);
    try {
        tb->post();
    } catch (...) {
        // A refused entry is not left typed, to be posted again when the table closes.
        tb->cancel();
        throw;
    }
    return tbNUMECR->asInteger();
}

// Runs straight on the books, without tbBeforeDelete and its message. The lines of these entries
// must be gone already, which TC_mouvement::supprimerAnterieurs does for the same number.
void TC_ecriture::supprimerAnterieurs(int numEcr)
{
    qr_suppReouverture->paramByName(QStringLiteral("num")).setValue(numEcr);
    qr_suppReouverture->execSQL();
}

// Without an open table or an entry number, gives a null date and leaves the cache as it was.
// Otherwise the books are asked only when the number differs from the cached one.
QDate TC_ecriture::dateValidation()
{
    if (!tb->isActive() || tbNUMECR->isNull())
        return {};
    const int numero = tbNUMECR->asInteger();
    if (numero != numeroValidation_) {
        // max() gives one row even when the entry has no validation, so at(0) exists and a null
        // value becomes a null date. That null is cached as well: an entry still open is not
        // looked up again at each call.
        dateValidation_ = tb->connection()
                              .execute(QStringLiteral("select max(datevalidation) from validation where numecr = ?"), {numero})
                              .at(0)
                              .toDate();
        numeroValidation_ = numero;
    }
    return dateValidation_;
}

void TC_ecriture::oublierValidations()
{
    numeroValidation_ = -1;
}

QString TC_ecriture::refus(const QString& message)
{
    const QDate validee = dateValidation();
    // The first arg() fills %1 with the number and the second fills %2 with the day: entry 5 gives
    // "L'écriture 5 est validée depuis le 31/01/2026 : …".
    return validee.isNull() ? QString() : message.arg(tbNUMECR->asInteger()).arg(data::FrenchFormat::formatDate(validee));
}

QString TC_ecriture::refusMouvements()
{
    return refus(mouvementsValides);
}

int TC_ecriture::valider(const QDate& jusquau)
{
    // The current entry may be among those validated now; a null day kept from before would go on
    // showing it as open.
    oublierValidations();
    return tb->connection().execute(QStringLiteral("execute procedure valider_ecritures(?)"), {jusquau}).at(0).toInt();
}

QStringList TC_ecriture::nonValidables(const QDate& jusquau)
{
    QStringList motifs;
    // The columns come in the order of nonValidees: number, date, count of lines, debit, credit.
    tb->connection().forEachRow(nonValidees, {jusquau}, [&](const std::vector<QVariant>& ligne) {
        const QString ecriture = QStringLiteral("L'écriture %1 du %2")
                                     .arg(ligne[0].toInt())
                                     .arg(data::FrenchFormat::formatDate(ligne[1].toDate()));
        // Tested first, because an entry without lines has two totals of 0 and would otherwise be
        // described as unbalanced with equal amounts.
        if (ligne[2].toInt() == 0)
            motifs << ecriture + QStringLiteral(" n'a pas de mouvement.");
        else
            motifs << ecriture + QStringLiteral(" n'est pas équilibrée : débit %1, crédit %2.")
                                     .arg(Money::fromUnits(ligne[3].toLongLong()).texte(),
                                          Money::fromUnits(ligne[4].toLongLong()).texte());
    });
    return motifs;
}

int TC_ecriture::extourner(const QDate& date, TC_mouvement& mouvement)
{
    const data::Field& numero = ensembleCourant()->fieldByName(QStringLiteral("NUMECR"));
    if (numero.isNull())
        throw data::Error(QStringLiteral("Aucune écriture courante : rien à extourner"));
    // Copied before ajouterEcriture makes the new entry current, after which the field could give
    // the new entry's number instead.
    const int origine = numero.asInteger();
    struct Ligne {
        QString numCpte;
        Money debit;
        Money credit;
    };
    // Read in full before anything is written, so that an entry without lines is refused before a
    // new one is made and a number drawn for it.
    std::vector<Ligne> lignes;
    tb->connection().forEachRow(
        QStringLiteral("select numcpte, debit, credit from mouvement where numecr = ? order by credit, numcpte, debit"),
        {origine}, [&](const std::vector<QVariant>& ligne) {
            lignes.push_back({ligne[0].toString(), Money::fromValue(ligne[1]), Money::fromValue(ligne[2])});
        });
    if (lignes.empty())
        throw data::Error(extourneVide.arg(origine));
    const int numEcr = ajouterEcriture(libelleExtourne.arg(origine), date);
    // Each line on the other side, to the ten-thousandth.
    for (const Ligne& l : lignes)
        mouvement.ajouterMouvement(numEcr, l.numCpte, l.credit, l.debit);
    return numEcr;
}
