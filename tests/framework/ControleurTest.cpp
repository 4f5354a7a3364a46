/*
 * Checks TC_controleur, which works on one current dataset, either its table tb or a query chosen
 * with utiliserRequete(), and LiaisonRequete, which edits SQL lines to tie them to a master.
 * Sorting or linking a table changes its index fields, while for a query it rewrites lines of its
 * text, so the tests compare the index or the SQL as well as the rows read. A query's tag records
 * its link: 0 for none, 1 when an existing where was extended, 2 when a where line was added, -1
 * when linking is forbidden. ScriptedDialogs keeps the messages shown so that tests can compare
 * them.
 */
#include "Cu_controleur.h"
#include "LiaisonRequete.h"

#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using testsupport::TestDatabase;

namespace {

// Controllers shaped like the programs' own: a table and a query of their own.
class TC_mouvementEssai : public TC_controleur {
public:
    explicit TC_mouvementEssai(QObject* owner) : TC_controleur(owner), rq_avecEcrCpte(new data::Query(this))
    {
        tb->setTableName("MOUVEMENT");
        rq_avecEcrCpte->setName("rq_avecEcrCpte");
        rq_avecEcrCpte->setDatabaseName("maBase");
        // The split into lines matters, since linking and sorting work on lines. The where repeats
        // what the joins already say, but it gives the link an existing condition to extend.
        rq_avecEcrCpte->setSql({"select numCpte, intituleCpte, typeCpte, numEcr, dateEcr, libelleEcr, debit, credit",
                                "from compte join mouvement using (numCpte) join ecriture using (numEcr)",
                                "where compte.numCpte=mouvement.numCpte and ecriture.numEcr=mouvement.numEcr"});
    }
    // Only the table is opened here; the query stays closed until utiliserRequete() makes it
    // current.
    void DataModuleCreate(QObject* sender) override
    {
        TC_controleur::DataModuleCreate(sender);
        tb->open();
    }
    data::Query* rq_avecEcrCpte;
};

class TC_compteEssai : public TC_controleur {
public:
    explicit TC_compteEssai(QObject* owner) : TC_controleur(owner), rq_soldes(new data::Query(this))
    {
        tb->setTableName("COMPTE");
        rq_soldes->setName("rq_soldes");
        rq_soldes->setDatabaseName("maBase");
        // There is no where line, and the grouping comes last, so a link condition has to go
        // between the from line and the group by line. The outer join keeps accounts that have no
        // movement.
        rq_soldes->setSql({"select compte.numCpte, intituleCpte, typeCpte, sum(debit) as sommeDebit, sum(credit) as sommeCredit",
                           "from compte left outer join mouvement on mouvement.numCpte=compte.numCpte",
                           "group by compte.numCpte, intituleCpte, typeCpte"});
    }
    // The query is opened along with the table. The test on rows kept from an earlier opening
    // depends on this.
    void DataModuleCreate(QObject* sender) override
    {
        TC_controleur::DataModuleCreate(sender);
        tb->open();
        rq_soldes->open();
    }
    data::Query* rq_soldes;
};

class TC_employeEssai : public TC_controleur {
public:
    explicit TC_employeEssai(QObject* owner) : TC_controleur(owner), rq_Supp5000(new data::Query(this))
    {
        // Unlike the two controllers above, this one names the database for its table, because the
        // staff data is not in "maBase".
        tb->setDatabaseName("personnel");
        tb->setTableName("EMPLOYE");
        rq_Supp5000->setName("rq_Supp5000");
        rq_Supp5000->setDatabaseName("personnel");
        rq_Supp5000->setSql({"select * from employe", "where salaire > 5000", "order by nom"});
    }
    void DataModuleCreate(QObject* sender) override
    {
        TC_controleur::DataModuleCreate(sender);
        tb->open();
    }
    data::Query* rq_Supp5000;
};

// Takes field names separated by ';' and joins the values of a row with '|': "numCpte;numEcr"
// gives "512|1". The cursor ends after the last row.
QStringList walk(data::Dataset& d, const QString& fields)
{
    QStringList seen;
    for (d.first(); !d.eof(); d.next()) {
        QStringList cells;
        for (const QString& f : fields.split(';'))
            cells << d.fieldByName(f).asString();
        seen << cells.join('|');
    }
    return seen;
}

class BooksFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Account 512 appears in both entries, credited 250 in entry 1 and debited 900 in entry 2,
        // while 606 and 707 appear once each. Linking by account and linking by entry therefore
        // give different rows.
        for (const char* sql : {"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('606', 'Achats', 3)",
                                "insert into compte values ('707', 'Ventes', 4)",
                                "insert into ecriture values (1, '2024-01-05', 'Achat')",
                                "insert into ecriture values (2, '2024-01-09', 'Vente')",
                                "insert into mouvement values (1, '606', 250, 0)", "insert into mouvement values (1, '512', 0, 250)",
                                "insert into mouvement values (2, '512', 900, 0)", "insert into mouvement values (2, '707', 0, 900)"})
            db.exec(sql);
    }
    // Members are destroyed in reverse order: owner and the modules it holds go first, while the
    // database and the dialogs that record their errors still exist.
    ui::ScriptedDialogs dialogs;
    TestDatabase db;
    QObject owner;
};

class StaffFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Salaries of 5000 and 5001 sit on either side of the query's "> 5000". Service A1 keeps
        // two of its three employees under that condition, B2 one of two, and C3 has nobody.
        for (const char* sql : {"insert into service values ('A1', 'Ventes')", "insert into service values ('B2', 'Achats')",
                                "insert into service values ('C3', 'Paie')",
                                "insert into employe values ('001', 'Martin', 6000, 'A1')",
                                "insert into employe values ('002', 'Durand', 5000, 'A1')",
                                "insert into employe values ('003', 'Petit', 5001, 'B2')",
                                "insert into employe values ('004', 'Blanc', 9000, 'A1')",
                                "insert into employe values ('005', 'Noir', 4000, 'B2')"})
            db.exec(sql);
        services.setDatabaseName("personnel");
        services.setTableName("SERVICE");
        services.open();
        // The master starts on its first row, service A1.
        source.setDataset(&services);
    }
    ui::ScriptedDialogs dialogs;
    TestDatabase db{"morvic/schema.sql", "personnel"};
    QObject owner;
    data::Table services;
    data::DataSource source;
};

} // namespace

TEST(FusionnerIndex, LinkFieldsFirstThenSortFieldsNotYetCovered)
{
    struct Case {
        const char* lien;
        const char* tri;
        const char* resultat;
    };
    // Without link fields the result keeps an empty first part, as in ";nom". "code" adds nothing
    // after "codeSce", whose text contains it; a repeated "nom" counts once; and "credit;;debit"
    // ends at the empty name, so debit is not used.
    const Case cases[] = {
        {"numEcr", "credit", "numEcr;credit"}, {"", "nom", ";nom"},       {"numEcr", "", "numEcr"},
        {"codeSce", "code", "codeSce"},        {"numEcr", "credit;;debit", "numEcr;credit"},
        {"", "nom;nom", ";nom"},               {"", "", ""},
    };
    ui::ScriptedDialogs dialogs;
    QObject owner;
    auto* c = ui::DataModule::create<TC_controleur>(&owner);
    for (const Case& k : cases)
        EXPECT_EQ(c->fusionnerIndex(k.lien, k.tri), k.resultat) << k.lien << " + " << k.tri;
}

