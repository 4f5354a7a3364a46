/*
 * Checks fields, tables and data sources against a real test database, from the typed text to the
 * stored column. The staff tests share two linked tables, with one lookup and one calculated
 * field, and start on the first employee. A recording link stands in for the controls, so a test
 * can compare the whole sequence of events as one string. The other tests open their own
 * accounting database and look at display masks, refused input and the wording of error messages.
 */
#include "data/DataLink.h"
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Table.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDate>
#include <functional>

using data::DataEvent;
using data::Dataset;
using data::Field;
using data::Table;
using testsupport::TestDatabase;

namespace {

// Logs what a data source tells its controls, as "scroll;state:edit;record:NOM;…".
class RecordingLink : public data::DataLink {
public:
    // Grows from the moment the link is attached and is never cleared, so expected strings start
    // with the entries made by the attachment itself.
    QStringList log;

protected:
    void dataEvent(DataEvent event, Field* field) override
    {
        switch (event) {
        // The flag is read when the event arrives: a link attached to a source that has no dataset
        // yet logs "active:0", and giving the source an open dataset then logs "active:1".
        case DataEvent::ActiveChanged: log << QString("active:%1").arg(isActive() ? 1 : 0); break;
        case DataEvent::DatasetChanged: log << "dataset"; break;
        case DataEvent::Scrolled: log << "scroll"; break;
        // An event without a field is logged as a bare "record:", so the null pointer is never
        // followed.
        case DataEvent::RecordChanged: log << "record:" + (field ? field->name() : QString()); break;
        case DataEvent::UpdateData: log << "update"; break;
        case DataEvent::StateChanged: {
            // Indexed by the numeric value of the state, so the names must stay in the order of
            // the Dataset::State enumerators and grow with them.
            static const char* names[] = {"inactive", "browse", "edit", "insert"};
            log << QString("state:") + names[int(dataset()->state())];
            break;
        }
        }
    }
};

class StaffTest : public ::testing::Test {
protected:
    // Rows are inserted before the tables open, and services opens before employes, whose first
    // row already needs it for the lookup.
    void SetUp() override
    {
        db.exec("insert into service values ('A1', 'Ventes')");
        db.exec("insert into service values ('B2', 'Achats')");
        db.exec("insert into employe values ('001', 'Martin', 6000, 'A1')");
        // The awkward row: its salary is null and its department ZZ is not in the service table,
        // so it covers both the empty calculation and the lookup that finds nothing.
        db.exec("insert into employe values ('002', 'Durand', null, 'ZZ')");
        services.setDatabaseName("personnel");
        services.setTableName("SERVICE");
        employes.setName("tb");
        employes.setDatabaseName("personnel");
        employes.setTableName("EMPLOYE");
        // Sorting by matricule makes 001 Martin the first record and 002 Durand the second, which
        // the tests count on.
        employes.setIndexFieldNames("matricule");
        employes.addField("MATRICULE", Field::Type::String, 3).setRequired(true);
        employes.addField("NOM", Field::Type::String, 30);
        salaire = &employes.addField("SALAIRE", Field::Type::Integer);
        codeSce = &employes.addField("CODESCE", Field::Type::String, 3);
        designation = &employes.addField("DesignationService", Field::Type::String, 50, Field::Kind::Lookup);
        // The CODESCE of the employee is searched in the CODE column of services, and the
        // DESIGNATION found there becomes the value: A1 gives "Ventes".
        designation->setLookup(&services, "CODESCE", "CODE", "DESIGNATION");
        doubleSalaire = &employes.addField("DoubleSalaire", Field::Type::Integer, 0, Field::Kind::Calculated);
        // Runs for each row read and again after a change while editing. A null salary reads as 0,
        // so the double is 0 rather than null.
        employes.onCalcFields = [this](Dataset&) { doubleSalaire->setValue(salaire->asInteger() * 2); };
        services.open();
        employes.open();
    }
    // Declared before the tables so that it is destroyed after them. In the same way employes goes
    // before services, which its lookup field points to.
    TestDatabase db{"morvic/schema.sql", "personnel"};
    Table services;
    Table employes;
    // These four pointers are borrowed from employes, which hands out the fields by reference;
    // they are set in SetUp and not deleted here.
    Field* salaire = nullptr;
    Field* codeSce = nullptr;
    Field* designation = nullptr;
    Field* doubleSalaire = nullptr;
};

} // namespace

