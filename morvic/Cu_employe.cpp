/*
 * Gives the employee table its fields and prepares a query and a stored procedure, opening nothing
 * in the constructor. DataModuleCreate then makes the department controller, binds the lookup
 * field to it and opens the table, in that order. The table calls tbCalcFields back for the
 * doubled salary. Windows choose what they show through utiliserSupp5000 and synchroService, while
 * sommeSalaire only runs the procedure.
 */
#include "Cu_employe.h"

#include "Cu_service.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Table.h"

#include <limits>

TC_employe::TC_employe(QObject* owner)
    : TC_controleur(owner), rq_Supp5000(new data::Query(this)), ps_sommeSalaire(new data::StoredProc(this))
{
    using data::Field;
    setObjectName(QStringLiteral("C_employe"));
    tb->setDatabaseName(QStringLiteral("personnel"));
    tb->setTableName(QStringLiteral("EMPLOYE"));
    // The fields go by the captions of the employees' window.
    tbMATRICULE = &tb->addField(QStringLiteral("MATRICULE"), Field::Type::String, 3)
                       .setRequired(true)
                       .setDisplayLabel(QStringLiteral("Matricule"));
    tbNOM = &tb->addField(QStringLiteral("NOM"), Field::Type::String, 30).setDisplayLabel(QStringLiteral("Nom"));
    tbSALAIRE = &tb->addField(QStringLiteral("SALAIRE"), Field::Type::Integer).setDisplayLabel(QStringLiteral("Salaire"));
    tbCODESCE = &tb->addField(QStringLiteral("CODESCE"), Field::Type::String, 3)
                     .setDisplayLabel(QStringLiteral("Code du service"));
    // Not a column of EMPLOYE: the name is looked up among the departments, a source that
    // DataModuleCreate can set only once service exists.
    tbDesignationService =
        &tb->addField(QStringLiteral("DesignationService"), Field::Type::String, 50, Field::Kind::Lookup)
             .setDisplayLabel(QStringLiteral("Service"));
    tbDoubleSalaire = &tb->addField(QStringLiteral("DoubleSalaire"), Field::Type::Integer, 0, Field::Kind::Calculated)
                           .setDisplayLabel(QStringLiteral("Double du salaire"));
    tb->onCalcFields = [this](data::Dataset& d) { tbCalcFields(d); };

    // Read-only, with the table's own columns alone: the line structure is what a link to
    // a department rewrites.
    rq_Supp5000->setName(QStringLiteral("rq_Supp5000"));
    rq_Supp5000->setDatabaseName(QStringLiteral("personnel"));
    // Strictly above: a salary of 5000 is left out, 5001 is kept.
    rq_Supp5000->setSql({QStringLiteral("select * from employe"), QStringLiteral("where salaire > 5000"),
                         QStringLiteral("order by nom")});

    ps_sommeSalaire->setObjectName(QStringLiteral("ps_sommeSalaire"));
    ps_sommeSalaire->setDatabaseName(QStringLiteral("personnel"));
    ps_sommeSalaire->setProcName(QStringLiteral("SOMMESALAIRE"));
}

void TC_employe::DataModuleCreate(QObject* sender)
{
    TC_controleur::DataModuleCreate(sender);
    // TC_service makes an employee controller only inside masseSalariale, not while being created,
    // so the two classes do not create each other without end.
    service = ui::DataModule::create<TC_service>(this);
    tbDesignationService->setLookup(service->ensembleCourant(), QStringLiteral("CODESCE"), QStringLiteral("CODE"),
                                    QStringLiteral("DESIGNATION"));
    tb->open();
}

void TC_employe::DataModuleDestroy(QObject* sender)
{
    TC_controleur::DataModuleDestroy(sender);
    // Still null if DataModuleCreate did not get as far as making it.
    if (service) {
        service->free();
        service = nullptr;
    }
}

void TC_employe::tbCalcFields(data::Dataset&)
{
    // A salary beyond ±1 073 741 823 has a double that no integer field holds: it is left empty.
    const qint64 doubleSalaire = qint64(tbSALAIRE->asInteger()) * 2;
    // For example, 1073741823 doubles to 2147483646 and is stored; 1073741824 doubles to
    // 2147483648, one past the maximum, and clears the field.
    if (doubleSalaire < std::numeric_limits<qint32>::min() || doubleSalaire > std::numeric_limits<qint32>::max())
        tbDoubleSalaire->clear();
    else
        tbDoubleSalaire->setValue(qint32(doubleSalaire));
}

void TC_employe::synchroService(data::DataSource* source)
{
    // The department's code on the source side is matched with codeSce on the employees' side.
    activerSynchro(source, QStringLiteral("code"), QStringLiteral("codeSce"));
}

void TC_employe::utiliserSupp5000()
{
    utiliserRequete(rq_Supp5000);
}

qint64 TC_employe::sommeSalaire(const QString& code)
{
    ps_sommeSalaire->paramByName(QStringLiteral("SCE")).setValue(code);
    ps_sommeSalaire->execProc();
    const data::Param& val = ps_sommeSalaire->paramByName(QStringLiteral("VAL"));
    // A null VAL counts as 0. The 64-bit read matters: two salaries of 2000000000 total
    // 4000000000, beyond 32 bits.
    return val.isNull() ? 0 : val.asLargeInt();
}