TEST_F(StaffFixture, SortingTheTableReordersItsRowsAndCancellingRestoresTheDefaultOrder)
{
    // create() also runs DataModuleCreate, so the table is already open when it returns.
    auto* c = ui::DataModule::create<TC_employeEssai>(&owner);
    c->trier("salaire");
    EXPECT_EQ(c->tb->indexFieldNames(), ";salaire");
    // By rising salary: 4000, 5000, 5001, 6000, 9000.
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Noir", "Durand", "Petit", "Martin", "Blanc"}));
    c->trier("nom");
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Blanc", "Durand", "Martin", "Noir", "Petit"}));
    c->annulerTri();
    EXPECT_EQ(c->tb->indexFieldNames(), "");
    EXPECT_EQ(c->champsTri, "");
    // With the index text empty again, the rows come in the order of the employee numbers.
    EXPECT_EQ(walk(*c->ensembleCourant(), "matricule"), QStringList({"001", "002", "003", "004", "005"}));
}

TEST_F(BooksFixture, SortingAQueryRewritesOnlyItsLastLine)
{
    struct Case {
        const char* what;
        QStringList before;
        const char* champs;  // null: annulerTri
        QStringList after;
    };
    // The same three lines the controller gives its query, repeated here so that the cases can add
    // an order clause to them.
    const QStringList soldes = {"select compte.numCpte, intituleCpte, typeCpte, sum(debit) as sommeDebit, sum(credit) as sommeCredit",
                                "from compte left outer join mouvement on mouvement.numCpte=compte.numCpte",
                                "group by compte.numCpte, intituleCpte, typeCpte"};
    // The clause is cut where "order by" begins, even in the middle of a line. What stood before
    // it remains, with its trailing space, and the new clause goes on a line of its own.
    const Case cases[] = {
        {"no order clause: a line is appended", soldes, "typeCpte", soldes + QStringList{"order by typeCpte"}},
        {"an order line is replaced", soldes + QStringList{"order by typeCpte"}, "typeCpte", soldes + QStringList{"order by typeCpte"}},
        {"lists become comma separated", soldes, "numCpte;typeCpte", soldes + QStringList{"order by numCpte,typeCpte"}},
        {"text before the order clause stays",
         {soldes[0], soldes[1], soldes[2] + " order by numCpte"},
         "typeCpte",
         {soldes[0], soldes[1], soldes[2] + " ", "order by typeCpte"}},
        {"cancelling removes the order line", soldes + QStringList{"order by typeCpte"}, nullptr, soldes},
        {"cancelling without order clause changes nothing", soldes, nullptr, soldes},
        {"cancelling keeps the text before the order clause",
         {soldes[0], soldes[1], soldes[2] + " order by numCpte"},
         nullptr,
         {soldes[0], soldes[1], soldes[2] + " "}},
    };
    for (const Case& k : cases) {
        // A new controller for each case, so that no sort or SQL text carries over from the one
        // before.
        auto* c = ui::DataModule::create<TC_compteEssai>(&owner);
        c->rq_soldes->setSql(k.before);
        c->utiliserRequete(c->rq_soldes);
        if (k.champs)
            c->trier(k.champs);
        else
            c->annulerTri();
        EXPECT_EQ(c->rq_soldes->sql(), k.after) << k.what;
        EXPECT_TRUE(c->rq_soldes->isActive()) << k.what;
        // champsTri holds the sort of the table only; the sort of a query is found in its SQL.
        EXPECT_EQ(c->champsTri, "") << k.what;
        c->free();
    }
}

TEST_F(StaffFixture, SortingTheEmployeeQueryReplacesItsOrderLine)
{
    auto* c = ui::DataModule::create<TC_employeEssai>(&owner);
    c->utiliserRequete(c->rq_Supp5000);
    c->trier("salaire");
    // The former "order by nom" is replaced, not extended, so the rows follow salary alone: 5001,
    // 6000, 9000.
    EXPECT_EQ(c->rq_Supp5000->sql(), QStringList({"select * from employe", "where salaire > 5000", "order by salaire"}));
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Petit", "Martin", "Blanc"}));
}

