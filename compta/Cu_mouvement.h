#pragma once

#include "Cu_controleur.h"
#include "Money.h"

class TC_compte;

namespace data {
class Field;
class StoredProc;
} // namespace data

// The movements: those of an entry or of an account, joined with their entry and
// account, the totals of an entry, and the movements the year-end work writes.
class TC_mouvement : public TC_controleur {
    Q_OBJECT
public:
    explicit TC_mouvement(QObject* owner);

    data::Field* tbNUMECR;
    data::Field* tbNUMCPTE;
    data::Field* tbDEBIT;
    data::Field* tbCREDIT;
    data::Field* tbIntituleCompte;
    data::StoredProc* ps_sommeDebitEcr;
    data::StoredProc* ps_sommeCreditEcr;
    data::Query* rq_avecEcrCpte;
    data::Query* qr_AjoutIntermediaire;
    data::Query* qr_suppIntermediaire;
    data::Query* qr_ajout;
    data::Query* qr_suppReouverture;
    // The accounts behind IntituleCompte, owned by this controller.
    TC_compte* compte = nullptr;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;

    void synchroEcriture(data::DataSource* ecriture);
    void synchroCompte(data::DataSource* compteMaitre);
    void utiliserAvecEcrCpte();
    Money sommeDebitEcr(int numEcr);
    Money sommeCreditEcr(int numEcr);
    // True when a line is typed and not yet posted, and its entry would not balance once it
    // is: the books' totals of the entry, less what the line held there, plus what it holds
    // now. What is still typed in the controls is written into the line first; a text
    // refused throws.
    bool ligneDesequilibre();
    void ajouterIntermediaire(Money montant);
    void supprimerIntermediaire();
    void ajouterMouvement(int numEcr, const QString& numCpte, Money debit, Money credit);
    void supprimerAnterieurs(int numEcr);

private:
    void tbBeforePost();
};