TEST_F(StaffTest, CalculatedAndLookupFieldsAreFilledForEachRowRead)
{
    EXPECT_EQ(doubleSalaire->asInteger(), 12000);
    EXPECT_EQ(designation->asString(), "Ventes");
    employes.next();
    EXPECT_EQ(doubleSalaire->asInteger(), 0);  // no salary reads as 0
    EXPECT_TRUE(designation->isNull());        // no such department
}

TEST_F(StaffTest, CalculatedAndLookupFieldsFollowEachChangeWhileEditing)
{
    employes.edit();
    // Typed text may hold a space between thousands: "7 500" is stored as 7500, and the calculated
    // field follows at once with 15000, before any post.
    salaire->setText("7 500");
    EXPECT_EQ(doubleSalaire->asInteger(), 15000);
    codeSce->setText("B2");
    EXPECT_EQ(designation->asString(), "Achats");
    // Cancelling brings back 6000 and A1, and the two derived fields must return with them
    // although nothing sets them directly.
    employes.cancel();
    EXPECT_EQ(doubleSalaire->asInteger(), 12000);
    EXPECT_EQ(designation->asString(), "Ventes");
    // The handler in SetUp makes this same call successfully; outside that handler a calculated
    // field refuses a value.
    EXPECT_THROW(doubleSalaire->setValue(1), data::Error);
}

// One pass through each kind of change. Posting logs "update;state:browse;dataset", while
// cancelling logs no "update", since what the controls hold is being dropped. Appending logs
// "state:insert;dataset", but starting an edit logs only the state.
TEST_F(StaffTest, DataSourceTellsItsControlsWhatHappensInOrder)
{
    data::DataSource source;
    RecordingLink link;
    link.setDataSource(&source);
    source.setDataset(&employes);
    employes.next();
    employes.edit();
    // Gives a single "record:SALAIRE"; the DoubleSalaire recalculated from it adds no entry of its
    // own.
    salaire->setValue(6100);
    employes.post();
    employes.edit();
    employes.cancel();
    employes.append();
    employes.cancel();
    EXPECT_EQ(link.log.join(';'),
              "active:0;active:1;scroll;state:edit;record:SALAIRE;update;state:browse;dataset;"
              "state:edit;state:browse;dataset;state:insert;dataset;state:browse;dataset");
    source.setDataset(nullptr);
    EXPECT_EQ(link.log.last(), "active:0");
}

TEST_F(StaffTest, ControlsLearnWhenTheSourceShowsAnotherDataset)
{
    data::DataSource source;
    RecordingLink link;
    link.setDataSource(&source);
    source.setDataset(&employes);
    // Going from one open dataset to another logs a second "active:1" with no "active:0" between
    // them, so a control has to refresh on each activation and not only when the flag changes.
    source.setDataset(&services);
    employes.next();  // no longer shown: nothing heard
    services.next();
    EXPECT_EQ(link.log.join(';'), "active:0;active:1;active:1;scroll");
    services.close();
    EXPECT_EQ(link.log.last(), "active:0");
}