TEST_F(StaffFixture, WorkedExample1LinksAndUnlinksTheEmployeeQueryLineByLine)
{
    auto* c = ui::DataModule::create<TC_employeEssai>(&owner);
    c->utiliserRequete(c->rq_Supp5000);
    c->activerSynchro(&source, "code", "codeSce");
    EXPECT_EQ(c->rq_Supp5000->tag(), 1);
    // The where line is cut at the word "where". What stood before it, here nothing, stays as an
    // empty line; the link condition follows, and the old condition continues after "and".
    EXPECT_EQ(c->rq_Supp5000->sql(),
              QStringList({"select * from employe", "", "where codeSce=:code", "and salaire > 5000", "order by nom"}));
    // Both conditions apply: A1 also has Durand, but a salary of 5000 is not above 5000.
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Blanc", "Martin"}));
    services.next();
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Petit"}));
    // The third service, C3, has no employees.
    services.next();
    EXPECT_TRUE(c->ensembleCourant()->isEmpty());

    c->annulerSynchro();
    EXPECT_EQ(c->rq_Supp5000->tag(), 0);
    // The old condition gets its "where" back, but the empty line made by linking stays, so the
    // text is not quite the original.
    EXPECT_EQ(c->rq_Supp5000->sql(), QStringList({"select * from employe", "", "where salaire > 5000", "order by nom"}));
    EXPECT_EQ(c->rq_Supp5000->masterSource(), nullptr);
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Blanc", "Martin", "Petit"}));
}

TEST_F(StaffFixture, LinkingTwiceKeepsOneConditionAndAddsAnEmptyLineEachTime)
{
    auto* c = ui::DataModule::create<TC_employeEssai>(&owner);
    c->utiliserRequete(c->rq_Supp5000);
    c->activerSynchro(&source, "code", "codeSce");
    // Linked again without unlinking: the former link condition is taken out before the new one
    // goes in, so "codeSce=:code" appears once while a second empty line is left.
    c->activerSynchro(&source, "code", "codeSce");
    EXPECT_EQ(c->rq_Supp5000->sql(),
              QStringList({"select * from employe", "", "", "where codeSce=:code", "and salaire > 5000", "order by nom"}));
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Blanc", "Martin"}));
}

TEST_F(BooksFixture, WorkedExample2LinksTheMovementsToAnAccountThenSortsThem)
{
    data::Table comptes;
    comptes.setDatabaseName("maBase");
    comptes.setTableName("COMPTE");
    comptes.open();
    data::DataSource ds_compte;
    ds_compte.setDataset(&comptes);
    auto* c = ui::DataModule::create<TC_mouvementEssai>(&owner);
    const QStringList original = c->rq_avecEcrCpte->sql();
    // The second run repeats the whole sequence on a query that is already linked and sorted. Only
    // the number of empty lines may differ.
    for (int fois = 1; fois <= 2; ++fois) {
        c->utiliserRequete(c->rq_avecEcrCpte);
        c->activerSynchro(&ds_compte, "numCpte", "numCpte");
        c->trier("numEcr");
        QStringList expected = {original[0], original[1]};
        for (int i = 0; i < fois; ++i)
            expected << "";
        // mid(6) drops the six characters of "where " from the original line, leaving its
        // condition to follow "and ".
        expected << "where numCpte=:numCpte" << "and " + original[2].mid(6) << "order by numEcr";
        EXPECT_EQ(c->rq_avecEcrCpte->sql(), expected) << "run " << fois;
        EXPECT_EQ(c->rq_avecEcrCpte->tag(), 1);
    }
    // The master is on 512, the lowest account number. Its two movements come in entry order: 250
    // credited in entry 1, 900 debited in entry 2.
    EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte;numEcr;debit;credit"), QStringList({"512|1|0|250", "512|2|900|0"}));
    comptes.next();
    EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte;numEcr"), QStringList({"606|1"}));
    comptes.next();
    EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte;numEcr"), QStringList({"707|2"}));
}

