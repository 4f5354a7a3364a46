/*
 * Puts a program's postings through injected failures and kills on a scratch database, and
 * compares the rows found afterwards with those expected. SetUp runs the module once on the
 * example, then keeps the sorted rows in avant and a copy of the file in modele; each posting
 * trial goes back to that copy through remettre, and apres derives the expected rows from avant.
 * The test's own connection is closed before the file is copied or given to another process, and
 * must be open again before livres reads.
 */
#include "support/PannesSaisie.h"

#include "data/AliasSettings.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "support/Isql.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace testsupport {
namespace {

// Without a drawn field the result is empty, which does no harm: apres uses the number only in
// rows that hold "%1".
QString numeroDe(const Saisie& saisie, data::Dataset& table)
{
    return saisie.numero.isEmpty() ? QString() : table.fieldByName(saisie.numero).asString();
}

} // namespace

PannesSaisie::PannesSaisie(const Programme& p) : programme(p), books(p.schema, QStringLiteral("verification")) {}

void PannesSaisie::SetUp()
{
    for (const QString& p : programme.procedures)
        engine->countCalls(p);
    // The alias must lead to the scratch file before the module starts, since the module finds its
    // database by that alias.
    data::AliasSettings::write(programme.alias, {books.path(), QStringLiteral("SYSDBA"), QString()});
    for (const QString& sql : programme.exemple)
        books.exec(sql);
    // The module folds the totals it finds when it starts: the example is kept as it leaves them.
    ASSERT_TRUE(programme.demarrer(data::Engine::firebird()));
    programme.arreter();
    avant = livres();
    // The copy is taken with both the module and this connection closed, so that no open
    // attachment is still working on the file.
    books.connection().close();
    modele = books.folder() + QStringLiteral("/modele.fdb");
    ASSERT_TRUE(QFile::copy(books.path(), modele));
    books.connection().open();
}

void PannesSaisie::TearDown()
{
    programme.arreter();
}

QStringList PannesSaisie::livres()
{
    QStringList rows;
    for (const QString& sql : programme.dump)
        rows += books.rows(sql);
    // Sorting makes the comparison independent of the order in which the queries return their
    // rows.
    rows.sort();
    return rows;
}

// Works on a copy of avant. With avant "a", "b", retirees "b", ajoutees "c|%1" and numero "7", the
// result is "a", "c|7". removeOne takes out one occurrence, so a row held twice must be listed
// twice to go entirely, and a row that is not there fails the test.
QStringList PannesSaisie::apres(const Saisie& saisie, const QString& numero) const
{
    QStringList rows = avant;
    for (const QString& r : saisie.retirees)
        EXPECT_TRUE(rows.removeOne(r)) << r.toStdString();
    for (const QString& r : saisie.ajoutees)
        rows << (r.contains(QStringLiteral("%1")) ? r.arg(numero) : r);
    rows.sort();
    return rows;
}

void PannesSaisie::remettre()
{
    programme.arreter();
    books.connection().close();
    // QFile::copy does not overwrite an existing file, so the used one has to go first.
    QFile::remove(books.path());
    ASSERT_TRUE(QFile::copy(modele, books.path()));
    books.connection().open();
}

QString PannesSaisie::verification()
{
    programme.arreter();
    books.connection().close();
    const QString said = gfixValidate(books.path());
    // Opened again whatever gfix said, since callers read the books afterwards.
    books.connection().open();
    return said;
}

void PannesSaisie::chaquePasEnPanne(const Saisie& saisie)
{
    int pannes = 0;
    // One turn more than there are steps: with pas at 3, turns 1 to 3 must fail and turn 4 must go
    // through. A posting with fewer steps than declared succeeds sooner, and then both the step
    // count and the final count of failures are wrong.
    for (int pas = 1; pas <= saisie.pas + 1; ++pas) {
        SCOPED_TRACE(pas);
        remettre();
        ASSERT_TRUE(programme.demarrer(engine));
        {
            QObject owner;
            data::Dataset& table = saisie.table(owner);
            engine->failAt(pas);
            QString erreur;
            bool saisi = false;
            try {
                saisie.saisir(table);
                // Set between typing and posting, it tells in which of the two the failure came,
                // and so what the record's state must be.
                saisi = true;
                enregistrer(saisie, table);
            } catch (const data::Error& e) {
                erreur = e.message();
            }
            if (!engine->failed()) {
                EXPECT_EQ(erreur, QString());
                EXPECT_EQ(engine->steps().size(), saisie.pas) << engine->steps().join('\n').toStdString();
                // The number is read from the table here, before verification stops the module.
                EXPECT_EQ(livres(), apres(saisie, numeroDe(saisie, table)));
                EXPECT_EQ(verification(), QString());
                break;
            }
            ++pannes;
            EXPECT_EQ(erreur, FaultyEngine::failure);
            EXPECT_EQ(livres(), avant);
            // A record whose start failed is not left half made: the user starts it again.
            // One that failed to post stays as typed, and posts once nothing fails.
            engine->watch();
            if (!saisi) {
                EXPECT_EQ(table.state(), data::Dataset::State::Browse);
                // The start was undone, so the record is typed again; after a failed post it is
                // posted as it stands.
                saisie.saisir(table);
            } else if (!saisie.suppression) {
                EXPECT_NE(table.state(), data::Dataset::State::Browse);
            }
            try {
                enregistrer(saisie, table);
            } catch (const data::Error& e) {
                ADD_FAILURE() << "posting again: " << e.what();
            }
            EXPECT_EQ(livres(), apres(saisie, numeroDe(saisie, table)));
        }
        EXPECT_EQ(verification(), QString());
    }
    EXPECT_EQ(pannes, saisie.pas);
}

