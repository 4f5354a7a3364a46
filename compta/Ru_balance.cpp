/*
 * Lays out the trial balance once, in the constructor, and ties it to data only when it prints.
 * The items name their fields there, and rpBeforePrint gives them the dataset that compte holds as
 * current, asked for afresh at each printing. FormCreate must therefore have run before rp prints,
 * and FormDestroy ends the life of compte.
 */
#include "Ru_balance.h"

#include "Cu_compte.h"
#include "Ru_commun_p.h"
#include "report/DataText.h"
#include "report/Expression.h"
#include "report/Label.h"
#include "report/Report.h"
#include "report/SystemDate.h"

TR_balance* R_balance = nullptr;

using report::Band;
using report::DataText;
using report::Expression;
using report::Label;

namespace {

const QString masqueTotal = QStringLiteral("# ##0.00 F");

// The column headings stand lower in their band than the other items.
constexpr double hautEntete = 4.2;
// The titles and their heading, far enough right of the numbers at 4.2 mm that an account
// number of ten characters prints whole before them.
constexpr double colonneIntitule = 4.2 + etats::placeNumeroCompte;

// A column total of the summary band, placed by its right edge and shown with two decimals even
// when the sum has ten-thousandths.
Expression* total(Band* band, const QString& name, const QString& expression, double rightMm)
{
    Expression* e = etats::aDroite<Expression>(band, name, expression, rightMm);
    e->mask = masqueTotal;
    return e;
}

} // namespace

TR_balance::TR_balance(QObject* owner) : ui::Form(owner), rp(new report::Report(this))
{
    setObjectName(QStringLiteral("R_balance"));
    setWindowTitle(QStringLiteral("Balance"));
    rp->setObjectName(QStringLiteral("rp"));

    TitleBand1 = etats::bande(*rp, Band::Kind::Title, QStringLiteral("TitleBand1"), false, false);
    QRLabel1 = etats::aGauche<Label>(TitleBand1, QStringLiteral("QRLabel1"), QStringLiteral("Balance au "), 2.1);
    etats::enTitre(*QRLabel1);
    // Built directly because aGauche passes a content text, which this item is made without; its
    // place and title font are then set by hand so that it follows QRLabel1 on the same line.
    rps_dateJour = new report::SystemDate(*TitleBand1, QStringLiteral("rps_dateJour"));
    rps_dateJour->leftMm = 27.5;
    rps_dateJour->topMm = etats::hautItem;
    etats::enTitre(*rps_dateJour);

    ColumnHeaderBand1 = etats::bande(*rp, Band::Kind::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), true, true);
    // Headings are placed by their left edge and the figures below them by their right edge, so
    // moving a column means changing both numbers.
    const auto entete = [this](const char* name, const QString& caption, double leftMm) {
        return etats::aGauche<Label>(ColumnHeaderBand1, QString::fromLatin1(name), caption, leftMm, hautEntete);
    };
    QRLabel2 = entete("QRLabel2", QStringLiteral("Numéro"), 4.2);
    QRLabel3 = entete("QRLabel3", QStringLiteral("Intitulé"), colonneIntitule);
    QRLabel4 = entete("QRLabel4", QStringLiteral("Total Débit"), 74.1);
    QRLabel5 = entete("QRLabel5", QStringLiteral("Total Crédit"), 103.7);
    QRLabel6 = entete("QRLabel6", QStringLiteral("Solde Débiteur"), 127.0);
    QRLabel7 = entete("QRLabel7", QStringLiteral("Solde Créditeur"), 154.5);

    DetailBand1 = etats::bande(*rp, Band::Kind::Detail, QStringLiteral("DetailBand1"), false, false);
    // Must come after bande, which has just given the band the common 10.6 mm.
    DetailBand1->heightMm = 9.3;
    rpt_numCpte = etats::aGauche<DataText>(DetailBand1, QStringLiteral("rpt_numCpte"), QStringLiteral("NUMCPTE"), 4.2);
    rpt_intituleCpte = etats::aGauche<DataText>(DetailBand1, QStringLiteral("rpt_intituleCpte"),
                                                QStringLiteral("INTITULECPTE"), colonneIntitule);
    // aDroite takes the right edge: 93.1 gives a box 30 mm wide, from 63.1 to 93.1, with the
    // figure against its right side.
    rpt_sommeDebit =
        etats::aDroite<DataText>(DetailBand1, QStringLiteral("rpt_sommeDebit"), QStringLiteral("SOMMEDEBIT"), 93.1);
    rpt_sommeCredit =
        etats::aDroite<DataText>(DetailBand1, QStringLiteral("rpt_sommeCredit"), QStringLiteral("SOMMECREDIT"), 123.0);
    rpt_soldeDebiteur =
        etats::aDroite<DataText>(DetailBand1, QStringLiteral("rpt_soldeDebiteur"), QStringLiteral("SoldeDebiteur"), 150.3);
    rpt_soldeCrediteur =
        etats::aDroite<DataText>(DetailBand1, QStringLiteral("rpt_soldeCrediteur"), QStringLiteral("SoldeCrediteur"), 180.2);

    SummaryBand1 = etats::bande(*rp, Band::Kind::Summary, QStringLiteral("SummaryBand1"), true, true);
    // Each sum repeats the field name of its detail column, so renaming a field means changing
    // both places.
    rpc_totSommeDebit = total(SummaryBand1, QStringLiteral("rpc_totSommeDebit"), QStringLiteral("SUM(SOMMEDEBIT)"), 92.3);
    rpc_totSommeCredit =
        total(SummaryBand1, QStringLiteral("rpc_totSommeCredit"), QStringLiteral("SUM(SOMMECREDIT)"), 124.4);
    rpc_totSoldeDebit = total(SummaryBand1, QStringLiteral("rpc_totSoldeDebit"), QStringLiteral("SUM(SoldeDebiteur)"), 152.1);
    rpc_totSoldeCrediteur =
        total(SummaryBand1, QStringLiteral("rpc_totSoldeCrediteur"), QStringLiteral("SUM(SoldeCrediteur)"), 180.7);

    rp->beforePrint = [this](report::Report& sender, bool& print) { rpBeforePrint(sender, print); };
}

void TR_balance::FormCreate(QObject*)
{
    compte = ui::DataModule::create<TC_compte>(this);
}

void TR_balance::FormDestroy(QObject*)
{
    if (compte) {
        compte->free();
        // Cleared so that a second call finds nothing to free.
        compte = nullptr;
    }
}

// Leaves print as it came, so this handler never cancels a printing.
void TR_balance::rpBeforePrint(report::Report&, bool&)
{
    data::Dataset* ensemble = compte->ensembleCourant();
    rp->dataset = ensemble;
    // Each data text has a dataset pointer of its own beside the report's, so a new column must
    // join this list to be bound.
    for (DataText* t : {rpt_numCpte, rpt_intituleCpte, rpt_sommeDebit, rpt_sommeCredit, rpt_soldeDebiteur, rpt_soldeCrediteur})
        t->dataset = ensemble;
}