TEST_F(BooksFixture, WorkedExample3InsertsTheConditionAfterTheFromLineAndRemovesItExactly)
{
    data::Table comptes;
    comptes.setDatabaseName("maBase");
    comptes.setTableName("COMPTE");
    comptes.open();
    data::DataSource ds_compte;
    ds_compte.setDataset(&comptes);
    auto* c = ui::DataModule::create<TC_compteEssai>(&owner);
    const QStringList original = c->rq_soldes->sql();
    c->utiliserRequete(c->rq_soldes);
    // The detail field is qualified because both joined tables have a numCpte; the master field
    // after the colon is a plain name.
    c->activerSynchro(&ds_compte, "numCpte", "compte.numCpte");
    // No where existed, so one was added as a line of its own. Unlinking can then remove that
    // whole line and give back the exact original, without the empty line left after extending a
    // where.
    EXPECT_EQ(c->rq_soldes->tag(), 2);
    EXPECT_EQ(c->rq_soldes->sql(), QStringList({original[0], original[1], "where compte.numCpte=:numCpte", original[2]}));
    // The sum for 512 is 250 from entry 1 plus 0 from entry 2.
    EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte;sommeCredit"), QStringList({"512|250"}));
    comptes.next();
    EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte;sommeDebit"), QStringList({"606|250"}));
    c->annulerSynchro();
    EXPECT_EQ(c->rq_soldes->sql(), original);
    EXPECT_EQ(c->ensembleCourant()->recordCount(), 3);
}

TEST_F(BooksFixture, WhereSharingItsLineOrStandingAloneIsSplitAndRestored)
{
    struct Case {
        const char* what;
        QStringList before;
        QStringList linked;
        QStringList unlinked;
    };
    // In the first case the text before "where" keeps its trailing space and becomes a line. In
    // the second nothing follows "where" on its line, so "and " and later "where " end in a space
    // and the condition stays on the next line.
    const Case cases[] = {
        {"from and where on one line",
         {"select * from mouvement where debit > 0"},
         {"select * from mouvement ", "where numEcr=:numEcr", "and debit > 0"},
         {"select * from mouvement ", "where debit > 0"}},
        {"where alone on its line",
         {"select * from mouvement", "where", "debit > 0"},
         {"select * from mouvement", "", "where numEcr=:numEcr", "and ", "debit > 0"},
         {"select * from mouvement", "", "where ", "debit > 0"}},
    };
    data::Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    ecritures.open();
    data::DataSource ds;
    ds.setDataset(&ecritures);
    for (const Case& k : cases) {
        auto* c = ui::DataModule::create<TC_mouvementEssai>(&owner);
        c->rq_avecEcrCpte->setSql(k.before);
        c->utiliserRequete(c->rq_avecEcrCpte);
        c->activerSynchro(&ds, "numEcr", "numEcr");
        EXPECT_EQ(c->rq_avecEcrCpte->sql(), k.linked) << k.what;
        // Entry 1 has two movements, but the one on 512 has a debit of 0 and fails "debit > 0".
        EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte"), QStringList({"606"})) << k.what;
        c->annulerSynchro();
        EXPECT_EQ(c->rq_avecEcrCpte->sql(), k.unlinked) << k.what;
        // Without the link, the debits of 250 and 900 both qualify.
        EXPECT_EQ(c->ensembleCourant()->recordCount(), 2) << k.what;
        c->free();
    }
}

