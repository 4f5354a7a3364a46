#include "Ru.h"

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
    rp->beforePrint = [this](report::Report& sender, bool& print) { rpBeforePrint(sender, print); };
}

void TR_::FormCreate(QObject*)
{
    // A report creates its controller here, with itself as its owner.
}

void TR_::FormDestroy(QObject*)
{
    // A report frees its controller here.
}

void TR_::rpBeforePrint(report::Report&, bool&)
{
    // A report binds rp and its printed fields here to its controller's ensembleCourant().
}
