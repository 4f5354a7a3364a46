#pragma once

#include "Ru_etatParType.h"

// The balance sheet: the assets with their total, then the liabilities with theirs; no
// summary. The action bilanFinal prepares its balances and previews rp.
class TR_bilan : public TR_etatParType {
    Q_OBJECT
public:
    explicit TR_bilan(QObject* owner);
};

extern TR_bilan* R_bilan;