TEST(LiaisonRequete, TextWithoutWhereOrFromLineTakesTheConditionAndGivesItBack)
{
    struct Case {
        const char* what;
        QStringList before;
        QStringList linked;
    };
    const Case cases[] = {
        {"empty text", {}, {"where numEcr=:numEcr"}},
        {"no from line", {"select 1 as un"}, {"select 1 as un", "where numEcr=:numEcr"}},
        {"from on the last line", {"select *", "from mouvement"}, {"select *", "from mouvement", "where numEcr=:numEcr"}},
    };
    for (const Case& k : cases) {
        // Works on a copy, since lier() and delier() change the list they are given and k.before
        // is needed for the final comparison.
        QStringList lignes = k.before;
        // The returned value tells how the condition was put in, and delier() takes it to know
        // what to undo. With no from line, or nothing after it, the condition goes at the end.
        EXPECT_EQ(LiaisonRequete::lier(lignes, "numEcr", "numEcr"), LiaisonRequete::WhereAjoute) << k.what;
        EXPECT_EQ(lignes, k.linked) << k.what;
        LiaisonRequete::delier(lignes, LiaisonRequete::WhereAjoute);
        EXPECT_EQ(lignes, k.before) << k.what;
    }
}

TEST_F(StaffFixture, LinkingKeepsTheValueOfAParameterOfTheWhereLine)
{
    auto* c = ui::DataModule::create<TC_employeEssai>(&owner);
    c->rq_Supp5000->setSql({"select * from employe", "where salaire > :plancher", "order by nom"});
    // Set before linking, which moves ":plancher" to an "and" line. The value 5000 must survive
    // that rewriting, and the one done by unlinking.
    c->rq_Supp5000->paramByName("plancher").setValue(5000);
    c->utiliserRequete(c->rq_Supp5000);
    c->activerSynchro(&source, "code", "codeSce");
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Blanc", "Martin"}));
    c->annulerSynchro();
    EXPECT_EQ(walk(*c->ensembleCourant(), "nom"), QStringList({"Blanc", "Martin", "Petit"}));
}

TEST_F(BooksFixture, TwoKeyFieldsPairByPosition)
{
    data::Query maitre;
    maitre.setDatabaseName("maBase");
    // The aliases differ from the detail's field names, so only the position in the two lists can
    // pair ecr with numEcr and cpte with numCpte.
    maitre.setSql({"select numEcr as ecr, numCpte as cpte from mouvement order by numEcr, numCpte"});
    maitre.open();
    data::DataSource ds;
    ds.setDataset(&maitre);
    auto* c = ui::DataModule::create<TC_mouvementEssai>(&owner);
    c->utiliserRequete(c->rq_avecEcrCpte);
    c->activerSynchro(&ds, "ecr;cpte", "mouvement.numEcr;mouvement.numCpte");
    // Lines count from 0: select, from, the empty line left by the cut, then the link condition.
    EXPECT_EQ(c->rq_avecEcrCpte->line(3), "where mouvement.numEcr=:ecr and mouvement.numCpte=:cpte");
    EXPECT_EQ(walk(*c->ensembleCourant(), "numEcr;numCpte"), QStringList({"1|512"}));
    // By entry and then account, the master's second row is entry 1 with account 606.
    maitre.next();
    EXPECT_EQ(walk(*c->ensembleCourant(), "numEcr;numCpte"), QStringList({"1|606"}));

    // The same pairing on the table: its first two index fields follow the master.
    c->free();
    auto* t = ui::DataModule::create<TC_mouvementEssai>(&owner);
    t->trier("debit");
    t->activerSynchro(&ds, "ecr;cpte", "numEcr;numCpte");
    // The link fields go in front even though the sort was asked for first: the index must begin
    // with the fields that follow the master.
    EXPECT_EQ(t->tb->indexFieldNames(), "numEcr;numCpte;debit");
    // The master has not moved since, so the table shows the movement of its second row.
    EXPECT_EQ(walk(*t->ensembleCourant(), "numEcr;numCpte"), QStringList({"1|606"}));
}

