/*
 * Lays out the journal as one group per entry: the date in the group header, a detail line per
 * movement, the number and label in the footer. The constructor only places the items and sets the
 * beforePrint hook. FormCreate makes the TC_mouvement module, and the hook binds its current
 * dataset to the report and the data texts before printing.
 */
#include "Ru_journal.h"

#include "Cu_mouvement.h"
#include "Ru_commun_p.h"
#include "report/DataText.h"
#include "report/Label.h"
#include "report/Report.h"

TR_journal* R_journal = nullptr;

using report::Band;
using report::DataText;
using report::Label;

TR_journal::TR_journal(QObject* owner) : ui::Form(owner), rp(new report::Report(this))
{
    setObjectName(QStringLiteral("R_journal"));
    setWindowTitle(QStringLiteral("Journal comptable"));
    rp->setObjectName(QStringLiteral("rp"));

    TitleBand1 = etats::bande(*rp, Band::Kind::Title, QStringLiteral("TitleBand1"), false, true);
    QRLabel1 = etats::aGauche<Label>(TitleBand1, QStringLiteral("QRLabel1"), QStringLiteral("Journal comptable"), 2.1);
    etats::enTitre(*QRLabel1);

    enteteEcr = etats::bande(*rp, Band::Kind::GroupHeader, QStringLiteral("enteteEcr"), false, false);
    // A new value of numEcr closes one entry and opens the next, so the movements of an entry must
    // follow one another in the dataset; the order given by ordre ensures it.
    enteteEcr->expression = QStringLiteral("numEcr");
    rpt_dateEcr = etats::aGauche<DataText>(enteteEcr, QStringLiteral("rpt_dateEcr"), QStringLiteral("DATEECR"), 80.4);

    detailMvt = etats::bande(*rp, Band::Kind::Detail, QStringLiteral("detailMvt"), false, false);
    rpt_numCpte = etats::aGauche<DataText>(detailMvt, QStringLiteral("rpt_numCpte"), QStringLiteral("NUMCPTE"), 4.2);
    rpt_intituleCpte =
        etats::aGauche<DataText>(detailMvt, QStringLiteral("rpt_intituleCpte"), QStringLiteral("INTITULECPTE"), 36.0);
    // Both amounts are placed by their left edge, unlike the right-aligned columns of the other
    // reports.
    rpt_debit = etats::aGauche<DataText>(detailMvt, QStringLiteral("rpt_debit"), QStringLiteral("DEBIT"), 150.3);
    rpt_credit = etats::aGauche<DataText>(detailMvt, QStringLiteral("rpt_credit"), QStringLiteral("CREDIT"), 169.3);
    // A figure is never cut, as a text sized to its content would be at the next column or
    // at the band's edge (a credit of 100 000,00 F is wider than the 20.7 mm left to it):
    // each amount has the room up to there, and a wider one runs on past it whole.
    rpt_debit->autoSize = false;
    // 169.3 less 150.3 leaves 19.0 mm. The width is derived from the two positions, so it follows
    // if either column moves, but both items must be placed first.
    rpt_debit->widthMm = rpt_credit->leftMm - rpt_debit->leftMm;
    rpt_credit->autoSize = false;
    // Reads the band's width, so the credit column keeps reaching the band's right edge if that
    // width changes.
    rpt_credit->widthMm = detailMvt->widthMm() - rpt_credit->leftMm;

    piedEcr = etats::bande(*rp, Band::Kind::GroupFooter, QStringLiteral("piedEcr"), false, true);
    // Makes piedEcr the end of each entry's group; its bottom rule separates the entry from the
    // next.
    enteteEcr->groupFooter = piedEcr;
    rpt_numEcr = etats::aGauche<DataText>(piedEcr, QStringLiteral("rpt_numEcr"), QStringLiteral("NUMECR"), 46.6);
    rpt_libelleEcr = etats::aGauche<DataText>(piedEcr, QStringLiteral("rpt_libelleEcr"), QStringLiteral("LIBELLEECR"), 74.1);

    rp->beforePrint = [this](report::Report& sender, bool& print) { rpBeforePrint(sender, print); };
}

void TR_journal::FormCreate(QObject*)
{
    mouvement = ui::DataModule::create<TC_mouvement>(this);
}

void TR_journal::FormDestroy(QObject*)
{
    // Safe to repeat, since the pointer is null once the module is freed.
    if (mouvement) {
        mouvement->free();
        mouvement = nullptr;
    }
}

void TR_journal::rpBeforePrint(report::Report&, bool&)
{
    // The dataset is fetched when printing starts, so the report uses whichever one is current
    // then; mouvement must already have been made by FormCreate.
    data::Dataset* ensemble = mouvement->ensembleCourant();
    rp->dataset = ensemble;
    // Header, detail and footer texts are all listed, since each keeps its own dataset pointer;
    // one added to a band must be added here too.
    for (DataText* t : {rpt_numEcr, rpt_dateEcr, rpt_libelleEcr, rpt_numCpte, rpt_intituleCpte, rpt_debit, rpt_credit})
        t->dataset = ensemble;
}
