/*
 * Builds one archive at a time: a new folder under the archives root, then the audit file, then
 * the backup of the books. When the audit file reports problems, the caller's choice decides
 * between giving up with an empty folder path and writing the list of problems in its place. Once
 * the new folder exists, a failure in a later step removes it and passes the error on.
 */
#include "ArchiveExercice.h"

#include "ExportFec.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/FrenchFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

const QString ArchiveExercice::nomSauvegarde = QStringLiteral("sauvegarde.fbk");
const QString ArchiveExercice::nomProblemes = QStringLiteral("problemes-FEC.txt");

namespace {

// The books' figures are for their owner's eyes only.
void reserverAuProprietaire(const QString& dossier)
{
    // On a directory, the execute right is what lets the owner reach the files inside.
    QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString nouveauDossier(const QString& racine, const QString& nom)
{
    QDir archives(racine);
    QString libre = nom;
    // A name already taken gets a suffix counted from 2: "x" is tried first, then "x-2", then
    // "x-3".
    for (int suite = 2; archives.exists(libre); ++suite)
        libre = nom + QStringLiteral("-%1").arg(suite);
    if (!archives.mkdir(libre))
        throw data::Error(QStringLiteral("Le dossier %1 n'a pu être créé.").arg(archives.filePath(libre)));
    reserverAuProprietaire(archives.filePath(libre));
    return archives.filePath(libre);
}

void ecrireTexte(const QString& chemin, const QString& texte)
{
    // QSaveFile puts the text under its final name only at commit, so a failed write leaves no
    // partial list.
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte.toUtf8()) < 0 || !fichier.commit())
        throw data::Error(QStringLiteral("Le fichier %1 n'a pu être écrit : %2").arg(chemin, fichier.errorString()));
}

} // namespace

QString ArchiveExercice::racine()
{
    return data::AliasSettings::dataFolder() + QStringLiteral("/archives");
}

ArchiveExercice::Archive ArchiveExercice::ecrire(data::Connection& livres, const QString& siren, const QDate& cloture,
                                                 SansFec sansFec)
{
    const QString archives = racine();
    if (!QDir().mkpath(archives))
        throw data::Error(QStringLiteral("Le dossier des archives %1 n'a pu être créé.").arg(archives));
    reserverAuProprietaire(archives);
    Archive archive;
    archive.dossier = nouveauDossier(
        archives, QStringLiteral("exercice-%1-archive-%2")
                      .arg(cloture.toString(QStringLiteral("yyyyMMdd")),
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QDir dossier(archive.dossier);
    try {
        archive.fec = ExportFec::essayer(livres, dossier.filePath(ExportFec::nomFichier(siren, cloture)));
        if (!archive.fec.problemes.isEmpty()) {
            if (sansFec == SansFec::Refuser) {
                // The reopening tests for an empty path to learn that nothing was archived; fec
                // still carries the problems to show the user.
                dossier.removeRecursively();
                archive.dossier.clear();
                return archive;
            }
            ecrireTexte(dossier.filePath(nomProblemes),
                        QStringLiteral("Le FEC de l'exercice clos le %1 n'a pas été écrit : les livres tiennent ce qu'il ne "
                                       "peut décrire. La sauvegarde %2 garde les livres tels qu'ils étaient.\n%3\n")
                            .arg(data::FrenchFormat::formatDate(cloture), nomSauvegarde,
                                 ExportFec::liste(archive.fec, int(archive.fec.problemes.size()))));
        }
        livres.backup(dossier.filePath(nomSauvegarde));
    } catch (...) {
        // The folder was created by this call, so removing it whole touches no earlier archive.
        dossier.removeRecursively();
        throw;
    }
    return archive;
}
