/*
 * Holds the French texts shown to the user, mostly templates whose %1, %2 and so on are filled
 * with QString::arg. Each arg call replaces the lowest marker left, so callers must pass values in
 * the order of the numbers. Some texts are whole sentences, others are pieces made to fill a
 * marker of another text. As inline constants they can be included by several source files and
 * still be single objects.
 */
#pragma once

#include <QString>

// Every text the dataset layer shows to the user, in one place.
namespace data::msg {

// A value quoted in a message: a long one is cut, so that the message stays readable.
inline QString excerpt(const QString& value)
{
    // Counted in UTF-16 units: a value of 60 passes unchanged, one of 61 is cut to 60 plus the
    // ellipsis.
    constexpr qsizetype longest = 60;
    return value.size() <= longest ? value : value.left(longest) + QStringLiteral("…");
}

// Typed text and field values
inline const QString requiredField = QStringLiteral("Le champ '%1' doit avoir une valeur");
// The typed text comes first and the field second, the reverse of requiredField, where the field
// is %1. Swapped arguments still compile and give a wrong sentence.
inline const QString notANumber = QStringLiteral("'%1' n'est pas un nombre valide pour le champ '%2'");
inline const QString notAnInteger = QStringLiteral("'%1' n'est pas un nombre entier valide pour le champ '%2'");
// Four values in this order: the number, the field, the lowest and the highest allowed.
inline const QString outOfRange = QStringLiteral("%1 est hors des limites du champ '%2' (de %3 à %4)");
// The hint gives the full form only. FrenchFormat::parseDate also takes single-digit days and
// months and two-digit years, so 1/2/49 reads as 01/02/2049.
inline const QString notADate = QStringLiteral("'%1' n'est pas une date valide pour le champ '%2' (jj/mm/aaaa attendu)");
inline const QString textTooLong = QStringLiteral("Le texte du champ '%1' dépasse %2 caractères");
// The limits are written into the text and match those that storable checks in FirebirdValues.cpp;
// the two must change together.
inline const QString dateOutOfRange = QStringLiteral("La date %1 du champ '%2' est hors des limites (du 01/01/0001 au 31/12/9999)");
inline const QString fieldNotFound = QStringLiteral("Champ '%1' introuvable dans '%2'");
// %2 follows "en", so it has to be a type name without an article.
inline const QString notConvertible = QStringLiteral("La valeur du champ '%1' ne peut être convertie en %2");

// Datasets
inline const QString datasetClosed = QStringLiteral("Opération impossible : '%1' est fermé");
inline const QString datasetOpen = QStringLiteral("Opération impossible : '%1' est ouvert");
inline const QString datasetWithoutRows = QStringLiteral("'%1' ne peut être ouvert : aucune requête définie");
inline const QString readOnlyDataset = QStringLiteral("'%1' est en lecture seule : modification impossible");
inline const QString readOnlyField = QStringLiteral("Le champ '%1' ne peut être modifié");
// Quotes the method names edit and append, which must stay as the code spells them.
inline const QString notEditing = QStringLiteral("'%1' n'est pas en modification : appelez edit ou append d'abord");
inline const QString noCurrentRecord = QStringLiteral("'%1' n'a aucun enregistrement courant");
inline const QString duplicateField = QStringLiteral("Le champ '%1' existe déjà dans '%2'");
// Has no marker and is used as it stands, like the other texts here without a percent number.
inline const QString recordChangedElsewhere = QStringLiteral("L'enregistrement a été modifié ou supprimé par un autre utilisateur : relisez-le");
inline const QString noTableName = QStringLiteral("'%1' n'a pas de nom de table");
inline const QString badIdentifier = QStringLiteral("Nom incorrect : '%1'");
// The dataset, then the master's field list, then the index's, so that the user can compare the
// two lists.
inline const QString masterFieldsMismatch = QStringLiteral("'%1' : les champs du maître (%2) ne correspondent pas à l'index (%3)");
inline const QString procedureNotFound = QStringLiteral("Procédure stockée '%1' introuvable");
inline const QString paramNotFound = QStringLiteral("Paramètre '%1' introuvable dans '%2'");
inline const QString queryReturnsNoRows = QStringLiteral("'%1' : la requête ne renvoie pas de lignes");

// Records left when the program ends
inline const QString typingNotWritten = QStringLiteral("Ce qui a été saisi n'a pas pu être enregistré : %1\n\n%2");
// A record still typed, in the window it was typed in when there is one: "Saisie des écritures : Débit « 150 »".
inline const QString typedRecord = QStringLiteral("%1 : %2");
// One field and what was typed in it. The result can serve as %2 of typedRecord: Débit and 150
// give "Débit « 150 »", which typedRecord puts behind the window's name.
inline const QString typedValue = QStringLiteral("%1 « %2 »");
// %1 is a complete message, followed by a blank line and the consequence. quitWithoutSaving is
// built the same way but ends with a question, so it needs a dialog that offers a choice.
inline const QString endingWithoutTyping = QStringLiteral(
    "%1\n\nLe programme se ferme sans ces valeurs : notez-les pour les saisir de nouveau quand la base de données répondra.");
inline const QString quitWithoutSaving = QStringLiteral("%1\n\nQuitter sans enregistrer ?");

// The Enter key in a repeating-panel grid, as its tooltip tells it: with records that may
// change, and with records only read.
inline const QString gridEnterAddsLines = QStringLiteral(
    "Entrée passe à la case suivante ; depuis la dernière case d'une ligne, elle enregistre la ligne et passe à la "
    "suivante, ou à une nouvelle ligne après la dernière");
// Says nothing of saving the row or adding one, which gridEnterAddsLines promises; the rest of the
// two texts should stay alike.
inline const QString gridEnterGoesOn =
    QStringLiteral("Entrée passe à la case suivante ; depuis la dernière case d'une ligne, à la ligne suivante");

// Filters
inline const QString filterSyntax = QStringLiteral("Expression de filtre incorrecte : %1");
// A whole sentence shown on its own, as is filterTypeMismatch, unlike the pieces further down.
inline const QString filterUnknownField = QStringLiteral("Champ '%1' inconnu dans le filtre");
inline const QString filterTypeMismatch = QStringLiteral("Le filtre compare le champ '%1' à %2, de type incompatible");
// What filterSyntax reports as wrong
inline const QString filterMissingOperand = QStringLiteral("valeur ou champ manquant à la position %1");
// These pieces start in lower case and have no final stop because they follow the colon of
// filterSyntax: "Expression de filtre incorrecte : opérateur inconnu '=>'".
inline const QString filterMissingOperator = QStringLiteral("opérateur de comparaison attendu après '%1'");
inline const QString filterUnknownOperator = QStringLiteral("opérateur inconnu '%1'");
// The position is %2 here, whereas it is %1 in the pieces that carry a position alone.
inline const QString filterUnexpectedText = QStringLiteral("'%1' inattendu à la position %2");
inline const QString filterUnbalanced = QStringLiteral("parenthèses non équilibrées");
inline const QString filterUnterminatedString = QStringLiteral("texte entre apostrophes non terminé à la position %1");
inline const QString filterUnterminatedName = QStringLiteral("nom de champ entre crochets non terminé à la position %1");
// The limit is passed in, so changing it needs no change of text. Parentheses and not count
// towards the same depth.
inline const QString filterTooDeep = QStringLiteral("expression trop imbriquée (plus de %1 niveaux de parenthèses ou de not)");
inline const QString filterIncompatibleValues = QStringLiteral("%1 et %2 ne peuvent être comparés");

// Database engine
inline const QString engineError = QStringLiteral("Erreur de la base de données : %1");
inline const QString duplicateKey = QStringLiteral("Cette clé existe déjà : l'enregistrement n'a pas été enregistré");
// One text for both deleting a record and changing its key, since either would leave other rows
// pointing at nothing.
inline const QString stillReferenced = QStringLiteral("Cet enregistrement est encore utilisé par d'autres données : il ne peut être supprimé ni changer de clé");
// The opposite side of stillReferenced: the record being saved points to a row that is absent.
inline const QString missingReference = QStringLiteral("L'enregistrement fait référence à une donnée qui n'existe pas");
inline const QString lockConflict = QStringLiteral("L'enregistrement est en cours de modification par un autre utilisateur ; réessayez plus tard");
inline const QString tablesBusy = QStringLiteral("D'autres postes écrivent dans ces données ou les ont réservées : réessayez dans un instant");
// Narrower than tablesBusy, which also covers stations that are merely writing.
inline const QString tablesReserved = QStringLiteral("Un autre poste a réservé ces données pour un travail en cours : réessayez dans un instant");
inline const QString valueTooLarge = QStringLiteral("Une valeur est trop grande pour sa colonne");
inline const QString valueRefused = QStringLiteral("Valeur refusée par la base de données : %1");
inline const QString statementRefused = QStringLiteral("Requête refusée par la base de données : %1");
// %1 completes "le droit", so it must begin with "de" or "d'".
inline const QString notPermitted = QStringLiteral("Votre utilisateur n'a pas le droit %1 : demandez-le à qui administre les livres");
// The general piece for %1 of notPermitted, for when no more precise action can be named.
inline const QString notPermittedAction = QStringLiteral("de faire cela dans les livres");
// Tells the user that nothing was saved, so it holds only when the whole write has been given up.
inline const QString diskFull = QStringLiteral("Le disque de la base de données est plein : rien n'a été enregistré. Libérez de la place sur ce disque, puis enregistrez de nouveau");
inline const QString connectionLost = QStringLiteral("La connexion à la base de données est perdue");
// Announces that the operation is abandoned and the connection cut; both must be true when it is
// shown.
inline const QString serverNotAnswering = QStringLiteral("Le serveur de la base de données ne répond plus : l'opération est abandonnée et la connexion coupée ; rouvrez le programme quand le serveur répondra de nouveau");
// Filled by badParameter in FirebirdValues.cpp with the shortened value and the position counted
// from 1.
inline const QString badParameter = QStringLiteral("Valeur '%1' invalide pour le paramètre %2");
// Names the text itself, where textTooLong names a field: writeValue knows only a slot. %2 is in
// characters, so a slot of 40 bytes in UTF8 says 10.
inline const QString textParameterTooLong = QStringLiteral("Le texte '%1' dépasse %2 caractères");

// Connection and aliases
inline const QString aliasNotConfigured = QStringLiteral("Base de données '%1' non configurée : ajoutez-la au fichier %2");
inline const QString databaseFileMissing = QStringLiteral("Base de données '%1' : le fichier %2 est introuvable");
// The text in parentheses is the detail of the failure; the alias stays %1 as in the neighbouring
// texts about opening a database.
inline const QString serverUnreachable = QStringLiteral("Base de données '%1' : le serveur est injoignable (%2)");
inline const QString encryptionMismatch = QStringLiteral("Base de données '%1' : le serveur et ce poste ne s'accordent pas sur le chiffrement de la connexion (réglage WireCrypt)");
inline const QString loginRefused = QStringLiteral("Base de données '%1' : nom d'utilisateur ou mot de passe refusé");
inline const QString databaseInUse = QStringLiteral("Base de données '%1' : le fichier est déjà ouvert par un autre programme");
inline const QString cannotOpenDatabase = QStringLiteral("Base de données '%1' : ouverture impossible (%2)");
inline const QString tableNotFound = QStringLiteral("Table '%1' introuvable dans la base de données");
inline const QString transactionAlreadyOpen = QStringLiteral("Une transaction est déjà en cours sur cette connexion");
inline const QString aliasValueOnOneLine = QStringLiteral("Le réglage '%1' du fichier des alias doit tenir sur une ligne");
// %1 appears twice, and a single arg call fills both places with the file's path.
inline const QString aliasPasswordExposed = QStringLiteral(
    "Le fichier des alias %1 contient un mot de passe et d'autres utilisateurs peuvent le lire : "
    "protégez-le par la commande « chmod 600 %1 »");
inline const QString aliasFileNotWritten = QStringLiteral("Le fichier des alias %1 n'a pu être écrit : %2");
inline const QString noConnection = QStringLiteral("Aucune connexion ouverte pour la base '%1'");
// As in aliasFileNotWritten, the file comes first and the reason second.
inline const QString backupNotWritten = QStringLiteral("La sauvegarde %1 n'a pu être écrite : %2");

} // namespace data::msg
