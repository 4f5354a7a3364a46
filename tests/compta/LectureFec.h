#pragma once

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

// An audit file read back as an auditor's tool reads it, every rule it holds files to
// checked on the way: UTF-8 without a byte-order mark, lines ended by CR LF, 18 fields
// parted by tabs on every line, dates as AAAAMMJJ, amounts with a decimal comma and two
// decimals, entries in increasing number order, each balancing.
struct LectureFec {
    QStringList entete;
    QStringList lignes;  // each line's fields joined by "|"

    explicit LectureFec(const QString& chemin)
    {
        QFile fichier(chemin);
        if (!fichier.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << chemin.toStdString();
            return;
        }
        const QByteArray octets = fichier.readAll();
        EXPECT_FALSE(octets.startsWith("\xEF\xBB\xBF")) << "byte-order mark";
        auto utf8 = QStringDecoder(QStringDecoder::Utf8);
        const QString texte = utf8(octets);
        EXPECT_FALSE(utf8.hasError()) << "not UTF-8";
        EXPECT_TRUE(texte.endsWith(QStringLiteral("\r\n"))) << "last line not ended";
        QStringList lues = texte.split(QStringLiteral("\r\n"));
        lues.removeLast();
        if (lues.isEmpty()) {
            ADD_FAILURE() << "no header";
            return;
        }
        entete = lues.takeFirst().split(u'\t');
        static const QRegularExpression date(QStringLiteral("^\\d{8}$"));
        static const QRegularExpression montant(QStringLiteral("^-?\\d+,\\d\\d$"));
        QMap<int, qint64> solde;  // debit less credit, in cents, by entry
        int precedente = -1;
        for (const QString& ligne : lues) {
            EXPECT_FALSE(ligne.contains(u'\r') || ligne.contains(u'\n')) << "line break inside a line";
            const QStringList champs = ligne.split(u'\t');
            lignes << champs.join(u'|');
            if (champs.size() != 18) {
                ADD_FAILURE() << champs.size() << " fields: " << ligne.toStdString();
                continue;
            }
            const int numero = champs[2].toInt();
            EXPECT_GE(numero, precedente) << "entries out of order";
            precedente = numero;
            for (int i : {3, 9, 15})
                EXPECT_TRUE(date.match(champs[i]).hasMatch()) << champs[i].toStdString();
            for (int i : {11, 12})
                EXPECT_TRUE(montant.match(champs[i]).hasMatch()) << champs[i].toStdString();
            solde[numero] += centimes(champs[11]) - centimes(champs[12]);
        }
        for (auto e = solde.cbegin(); e != solde.cend(); ++e)
            EXPECT_EQ(e.value(), 0) << "entry " << e.key() << " does not balance";
    }

    static qint64 centimes(QString montant)
    {
        return montant.remove(u',').toLongLong();
    }
};

// The balance of each account of an audit file's lines, carried as the reopening carries
// it, "Réouverture des comptes|account|debit|credit".
inline QStringList reportsDuFec(const QStringList& lignesFec)
{
    std::map<QString, qint64> soldes;  // credit less debit, in cents
    for (const QString& ligne : lignesFec) {
        const QStringList champs = ligne.split(u'|');
        soldes[champs[4]] += LectureFec::centimes(champs[12]) - LectureFec::centimes(champs[11]);
    }
    QStringList lignes;
    for (const auto& [compte, solde] : soldes) {
        const QString montant = QString::number(std::abs(solde) / 100.0);
        if (solde != 0)
            lignes << QStringLiteral("Réouverture des comptes|%1|%2|%3")
                          .arg(compte, solde < 0 ? montant : QStringLiteral("0"), solde < 0 ? QStringLiteral("0") : montant);
    }
    return lignes;
}
