/*
 * Hands the owner to TC_controleur and adds no setup itself.
 */
#include "Cu.h"

TC_::TC_(QObject* owner) : TC_controleur(owner) {}