TEST(FieldDisplay, AmountsShowThroughTheirMaskOrTheMoneyFormat)
{
    TestDatabase db;
    db.exec("insert into ecriture values (1, '2024-02-29', 'Bissextile')");
    db.exec("insert into mouvement values (1, '512', 1234.5, 0)");
    db.exec("insert into mouvement values (1, '606', -250, 1234567.8)");
    Table mouvements;
    mouvements.setDatabaseName("maBase");
    mouvements.setTableName("MOUVEMENT");
    // Puts account 512 first and 606 second, so the amounts 1234.5 and 0 are seen before -250 and
    // 1234567.8.
    mouvements.setIndexFieldNames("numCpte");
    mouvements.addField("NUMECR", Field::Type::Integer).setRequired(true);
    mouvements.addField("NUMCPTE", Field::Type::String, 10).setRequired(true);
    // The sections serve positive, negative and zero amounts in that order. For -250 the second
    // one writes "- ", leaves its first place empty, copies the space after it and ends with
    // "250,00 F", hence two spaces after the sign.
    Field& debit = mouvements.addField("DEBIT", Field::Type::Float).setDisplayFormat("# ##0.00 F;- # ##0.00 F;#");
    Field& credit = mouvements.addField("CREDIT", Field::Type::Float).setCurrency(true);
    mouvements.open();
    EXPECT_EQ(debit.displayText(), "1 234,50 F");
    // The money format shows a zero, where the mask given to DEBIT would show nothing.
    EXPECT_EQ(credit.displayText(), "0,00 F");
    // The text for editing ignores the mask: no grouping, no unit and no padded decimals, only the
    // decimal comma.
    EXPECT_EQ(debit.text(), "1234,5");
    mouvements.next();
    EXPECT_EQ(debit.displayText(), "-  250,00 F");
    EXPECT_EQ(credit.displayText(), "1 234 567,80 F");

    mouvements.edit();
    struct Case {
        const char* text;
        const char* message;
    };
    const Case refused[] = {
        {"12a", "'12a' n'est pas un nombre valide pour le champ 'DEBIT'"},
        {"1,2,3", "'1,2,3' n'est pas un nombre valide pour le champ 'DEBIT'"},
    };
    for (const Case& c : refused) {
        try {
            debit.setText(c.text);
            // Reached only if the text was accepted. It records the failure without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << c.text;
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // A refused text must leave the earlier value in place.
    EXPECT_DOUBLE_EQ(debit.asFloat(), -250.0);
    // The no-break space is accepted between thousands just as the plain one is.
    debit.setText(QString::fromUtf8("1\u00a0000,25"));
    EXPECT_DOUBLE_EQ(debit.asFloat(), 1000.25);
    // Emptying the text makes the field null, which is not the same as an amount of 0.
    debit.setText("");
    EXPECT_TRUE(debit.isNull());
    mouvements.cancel();

    Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    ecritures.open();
    // No fields were added by hand, so the table supplies them from its columns. The name is found
    // whatever its case, while the error message further down quotes it as DATEECR.
    Field& date = ecritures.fieldByName("dateEcr");
    EXPECT_EQ(date.displayText(), "29/02/2024");
    ecritures.edit();
    try {
        // 2023 is not a leap year, so this day does not exist; the same day in 2024 was displayed
        // just before.
        date.setText("29/02/2023");
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), "'29/02/2023' n'est pas une date valide pour le champ 'DATEECR' (jj/mm/aaaa attendu)");
    }
    // The refusal does not end the edit, so a corrected date can be typed and posted straight
    // away. Day and month may then have a single digit.
    EXPECT_EQ(ecritures.state(), Dataset::State::Edit);
    date.setText("1/3/2024");
    ecritures.post();
    EXPECT_EQ(db.scalar("select dateecr from ecriture").toDate(), QDate(2024, 3, 1));
}

TEST_F(StaffTest, ReadingAnotherRecordLeavesTheCursorAndTheControlsAlone)
{
    data::DataSource source;
    RecordingLink link;
    link.setDataSource(&source);
    source.setDataset(&employes);
    QStringList names;
    // The callback sees record 2 through the ordinary fields, calculated ones included, and the
    // result is true because the record exists. Record 3 is beyond the two rows and gives false.
    EXPECT_TRUE(employes.readRecord(2, [&] { names << employes.fieldByName("nom").asString() << doubleSalaire->asString(); }));
    EXPECT_FALSE(employes.readRecord(3, [] {}));
    EXPECT_EQ(names, QStringList({"Durand", "0"}));
    EXPECT_EQ(employes.recNo(), 1);
    EXPECT_EQ(employes.fieldByName("nom").asString(), "Martin");
    // Only the two entries from attaching the link: the temporary move is not reported as a scroll
    // or a change.
    EXPECT_EQ(link.log.join(';'), "active:0;active:1");
}

TEST_F(StaffTest, MovingAwayFromAnEditAsksTheControlsForWhatTheyHoldFirst)
{
    data::DataSource source;
    RecordingLink link;
    link.setDataSource(&source);
    source.setDataset(&employes);
    employes.edit();
    // Moving posts the pending edit first. "update" has to come before "state:browse" so that a
    // control can still hand over its text while the record accepts it; "scroll" comes last, once
    // the record is saved.
    employes.next();
    EXPECT_EQ(link.log.join(';'), "active:0;active:1;state:edit;update;state:browse;dataset;scroll");
}

