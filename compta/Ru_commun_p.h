#pragma once

// What the accounting program's four report forms share: their bands' height, their
// fonts, and the placing of printed items as the forms give them, in millimetres from
// the band's left edge and top.

#include "report/Band.h"
#include "report/PrintItem.h"
#include "report/Report.h"

#include <QFont>
#include <QString>

namespace etats {

// Every band but the trial balance's detail band.
inline constexpr double hauteurBande = 10.6;
// The top of an item in its band, unless a report says otherwise.
inline constexpr double hautItem = 2.1;
// The room an account's number has before the title beside it: ten digits, or ten capitals
// of ordinary width, in the reports' 10 points.
inline constexpr double placeNumeroCompte = 23.3;

// The reports' titles: "Arial" 12 points bold, on a line tall enough for that size.
inline void enTitre(report::PrintItem& item)
{
    item.font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    item.heightMm = 5.3;
}

inline report::Band* bande(report::Report& rp, report::Band::Kind kind, const QString& name, bool regleHaut,
                           bool regleBas)
{
    report::Band* band = rp.addBand(kind, name);
    band->heightMm = hauteurBande;
    band->frame.top = regleHaut;
    band->frame.bottom = regleBas;
    return band;
}

// An item whose text starts at leftMm and grows to the right.
template <class Item>
Item* aGauche(report::Band* band, const QString& name, const QString& content, double leftMm, double topMm = hautItem)
{
    auto* item = new Item(*band, name, content);
    item->leftMm = leftMm;
    item->topMm = topMm;
    return item;
}

// An item whose text ends at rightMm whatever its width: a column of figures.
template <class Item>
Item* aDroite(report::Band* band, const QString& name, const QString& content, double rightMm, double topMm = hautItem)
{
    constexpr double largeur = 30;
    auto* item = aGauche<Item>(band, name, content, rightMm - largeur, topMm);
    item->widthMm = largeur;
    item->alignment = report::PrintItem::Alignment::Right;
    return item;
}

} // namespace etats
