/*
 * Runs the fold on a thread that has the connection to itself until it is joined.
 */
#include "TassementTotaux.h"

#include "TotauxComptes.h"

#include "data/Connection.h"
#include "data/Error.h"

#include <QDebug>

TassementTotaux::TassementTotaux(const QString& alias) : livres_(std::make_unique<data::Connection>())
{
    // Made, named and opened in the program's thread, where connections are looked up by name.
    livres_->setDatabaseName(QStringLiteral("tassementTotaux"));
    livres_->setAliasName(alias);
    livres_->open();
    fil_ = std::thread([this] {
        try {
            TotauxComptes::tasser(*livres_);
        } catch (const data::Error& e) {
            // No lock is needed: erreur_ is read only after the join. An exception that left the
            // thread would end the program.
            erreur_ = e.message();
        } catch (const std::exception& e) {
            erreur_ = QString::fromUtf8(e.what());
        }
    });
}

TassementTotaux::~TassementTotaux()
{
    const QString erreur = attendre();
    if (!erreur.isEmpty())
        qWarning().noquote() << erreur;
    livres_->close();
}

QString TassementTotaux::attendre()
{
    // False once joined, so the destructor may call this again after a caller has.
    if (fil_.joinable())
        fil_.join();
    return erreur_;
}