TEST_F(StaffTest, DeletingBeforeRowsNotYetReadLeavesTheNextRecordCurrent)
{
    for (const char* sql : {"insert into employe values ('003', 'Petit', 100, 'A1')", "insert into employe values ('004', 'Blanc', 100, 'A1')"})
        db.exec(sql);
    // The rows just added went straight to the database, behind the open table, so it is reopened
    // to see all four.
    employes.close();
    employes.open();
    employes.remove();
    // The cursor keeps its number while the record under it changes: 001 is gone, 002 takes place
    // 1, and three of the four rows remain.
    EXPECT_EQ(employes.recNo(), 1);
    EXPECT_EQ(employes.fieldByName("matricule").asString(), "002");
    EXPECT_EQ(employes.recordCount(), 3);
}

TEST(FieldValues, TextsAreMeasuredInCharactersAndValuesOutsideTheBooksAreRefusedInFrench)
{
    TestDatabase db;
    db.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
    Table comptes;
    comptes.setDatabaseName("maBase");
    comptes.setTableName("COMPTE");
    comptes.open();
    comptes.append();
    Field& numero = comptes.fieldByName("NUMCPTE");

    // Ten characters fit ten places, whatever their UTF-16 length; eleven do not.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x92");
    // Six of these and four digits make ten characters but sixteen UTF-16 units, because each
    // emoji takes two units in a QString. Counting with size() would refuse the text.
    numero.setText(emoji.repeated(6) + "1234");
    comptes.fieldByName("TYPECPTE").setText("1");
    comptes.post();
    // Counted by the database itself, to show that the text was stored whole.
    EXPECT_EQ(db.scalar("select char_length(numcpte) from compte").toInt(), 10);
    comptes.append();
    EXPECT_THROW(numero.setText(emoji.repeated(11)), data::Error);
    comptes.cancel();

    // A value quoted in an error is cut, so that the message stays readable.
    Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    ecritures.open();
    ecritures.edit();
    try {
        // Only the start of the text is expected back in the message, which must stay under 200
        // characters although 100,000 were typed.
        ecritures.fieldByName("NUMECR").setText(QString(100000, 'x'));
        ADD_FAILURE() << "accepted";
    } catch (const data::Error& e) {
        EXPECT_LT(e.message().size(), 200);
        EXPECT_TRUE(e.message().startsWith("'xxxx"));
    }

    // The books keep dates from 01/01/0001 to 31/12/9999.
    Field& date = ecritures.fieldByName("DATEECR");
    // The day after the last one allowed and the day before the first. Both are refused when the
    // value is set, without waiting for the post.
    for (const QDate& refused : {QDate(10000, 1, 1), QDate(1, 1, 1).addDays(-1)}) {
        try {
            date.setValue(refused);
            ADD_FAILURE() << "accepted";
        } catch (const data::Error& e) {
            EXPECT_TRUE(e.message().contains("hors des limites")) << e.message().toStdString();
        }
    }
    date.setValue(QDate(9999, 12, 31));
    ecritures.post();
    EXPECT_EQ(db.scalar("select dateecr from ecriture").toDate(), QDate(9999, 12, 31));
}

namespace {

// A field put wrong, and the message that says so, naming the field as given.
struct FieldFault {
    // Printed as the trace of a failing case.
    const char* what;
    // Used to find the table as well as the field, so the name must exist in at least one of the
    // two.
    const char* field;
    // Called on a record that has just been appended, and must throw data::Error.
    std::function<void(Dataset&, Field&)> fault;
    // Builds the expected message from the label, or from the name when there is no label.
    std::function<QString(const QString& field)> message;
};

} // namespace

