#include "Cu_ecriture.h"

#include "Cu_mouvement.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Table.h"

namespace {

const QString aucuneEcriture = QStringLiteral("Aucune écriture courante : rien à vérifier");
const QString ecritureMouvementee = QStringLiteral("L'écriture %1 a encore des mouvements : supprimez-les d'abord");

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

    ps_idNouvelleEcr->setObjectName(QStringLiteral("ps_idNouvelleEcr"));
    ps_idNouvelleEcr->setDatabaseName(QStringLiteral("maBase"));
    ps_idNouvelleEcr->setProcName(QStringLiteral("IDNOUVELLEECR"));

    qr_intermediaire->setName(QStringLiteral("qr_intermediaire"));
    qr_intermediaire->setDatabaseName(QStringLiteral("maBase"));

    qr_suppReouverture->setName(QStringLiteral("qr_suppReouverture"));
    qr_suppReouverture->setDatabaseName(QStringLiteral("maBase"));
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

bool TC_ecriture::verifier()
{
    const Totaux t = totaux();
    return t.debit == t.credit;
}

void TC_ecriture::ajouterIntermediaire(Money montant)
{
    auto* mouvements = ui::DataModule::create<TC_mouvement>(this);
    qr_intermediaire->setSql({QStringLiteral("insert into ecriture values(0,null,null)")});
    qr_intermediaire->execSQL();
    mouvements->ajouterIntermediaire(montant);
    mouvements->free();
}

void TC_ecriture::supprimerIntermediaire()
{
    auto* mouvements = ui::DataModule::create<TC_mouvement>(this);
    mouvements->supprimerIntermediaire();
    qr_intermediaire->setSql({QStringLiteral("delete from ecriture where numEcr=0")});
    qr_intermediaire->execSQL();
    mouvements->free();
}

int TC_ecriture::ajouterEcriture(const QString& libelle, const QDate& date)
{
    tb->append();
    tbDATEECR->setValue(date);
    tbLIBELLEECR->setValue(libelle);
    tb->post();
    return tbNUMECR->asInteger();
}

void TC_ecriture::supprimerAnterieurs(int numEcr)
{
    qr_suppReouverture->paramByName(QStringLiteral("num")).setValue(numEcr);
    qr_suppReouverture->execSQL();
}
