/*
 * Archives a year in a fresh folder: ecrire makes the root, then a dated folder in it, where
 * ExportFec writes the audit file before the connection backs the books up. The path is returned
 * only once both steps have finished. A failure in either removes the folder and reaches the
 * caller.
 */
#include "ArchiveExercice.h"

#include "ExportFec.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

const QString ArchiveExercice::nomSauvegarde = QStringLiteral("sauvegarde.fbk");

namespace {

// The books' figures are for their owner's eyes only.
void reserverAuProprietaire(const QString& dossier)
{
    // On a folder, ExeOwner is the right to enter it, needed to create the files inside.
    QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString nouveauDossier(const QString& racine, const QString& nom)
{
    QDir archives(racine);
    QString libre = nom;
    // If nom is taken, nom-2 is tried, then nom-3, so archives made in the same second stay apart.
    for (int suite = 2; archives.exists(libre); ++suite)
        libre = nom + QStringLiteral("-%1").arg(suite);
    if (!archives.mkdir(libre))
        throw data::Error(QStringLiteral("Le dossier %1 n'a pu être créé.").arg(archives.filePath(libre)));
    reserverAuProprietaire(archives.filePath(libre));
    return archives.filePath(libre);
}

} // namespace

QString ArchiveExercice::racine()
{
    return data::AliasSettings::dataFolder() + QStringLiteral("/archives");
}

QString ArchiveExercice::ecrire(data::Connection& livres, const QString& siren, const QDate& cloture)
{
    const QString archives = racine();
    if (!QDir().mkpath(archives))
        throw data::Error(QStringLiteral("Le dossier des archives %1 n'a pu être créé.").arg(archives));
    reserverAuProprietaire(archives);
    const QString dossier = nouveauDossier(
        archives, QStringLiteral("exercice-%1-archive-%2")
                      .arg(cloture.toString(QStringLiteral("yyyyMMdd")),
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    try {
        ExportFec::ecrire(livres, QDir(dossier).filePath(ExportFec::nomFichier(siren, cloture)));
        livres.backup(QDir(dossier).filePath(nomSauvegarde));
    } catch (...) {
        QDir(dossier).removeRecursively();
        // Rethrown so that reouverture stops before it purges a year left without an archive.
        throw;
    }
    return dossier;
}