// Every message about a field calls it by its label, what the user reads beside it; a
// field without a label goes by its name.
TEST(FieldLabels, NameTheFieldInEveryMessageAboutIt)
{
    TestDatabase db;
    db.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
    Table mouvements;
    mouvements.setDatabaseName("maBase");
    mouvements.setTableName("MOUVEMENT");
    mouvements.addField("NUMECR", Field::Type::Integer).setRequired(true);
    mouvements.addField("NUMCPTE", Field::Type::String, 10).setRequired(true);
    // The bounds are quoted in the message, so the typed 150 is reported along with "0" and "100".
    mouvements.addField("DEBIT", Field::Type::Float).setMinValue(0).setMaxValue(100);
    mouvements.addField("CREDIT", Field::Type::Float).setReadOnly(true);
    mouvements.addField("LIBELLE", Field::Type::String, 50, Field::Kind::Calculated);
    mouvements.open();
    Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    ecritures.addField("NUMECR", Field::Type::Integer).setRequired(true);
    ecritures.addField("DATEECR", Field::Type::Date);
    ecritures.addField("LIBELLEECR", Field::Type::String, 50);
    ecritures.open();

    // Makes a fault that types the given text. The returned function keeps only the pointer, so it
    // must be given text that outlives it, such as a literal.
    const auto text = [](const char* typed) { return [typed](Dataset&, Field& f) { f.setText(QString::fromUtf8(typed)); }; };
    const FieldFault faults[] = {
        {"no value where one is needed", "NUMCPTE",
         [](Dataset& d, Field&) {
             // The other required field is filled in so that NUMCPTE is the only one missing when
             // the post checks them.
             d.fieldByName("NUMECR").setValue(1);
             d.post();
         },
         [](const QString& f) { return data::msg::requiredField.arg(f); }},
        {"a text too long", "NUMCPTE", text("41100000001"), [](const QString& f) { return data::msg::textTooLong.arg(f).arg(10); }},
        {"letters for an amount", "DEBIT", text("douze"), [](const QString& f) { return data::msg::notANumber.arg("douze", f); }},
        {"an amount out of its range", "DEBIT", text("150"),
         [](const QString& f) { return data::msg::outOfRange.arg("150", f, "0", "100"); }},
        {"a decimal for a whole number", "NUMECR", text("1,5"),
         [](const QString& f) { return data::msg::notAnInteger.arg("1,5", f); }},
        {"a whole number beyond its column", "NUMECR", text("3000000000"),
         [](const QString& f) { return data::msg::outOfRange.arg("3000000000", f, "-2147483648", "2147483647"); }},
        {"a date that does not exist", "DATEECR", text("31/02/2024"),
         [](const QString& f) { return data::msg::notADate.arg("31/02/2024", f); }},
        {"a date beyond the books' years", "DATEECR", [](Dataset&, Field& f) { f.setValue(QDate(10000, 1, 1)); },
         [](const QString& f) { return data::msg::dateOutOfRange.arg("01/01/10000", f); }},
        {"a value set into a read-only field", "CREDIT", [](Dataset&, Field& f) { f.setValue(5.0); },
         [](const QString& f) { return data::msg::readOnlyField.arg(f); }},
        {"a value set into a calculated field", "LIBELLE", [](Dataset&, Field& f) { f.setValue("Vente"); },
         [](const QString& f) { return data::msg::readOnlyField.arg(f); }},
        {"a text read as a number", "LIBELLEECR",
         [](Dataset&, Field& f) {
             // The text itself is valid here; it is reading it as a whole number that throws.
             f.setText("Vente");
             f.asInteger();
         },
         [](const QString& f) { return data::msg::notConvertible.arg(f, "nombre entier"); }},
    };
    for (const FieldFault& c : faults) {
        SCOPED_TRACE(c.what);
        // The table of movements is asked first, so NUMECR, present in both tables, is tested
        // there; DATEECR and LIBELLEECR are found only in the entries.
        Dataset& d = mouvements.findField(c.field) ? static_cast<Dataset&>(mouvements) : ecritures;
        Field& field = d.fieldByName(c.field);
        // The null label runs first and makes the message fall back on the field name; the second
        // pass expects the label in its place.
        for (const QString& label : {QString(), QStringLiteral("Intitulé vu à l'écran")}) {
            field.setDisplayLabel(label);
            d.append();
            try {
                c.fault(d, field);
                ADD_FAILURE() << "accepted";
            } catch (const data::Error& e) {
                EXPECT_EQ(e.message(), c.message(label.isEmpty() ? field.name() : label));
            }
            // Drops the appended record after each case, so that the next one starts from a fresh
            // append and nothing is stored.
            d.cancel();
        }
    }
    EXPECT_TRUE(db.rows("select numecr, numcpte from mouvement").isEmpty());
}