TEST_F(BooksFixture, LinkedTableFollowsItsMasterAndANewRowCarriesTheMastersKey)
{
    data::Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    data::DataSource ds_ecriture;
    auto* c = ui::DataModule::create<TC_mouvementEssai>(&owner);
    // The data source has no dataset yet; the link is recorded now and takes effect once one is
    // bound.
    c->activerSynchro(&ds_ecriture, "numEcr", "numEcr");
    c->trier("credit");
    EXPECT_EQ(c->tb->indexFieldNames(), "numEcr;credit");
    EXPECT_EQ(c->champsLien, "numEcr");
    // The window binds its data source when it is shown, after the link was made.
    ecritures.open();
    ds_ecriture.setDataset(&ecritures);
    // Entry 1 by credit: 606 with 0, then 512 with 250.
    EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte"), QStringList({"606", "512"}));
    ecritures.next();
    EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte"), QStringList({"512", "707"}));
    c->tb->append();
    // The new row has entry 2's number before the test sets a field, and the count below shows
    // that it was stored with it.
    EXPECT_EQ(c->tb->fieldByName("numEcr").asInteger(), 2);
    c->tb->fieldByName("numCpte").setText("606");
    c->tb->post();
    EXPECT_EQ(db.scalar("select count(*) from mouvement where numecr = 2").toInt(), 3);

    c->annulerSynchro();
    // The link field leaves the index while the sort stays, now behind an empty first part.
    EXPECT_EQ(c->tb->indexFieldNames(), ";credit");
    EXPECT_EQ(c->champsTri, "credit");
    // Movements of both entries again: the four seeded ones plus the one just posted.
    EXPECT_EQ(c->ensembleCourant()->recordCount(), 5);
}

TEST_F(BooksFixture, QueryMarkedNeverToBeLinkedShowsTheMessageAndChangesNothing)
{
    auto* c = ui::DataModule::create<TC_mouvementEssai>(&owner);
    // -1 marks the query as never to be linked.
    c->rq_avecEcrCpte->setTag(-1);
    c->utiliserRequete(c->rq_avecEcrCpte);
    const QStringList before = c->rq_avecEcrCpte->sql();
    // Left without a dataset: the refusal does not depend on what the source holds.
    data::DataSource ds;
    c->activerSynchro(&ds, "numCpte", "numCpte");
    EXPECT_EQ(dialogs.shown, QStringList({"message: Erreur, synchronisation de rq_avecEcrCpte interdite"}));
    EXPECT_EQ(c->rq_avecEcrCpte->sql(), before);
    EXPECT_EQ(c->rq_avecEcrCpte->tag(), -1);
    EXPECT_EQ(c->rq_avecEcrCpte->masterSource(), nullptr);
    EXPECT_TRUE(c->rq_avecEcrCpte->isActive());
    // Unlinking must not reset the mark to 0, which would allow a later link.
    c->annulerSynchro();
    EXPECT_EQ(c->rq_avecEcrCpte->tag(), -1);
    EXPECT_EQ(c->rq_avecEcrCpte->sql(), before);
}

TEST_F(BooksFixture, UnlinkingAQueryNeverLinkedDoesNotEvenCloseIt)
{
    auto* c = ui::DataModule::create<TC_mouvementEssai>(&owner);
    c->utiliserRequete(c->rq_avecEcrCpte);
    // Leaves the first row so that a close and reopen would show: the cursor would be back at the
    // start and recNo() would differ from position.
    c->ensembleCourant()->next();
    const int position = c->ensembleCourant()->recNo();
    c->annulerSynchro();
    EXPECT_TRUE(c->rq_avecEcrCpte->isActive());
    EXPECT_EQ(c->ensembleCourant()->recNo(), position);
}

TEST_F(BooksFixture, ReadOnlyThenEditableLeavesTheTableEditable)
{
    auto* c = ui::DataModule::create<TC_mouvementEssai>(&owner);
    c->lectureSeule(true);
    EXPECT_THROW(c->tb->edit(), data::Error);
    // The permission has to be given back as well as taken away, so a real edit and post follow.
    c->lectureSeule(false);
    c->tb->edit();
    c->tb->fieldByName("debit").setValue(1.0);
    c->tb->post();
    EXPECT_TRUE(c->tb->isActive());

    c->utiliserRequete(c->rq_avecEcrCpte);
    EXPECT_FALSE(c->rq_avecEcrCpte->requestLive());
    // On a query, being editable is expressed by requestLive, so the same call now acts on the
    // current query and not on tb.
    c->lectureSeule(false);
    EXPECT_TRUE(c->rq_avecEcrCpte->requestLive());
}

