#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// The environment of isql run as another program on the same books: SYSDBA, no password,
// and, when given, a lock folder of its own rather than ours.
QProcessEnvironment isqlEnvironment(const QString& ownLockFolder);
// What isql says when it tries the database, with a lock folder of its own:
// "ouverte" when it could open it, else the engine's refusal.
QString isqlAttempt(const QString& database);
// Restores a backup into a new database file with gbak, as a user does by hand; empty
// when it did, else what gbak said.
QString gbakRestore(const QString& backup, const QString& database);
// Validates every page and record of a database file no program holds any more with
// gfix -v -full, sharing our locks; empty when it found nothing wrong, else what it said.
// Its warnings (orphan pages, pointer pages' hint bits) are not counted: they lose nothing.
QString gfixValidate(const QString& database);
// Sweeps a database file no program holds any more with gfix -sweep, clearing the old
// versions of its rows; empty when it did, else what gfix said.
QString gfixSweep(const QString& database);

} // namespace testsupport
