#include "Fu.h"

#include "data/DataSource.h"

TF_* F_ = nullptr;

TF_::TF_(QObject* owner) : ui::Form(owner), ds(new data::DataSource(this))
{
    ds->setObjectName(QStringLiteral("ds"));
    setWindowTitle(QStringLiteral("Fiche"));
    setSizePx(493, 230);
}

void TF_::FormCreate(QObject*)
{
    // A window creates its controllers here, with itself as their owner.
}

void TF_::FormShow(QObject*)
{
    // A window binds each data source here to its controller's ensembleCourant().
}

void TF_::FormDestroy(QObject*)
{
    // A window frees here the controllers it created.
}
