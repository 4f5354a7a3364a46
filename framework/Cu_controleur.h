#pragma once

#include "ui/DataModule.h"

#include <QString>

namespace data {
class Dataset;
class DataSource;
class Query;
class Table;
} // namespace data

// The base of every controller: a module that owns a table, tb, and lets a query of
// the derived controller stand in for it. Windows and reports bind to whichever is
// current (ensembleCourant); the operations below change what it shows, always by
// closing the dataset, changing its settings and opening it again.
//
// A derived controller declares its components and their settings in its constructor,
// and its DataModuleCreate runs this class's first, then opens tb. It is made with
// ui::DataModule::create<TC_x>(owner).
class TC_controleur : public ui::DataModule {
    Q_OBJECT
public:
    explicit TC_controleur(QObject* owner);

    data::Table* tb;
    data::Query* requeteCourante = nullptr;
    QString champsTri;
    QString champsLien;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;

    data::Dataset* ensembleCourant() const;
    void utiliserRequete(data::Query* requete);
    void rafraichir();
    void filtrer(const QString& condition);
    void trier(const QString& champs);
    void annulerTri();
    void lectureSeule(bool valeur);
    QString fusionnerIndex(const QString& lien, const QString& tri) const;

    void activerSynchro(data::DataSource* maitre, const QString& champsMaitre, const QString& champsDetail);
    void annulerSynchro();
    void synchroniserRequete(data::DataSource* maitre, const QString& champsMaitre, const QString& champsDetail);

private:
    void couperTri(data::Query& requete);
};
