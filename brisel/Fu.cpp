#include "Fu.h"

#include "Au.h"
#include "Cu.h"
#include "data/DataSource.h"
#include "ui/Controls.h"
#include "ui/DbEdit.h"

#include <QPushButton>

TF_* F_ = nullptr;

TF_::TF_(QObject* owner) : ui::Form(owner), ds(new data::DataSource(this))
{
    ds->setObjectName(QStringLiteral("ds"));
    setWindowTitle(QStringLiteral("Fiche"));
    setSizePx(493, 230);

    Label1 = ui::placedLabel(this, "Label1", QStringLiteral("Jeu de caractères"), 16, 24);
    dbe_jeu = ui::placedDbEdit(this, "dbe_jeu", ds, QStringLiteral("RDB$CHARACTER_SET_NAME"), 112, 16, 121);
    bc_apercu = ui::placedButton(this, "bc_apercu", QStringLiteral("Aperçu"), 16, 56, 75);
    connectAction(bc_apercu, &QPushButton::clicked, [this] { bc_apercuClick(); });
}

void TF_::FormCreate(QObject*)
{
    // The window owns its controllers: they go with it.
    fiche = ui::DataModule::create<TC_>(this);
}

void TF_::FormShow(QObject*)
{
    // What the controller shows may have changed since the last showing (a query made current).
    ds->setDataset(fiche->ensembleCourant());
}

void TF_::FormDestroy(QObject*)
{
    fiche->free();
    fiche = nullptr;
}

void TF_::bc_apercuClick()
{
    A_->apercu();
}
