#pragma once

#include "support/Saisie.h"

// The staff program as the fault tests drive it: two departments with one employee each,
// and the postings of the employee and department windows.
const testsupport::Programme& programmePersonnel();
