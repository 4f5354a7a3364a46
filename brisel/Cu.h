#pragma once

#include "Cu_controleur.h"

// The template's controller: a new program's first controllers start from it, giving
// tb its table and declaring their queries in the constructor.
class TC_ : public TC_controleur {
    Q_OBJECT
public:
    explicit TC_(QObject* owner);
};
