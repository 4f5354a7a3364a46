#include "Ru.h"

#include "Cu.h"
#include "report/Band.h"
#include "report/DataText.h"
#include "report/Label.h"
#include "report/Report.h"

TR_* R_ = nullptr;

namespace {

// 40 pixels of the designer's screen, at 96 pixels an inch.
constexpr double bandHeightMm = 10.583;

} // namespace

TR_::TR_(QObject* owner) : ui::Form(owner), rp(new report::Report(this))
{
    setWindowTitle(QStringLiteral("Report"));
    rp->setObjectName(QStringLiteral("rp"));
    TitleBand1 = rp->addBand(report::Band::Kind::Title, QStringLiteral("TitleBand1"));
    DetailBand1 = rp->addBand(report::Band::Kind::Detail, QStringLiteral("DetailBand1"));
    SummaryBand1 = rp->addBand(report::Band::Kind::Summary, QStringLiteral("SummaryBand1"));
    for (report::Band* band : {TitleBand1, DetailBand1, SummaryBand1})
        band->heightMm = bandHeightMm;
    QRLabel1 = new report::Label(*TitleBand1, QStringLiteral("QRLabel1"), QStringLiteral("Jeu de caractères"));
    QRLabel1->leftMm = 2.1;
    QRLabel1->topMm = 2.1;
    rpt_jeu = new report::DataText(*DetailBand1, QStringLiteral("rpt_jeu"), QStringLiteral("RDB$CHARACTER_SET_NAME"));
    rpt_jeu->leftMm = 2.1;
    rpt_jeu->topMm = 2.1;
    rp->beforePrint = [this](report::Report& sender, bool& print) { rpBeforePrint(sender, print); };
}

void TR_::FormCreate(QObject*)
{
    // The report's own controller, apart from the windows', so that a window's sort or
    // filter never changes what prints.
    fiche = ui::DataModule::create<TC_>(this);
}

void TR_::FormDestroy(QObject*)
{
    fiche->free();
    fiche = nullptr;
}

void TR_::rpBeforePrint(report::Report&, bool&)
{
    // Bound at each print: the controller's current dataset may have changed meanwhile.
    rp->dataset = fiche->ensembleCourant();
    rpt_jeu->dataset = rp->dataset;
}
