/*
 * Applies each operation to whichever dataset is current: the table tb, until utiliserRequete puts
 * a query in its place. On the table, sorting and linking share one setting, the index field
 * names, so champsTri and champsLien are remembered apart and merged again at each change. On a
 * query, both rewrite the SQL text instead, and the query's tag records how a link was written so
 * that annulerSynchro can undo it.
 */
#include "Cu_controleur.h"

#include "LiaisonRequete.h"

#include "data/DataSource.h"
#include "data/Query.h"
#include "data/Table.h"
#include "ui/Dialogs.h"

TC_controleur::TC_controleur(QObject* owner) : ui::DataModule(owner), tb(new data::Table(this))
{
    tb->setName(QStringLiteral("tb"));
    tb->setDatabaseName(QStringLiteral("maBase"));
}

void TC_controleur::DataModuleCreate(QObject*)
{
    requeteCourante = nullptr;
    champsTri.clear();
    champsLien.clear();
    // A derived controller whose table opened with the module opens it again itself.
    if (tb->isActive())
        tb->close();
}

void TC_controleur::DataModuleDestroy(QObject*)
{
    ensembleCourant()->close();
}

data::Dataset* TC_controleur::ensembleCourant() const
{
    if (requeteCourante)
        return requeteCourante;
    return tb;
}

void TC_controleur::utiliserRequete(data::Query* requete)
{
    // The dataset being left is closed while ensembleCourant still returns it. When requete is
    // already the current one, this close is what makes the open below read it afresh.
    ensembleCourant()->close();
    requeteCourante = requete;
    // A query opened earlier and not current keeps the rows it read then.
    requete->open();
}

void TC_controleur::rafraichir()
{
    data::Dataset* courant = ensembleCourant();
    courant->close();
    courant->open();
}

void TC_controleur::filtrer(const QString& condition)
{
    data::Dataset* courant = ensembleCourant();
    courant->setFilter(condition);
    courant->setFiltered(true);
}

// Link fields keep the head of the list and sort fields follow in their order: "codeSce" with
// "nom;codeSce" gives "codeSce;nom".
QString TC_controleur::fusionnerIndex(const QString& lien, const QString& tri) const
{
    QString resultat = lien;
    // The added ";" ends the last name like the others. An empty tri then yields an empty name at
    // once, and lien is returned unchanged.
    QString reste = tri + QLatin1Char(';');
    // An empty name (";;") ends the walk: what follows it is ignored.
    QString nom = reste.left(reste.indexOf(QLatin1Char(';')));
    while (!nom.isEmpty()) {
        reste.remove(0, nom.size() + 1);
        // A name already contained in the list, even inside a longer name, is dropped.
        if (!resultat.contains(nom))
            resultat += QLatin1Char(';') + nom;
        nom = reste.left(reste.indexOf(QLatin1Char(';')));
    }
    return resultat;
}

void TC_controleur::couperTri(data::Query& requete)
{
    // A query that is sorted keeps its order clause on its last line.
    const int derniere = requete.lineCount() - 1;
    if (derniere < 0)
        return;
    const QString ligne = requete.line(derniere);
    const qsizetype position = ligne.indexOf(QStringLiteral("order"));
    if (position < 0)
        return;
    // Text before the clause is kept: "from EMPLOYE order by nom" becomes "from EMPLOYE ", while a
    // line starting with "order" is deleted whole.
    const QString reste = ligne.left(position);
    if (reste.isEmpty())
        requete.deleteLine(derniere);
    else
        requete.setLine(derniere, reste);
}

void TC_controleur::trier(const QString& champs)
{
    if (!requeteCourante) {
        tb->close();
        champsTri = champs;
        tb->setIndexFieldNames(fusionnerIndex(champsLien, champsTri));
        tb->open();
        return;
    }
    // Callers separate fields with ";" as for an index, but SQL wants commas: "nom;salaire" is
    // sorted with "order by nom,salaire".
    const QString liste = QString(champs).replace(QLatin1Char(';'), QLatin1Char(','));
    requeteCourante->close();
    // The former order clause goes first, or a second sort would leave two of them in the text.
    couperTri(*requeteCourante);
    requeteCourante->appendLine(QStringLiteral("order by ") + liste);
    requeteCourante->open();
}

void TC_controleur::annulerTri()
{
    if (!requeteCourante) {
        tb->close();
        champsTri.clear();
        tb->setIndexFieldNames(fusionnerIndex(champsLien, champsTri));
        tb->open();
        return;
    }
    requeteCourante->close();
    couperTri(*requeteCourante);
    requeteCourante->open();
}

void TC_controleur::lectureSeule(bool valeur)
{
    if (!requeteCourante) {
        tb->close();
        tb->setReadOnly(valeur);
        tb->open();
        return;
    }
    requeteCourante->close();
    // A live result is one that can be edited, hence the negation.
    requeteCourante->setRequestLive(!valeur);
    requeteCourante->open();
}

void TC_controleur::activerSynchro(data::DataSource* maitre, const QString& champsMaitre, const QString& champsDetail)
{
    if (!requeteCourante) {
        tb->close();
        tb->setMasterSource(maitre);
        tb->setMasterFields(champsMaitre);
        champsLien = champsDetail;
        // A sort chosen before the link survives it, placed after the link fields.
        tb->setIndexFieldNames(fusionnerIndex(champsLien, champsTri));
        tb->open();
        return;
    }
    // A tag of -1 marks a query that must not be linked: it stays open, its text unchanged.
    if (requeteCourante->tag() == -1) {
        ui::Dialogs::current().message(QStringLiteral("Erreur, synchronisation de ") + requeteCourante->name()
                                       + QStringLiteral(" interdite"));
        return;
    }
    synchroniserRequete(maitre, champsMaitre, champsDetail);
}

void TC_controleur::synchroniserRequete(data::DataSource* maitre, const QString& champsMaitre, const QString& champsDetail)
{
    data::Query& requete = *requeteCourante;
    // A positive tag means a link condition is already in the text. It comes out first, so that
    // conditions do not pile up; annulerSynchro reopens the query, hence the close that follows.
    if (requete.tag() > 0)
        annulerSynchro();
    requete.close();

    QStringList lignes = requete.sql();
    const LiaisonRequete::Forme forme = LiaisonRequete::lier(lignes, champsMaitre, champsDetail);
    requete.setSql(lignes);
    requete.setTag(forme);
    requete.setMasterSource(maitre);
    requete.prepare();
    requete.open();
}

void TC_controleur::annulerSynchro()
{
    if (!requeteCourante) {
        tb->close();
        tb->setMasterSource(nullptr);
        tb->setMasterFields(QString());
        champsLien.clear();
        tb->setIndexFieldNames(fusionnerIndex(champsLien, champsTri));
        tb->open();
        return;
    }
    data::Query& requete = *requeteCourante;
    const int tag = requete.tag();
    // Tags 0 (no link) and -1 (link forbidden) stop here, before the query is closed.
    if (tag != LiaisonRequete::WherePartage && tag != LiaisonRequete::WhereAjoute)
        return;
    requete.close();
    requete.setMasterSource(nullptr);
    QStringList lignes = requete.sql();
    LiaisonRequete::delier(lignes, LiaisonRequete::Forme(tag));
    requete.setSql(lignes);
    // Back to 0, so that a second call does not remove the query's own "where" line.
    requete.setTag(0);
    requete.open();
}