void PannesSaisie::tueApresChaquePas(const Saisie& saisie, const QString& helper)
{
    // Reads back the line saisieInterrompue prints once the record is typed.
    static const QRegularExpression drawn(QStringLiteral("numero: (\\d+)"));
    for (int pas = 1; pas <= saisie.pas; ++pas) {
        SCOPED_TRACE(pas);
        remettre();
        books.connection().close();
        QProcess enfant;
        enfant.setProcessChannelMode(QProcess::MergedChannels);
        enfant.start(helper, {QString::fromUtf8(saisie.nom), QString::number(pas)});
        ASSERT_TRUE(enfant.waitForFinished(120000)) << enfant.errorString().toStdString();
        const QString sortie = QString::fromUtf8(enfant.readAll());
        // A killed process counts as a crash. A normal exit, such as code 3, means the helper
        // outlived the step it was to die after.
        EXPECT_EQ(enfant.exitStatus(), QProcess::CrashExit) << enfant.exitCode() << sortie.toStdString();
        // Comes before livres because it also opens the test's connection again, closed above for
        // the helper.
        EXPECT_EQ(verification(), QString());

        // The last step is the commit: with pas at 3, kills after steps 1 and 2 must leave avant,
        // and the kill after step 3 the complete posting.
        const bool valide = pas == saisie.pas;
        EXPECT_EQ(livres(), valide ? apres(saisie, drawn.match(sortie).captured(1)) : avant) << sortie.toStdString();

        dialogs.shown.clear();
        ASSERT_TRUE(programme.demarrer(data::Engine::firebird())) << dialogs.shown.join('\n').toStdString();
        {
            QObject owner;
            data::Dataset& table = saisie.table(owner);
            EXPECT_TRUE(table.isActive());
            // After a kill that followed the commit the posting is already in the books, so it is
            // not made a second time.
            if (!valide) {
                saisie.saisir(table);
                enregistrer(saisie, table);
                EXPECT_EQ(livres(), apres(saisie, numeroDe(saisie, table)));
            }
        }
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    }
}

void PannesSaisie::deuxFoisLeProgramme(const QString& helper)
{
    books.connection().close();
    QProcess premier;
    premier.setProcessChannelMode(QProcess::MergedChannels);
    premier.start(helper, {QStringLiteral("tenir")});
    QByteArray dit;
    // The word may come in several pieces, so the output is gathered until it is whole. The loop
    // also ends when nothing arrives in time or the helper stops.
    while (!dit.contains("ouverte") && premier.waitForReadyRead(60000))
        dit += premier.readAll();
    ASSERT_TRUE(dit.contains("ouverte")) << dit.toStdString();

    const QString refus = "error: " + data::msg::databaseInUse.arg(programme.alias);
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(helper, {QStringLiteral("tenir")});
    // Should the second run open the books after all, the end of its input makes it finish instead
    // of holding them until the timeout.
    second.closeWriteChannel();
    ASSERT_TRUE(second.waitForFinished(60000));
    const QString secondDit = QString::fromUtf8(second.readAll());
    EXPECT_TRUE(secondDit.contains(refus)) << secondDit.toStdString();
    EXPECT_FALSE(secondDit.contains(QStringLiteral("ouverte"))) << secondDit.toStdString();
    EXPECT_EQ(second.exitCode(), 2);

    // The same here, in this process.
    EXPECT_FALSE(programme.demarrer(data::Engine::firebird()));
    EXPECT_EQ(dialogs.shown, QStringList{refus});
    programme.arreter();

    // The end of its input is what the first helper waits for; it then stops its module and
    // returns 0.
    premier.closeWriteChannel();
    ASSERT_TRUE(premier.waitForFinished(60000));
    EXPECT_EQ(premier.exitCode(), 0) << premier.readAll().toStdString();
    dialogs.shown.clear();
    EXPECT_TRUE(programme.demarrer(data::Engine::firebird()));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    programme.arreter();
    books.connection().open();
    EXPECT_EQ(livres(), avant);
}

} // namespace testsupport
