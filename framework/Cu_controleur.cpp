#include "Cu_controleur.h"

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

QString TC_controleur::fusionnerIndex(const QString& lien, const QString& tri) const
{
    QString resultat = lien;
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
    const QString liste = QString(champs).replace(QLatin1Char(';'), QLatin1Char(','));
    requeteCourante->close();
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
        tb->setIndexFieldNames(fusionnerIndex(champsLien, champsTri));
        tb->open();
        return;
    }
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
    if (requete.tag() > 0)
        annulerSynchro();
    requete.close();

    int ligneFrom = 0;
    int ligneWhere = -1;
    for (int i = 0; i < requete.lineCount(); ++i) {
        const QString ligne = requete.line(i);
        if (ligne.contains(QStringLiteral("from")))
            ligneFrom = i;
        if (ligne.contains(QStringLiteral("where"))) {
            ligneWhere = i;
            break;
        }
    }

    // Detail and master names are paired by position: codeSce=:code and …
    QString detail = champsDetail;
    QString maitres = champsMaitre;
    QString condition;
    while (detail.contains(QLatin1Char(';'))) {
        const QString d = detail.left(detail.indexOf(QLatin1Char(';')));
        const QString m = maitres.left(maitres.indexOf(QLatin1Char(';')));
        detail.remove(0, d.size() + 1);
        maitres.remove(0, m.size() + 1);
        condition += d + QStringLiteral("=:") + m + QStringLiteral(" and ");
    }
    condition += detail + QStringLiteral("=:") + maitres;

    if (ligneWhere >= 0) {
        const QString ligne = requete.line(ligneWhere);
        const qsizetype position = ligne.indexOf(QStringLiteral("where"));
        // "where" and the one separator after it make way for the new condition line.
        const QString avant = ligne.left(position);
        const QString apres = ligne.mid(position + 6);
        requete.setLine(ligneWhere, avant);
        requete.insertLine(ligneWhere + 1, QStringLiteral("where ") + condition);
        requete.insertLine(ligneWhere + 2, QStringLiteral("and ") + apres);
        requete.setTag(1);
    } else {
        requete.insertLine(ligneFrom + 1, QStringLiteral("where ") + condition);
        requete.setTag(2);
    }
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
    if (tag != 1 && tag != 2)
        return;
    requete.close();
    requete.setMasterSource(nullptr);
    int a = -1;
    for (int i = 0; i < requete.lineCount() && a < 0; ++i)
        if (requete.line(i).contains(QStringLiteral("where")))
            a = i;
    // Without its "where" line the text was edited elsewhere: it is left as it is.
    if (a >= 0) {
        if (tag == 1 && a + 1 < requete.lineCount())
            requete.setLine(a + 1, QStringLiteral("where ") + requete.line(a + 1).mid(4));
        requete.deleteLine(a);
    }
    requete.setTag(0);
    requete.open();
}
