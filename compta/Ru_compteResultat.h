#pragma once

#include "Ru_etatParType.h"

// The income statement: the charges with their total, the products with theirs, then the
// result, products less charges (positive for a profit). The action compteResultat
// prepares its balances and previews rp.
class TR_compteResultat : public TR_etatParType {
    Q_OBJECT
public:
    explicit TR_compteResultat(QObject* owner);

    report::Band* piedEtat;
    report::Label* QRLabel2;
    report::Expression* rpc_sommeTotale;
};

extern TR_compteResultat* R_compteResultat;
