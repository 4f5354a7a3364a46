#pragma once

#include "support/Saisie.h"

// The accounting program as the fault tests drive it: a year's first entry on three
// accounts, and the postings of the entry and chart windows.
const testsupport::Programme& programmeCompta();
