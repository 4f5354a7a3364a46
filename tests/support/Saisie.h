#pragma once

#include "data/Engine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace data {
class Dataset;
} // namespace data

namespace testsupport {

// One posting as a window makes it: the controllers the window uses, made on the
// program's connection; on their table a record started (a new one, or one put in edit)
// and typed into; then the post, or for a deletion the delete.
struct Saisie {
    const char* nom;
    // Makes the controllers under owner and gives the table the window posts to.
    std::function<data::Dataset&(QObject& owner)> table;
    // Starts the record and types into it.
    std::function<void(data::Dataset&)> saisir;
    bool suppression = false;
    // The steps of the whole posting, as FaultyEngine counts them, the last its commit.
    int pas = 0;
    // What the posting takes out of the books and puts in, as rows of the program's dump;
    // "%1" stands for the value of the field numero, drawn by the books.
    QStringList retirees;
    QStringList ajoutees;
    QString numero;
};

// A program as the fault tests drive it: its books, its module and the postings of its
// windows.
struct Programme {
    QString schema;   // the script its books are made from
    QString alias;    // the alias its module opens
    QStringList exemple;  // the books before any posting
    // Everything the books hold, as rows of the dump's queries.
    QStringList dump;
    // Makes the module as start-up does, its connection opened on engine; false when its
    // creation failed.
    std::function<bool(std::shared_ptr<data::Engine> engine)> demarrer;
    std::function<void()> arreter;
    std::vector<Saisie> saisies;
    // The procedures whose calls write, counted as steps.
    QStringList procedures;

    const Saisie& saisie(const QString& nom) const;
};

// Types text into the field champ of the record being typed.
void taper(data::Dataset& table, const char* champ, const QString& texte);
// Posts a started record, or deletes it.
void enregistrer(const Saisie& saisie, data::Dataset& table);

// The body of a helper program that makes the module of programme, posts the saisie
// named by its first argument, and is killed right after the step given by its second
// (see FaultyEngine). It prints the drawn number, if any, as "numero: N" once the record
// is typed. Ends with exit code 3 if the posting never reached that step.
// With the single argument "tenir", it holds the books open instead: it prints "ouverte"
// once the module is made, or what the user was shown, and ends when its input closes.
int saisieInterrompue(const Programme& programme, const QStringList& arguments);

} // namespace testsupport
