/*
 * Lays out a printed list in three bands: a title with the column heads, a detail line and a
 * summary holding the total. The constructor places every item without touching any data, and
 * FormCreate then makes the data module. When the report is about to print, its beforePrint hook
 * calls rpBeforePrint, which ties the report and its four data texts to the module's current
 * dataset. FormCreate must therefore have run before rp prints, and FormDestroy must not have.
 */
#include "Ru_listing.h"

#include "Cu_employe.h"
#include "report/Band.h"
#include "report/DataText.h"
#include "report/Expression.h"
#include "report/Label.h"
#include "report/Report.h"

TR_listing* R_listing = nullptr;

using report::Band;
using report::DataText;
using report::Label;

namespace {

report::Band* bande(report::Report& rp, Band::Kind kind, const QString& name, double heightMm)
{
    Band* band = rp.addBand(kind, name);
    band->heightMm = heightMm;
    return band;
}

// An item of the listing: its text starts at leftMm, or, for a figure, ends at rightMm
// whatever its width, and wraps rather than being cut.
template <class Item>
Item* element(Band* band, const QString& name, const QString& content, double leftMm, double topMm,
              double rightMm = 0)
{
    // Without rightMm the item keeps its own width and default alignment. With it, the width is
    // the distance between both edges: the salary, from 169.33 to 184.15, is 14.82 mm wide and
    // aligned right.
    auto* item = new Item(*band, name, content);
    item->leftMm = leftMm;
    item->topMm = topMm;
    item->wordWrap = true;
    if (rightMm > 0) {
        item->widthMm = rightMm - leftMm;
        item->alignment = report::PrintItem::Alignment::Right;
    }
    return item;
}

} // namespace

TR_listing::TR_listing(QObject* owner) : ui::Form(owner), rp(new report::Report(this))
{
    setObjectName(QStringLiteral("R_listing"));
    setWindowTitle(QStringLiteral("Liste des employés"));
    rp->setObjectName(QStringLiteral("rp"));
    rp->title = QStringLiteral("Liste des employés");

    TitleBand1 = bande(*rp, Band::Kind::Title, QStringLiteral("TitleBand1"), 19.84);
    TitleBand1->frame.bottom = true;
    QRLabel1 = element<Label>(TitleBand1, QStringLiteral("QRLabel1"), QStringLiteral("Liste des employés"), 2.12, 4.23);
    QRLabel2 = element<Label>(TitleBand1, QStringLiteral("QRLabel2"), QStringLiteral("Matricule"), 2.12, 14.82);
    QRLabel3 = element<Label>(TitleBand1, QStringLiteral("QRLabel3"), QStringLiteral("Nom"), 25.40, 14.82);
    QRLabel4 = element<Label>(TitleBand1, QStringLiteral("QRLabel4"), QStringLiteral("Service"), 93.13, 14.82);
    QRLabel5 = element<Label>(TitleBand1, QStringLiteral("QRLabel5"), QStringLiteral("Salaire"), 169.33, 14.82);

    DetailBand1 = bande(*rp, Band::Kind::Detail, QStringLiteral("DetailBand1"), 10.58);
    rpt_matricule = element<DataText>(DetailBand1, QStringLiteral("rpt_matricule"), QStringLiteral("MATRICULE"), 2.12, 2.12);
    rpt_nom = element<DataText>(DetailBand1, QStringLiteral("rpt_nom"), QStringLiteral("NOM"), 25.40, 2.12);
    rpt_service =
        element<DataText>(DetailBand1, QStringLiteral("rpt_service"), QStringLiteral("DesignationService"), 93.13, 2.12);
    // A name or a department too long for its column is cut a millimetre before the next
    // one starts, and ends with "…", rather than wrapping into the next line's room.
    rpt_nom->stopMm = QRLabel4->leftMm - 1;
    // The limits come from the heads' positions, so the labels must be made first: the name stops
    // at 92.13 and the department at 168.33.
    rpt_service->stopMm = QRLabel5->leftMm - 1;
    // Undoes the wrapping that element turned on for these two.
    for (DataText* texte : {rpt_nom, rpt_service})
        texte->wordWrap = false;
    rpt_salaire =
        element<DataText>(DetailBand1, QStringLiteral("rpt_salaire"), QStringLiteral("SALAIRE"), 169.33, 2.12, 184.15);

    SummaryBand1 = bande(*rp, Band::Kind::Summary, QStringLiteral("SummaryBand1"), 10.58);
    SummaryBand1->frame.top = true;
    rpc_sommeSalaire = element<report::Expression>(SummaryBand1, QStringLiteral("rpc_sommeSalaire"),
                                                   QStringLiteral("SUM(salaire)"), 163.51, 2.12, 183.62);

    // The hook keeps a plain pointer to this form, which is also the owner given to rp.
    rp->beforePrint = [this](report::Report& sender, bool& print) { rpBeforePrint(sender, print); };
}

void TR_listing::FormCreate(QObject*)
{
    employe = ui::DataModule::create<TC_employe>(this);
}

void TR_listing::FormDestroy(QObject*)
{
    // The test and the reset to null let this run when nothing was made, or run twice.
    if (employe) {
        employe->free();
        employe = nullptr;
    }
}

void TR_listing::rpBeforePrint(report::Report&, bool&)
{
    // Asked for at print time, since employe is still null while the constructor builds the
    // layout.
    data::Dataset* ensemble = employe->ensembleCourant();
    rp->dataset = ensemble;
    for (DataText* t : {rpt_matricule, rpt_nom, rpt_service, rpt_salaire})
        t->dataset = ensemble;
}