TEST_F(BooksFixture, QueryOpenedEarlierKeepsItsRowsWhileTheCurrentOneIsReadAfresh)
{
    auto* c = ui::DataModule::create<TC_compteEssai>(&owner);  // opens rq_soldes at creation
    // Added after the query read its rows, so it tells old rows from freshly read ones.
    db.exec("insert into compte values ('411', 'Clients', 1)");
    c->utiliserRequete(c->rq_soldes);
    EXPECT_FALSE(c->tb->isActive());
    // The query was already open and is not read again on becoming current: it still has three
    // rows, without 411.
    EXPECT_EQ(c->ensembleCourant()->recordCount(), 3);
    // This time the query is itself the current dataset, so it is read afresh and 411 appears.
    c->utiliserRequete(c->rq_soldes);
    EXPECT_EQ(c->ensembleCourant()->recordCount(), 4);
    db.exec("insert into compte values ('401', 'Fournisseurs', 2)");
    c->rafraichir();
    EXPECT_EQ(c->ensembleCourant()->recordCount(), 5);
    // Refreshing concerns the current dataset only and must not open the table that the query
    // replaced.
    EXPECT_FALSE(c->tb->isActive());
    c->filtrer("typeCpte=3 or typeCpte=4");
    // Of the five accounts now read, only 606 (type 3) and 707 (type 4) pass the filter.
    EXPECT_EQ(walk(*c->ensembleCourant(), "numCpte"), QStringList({"606", "707"}));
}

TEST_F(StaffFixture, AFailingStepLeavesEarlierSettingsChangedAndTheDatasetClosed)
{
    auto* c = ui::DataModule::create<TC_employeEssai>(&owner);
    // The sort is recorded before the table is opened with it, so when the unknown field stops the
    // opening, champsTri already holds the new text and the table is closed.
    EXPECT_THROW(c->trier("pasLa"), data::Error);
    EXPECT_EQ(c->champsTri, "pasLa");
    EXPECT_FALSE(c->tb->isActive());
    // The error goes to the caller of trier() and not to a dialog, unlike errors raised while a
    // module is created or destroyed.
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(StaffFixture, ErrorsInCreationAndDestructionAreShownAndTheModuleGoesOn)
{
    class TC_casse : public TC_controleur {
    public:
        explicit TC_casse(QObject* owner) : TC_controleur(owner)
        {
            tb->setDatabaseName("personnel");
            // A table the database does not have, so the open() in DataModuleCreate throws.
            tb->setTableName("ABSENTE");
        }
        void DataModuleCreate(QObject* sender) override
        {
            TC_controleur::DataModuleCreate(sender);
            tb->open();
        }
        void DataModuleDestroy(QObject* sender) override
        {
            // The base class finishes its own work before the error is raised.
            TC_controleur::DataModuleDestroy(sender);
            throw data::Error("Fermeture impossible");
        }
    };
    {
        // An owner local to this block: leaving the block destroys the module, so the error from
        // its destruction can be checked right after.
        QObject proprietaire;
        auto* c = ui::DataModule::create<TC_casse>(&proprietaire);
        // The failed opening must not cost the caller the module: create() still returns an
        // object, only with its dataset closed.
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->ensembleCourant()->isActive());
        EXPECT_EQ(dialogs.shown, QStringList({"error: Table 'ABSENTE' introuvable dans la base de données"}));
    }
    // The list already holds the error from creation, so only the last entry is compared.
    EXPECT_EQ(dialogs.shown.last(), "error: Fermeture impossible");
}
