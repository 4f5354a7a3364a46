// The engine's failures as the user reads them, from status vectors as the client library
// hands them over: no database and no server needed.
#include "data/FirebirdErrors_p.h"
#include "data/Messages.h"

#include <gtest/gtest.h>

#include <vector>

using data::Error;

namespace {

// Status vectors keep strings as addresses inside integer slots, so a row can mix codes, numbers
// and text in one list.
ISC_STATUS text(const char* s)
{
    // Only the address is stored, nothing is copied. The string must outlive the vector, which
    // holds here because callers pass literals.
    return reinterpret_cast<ISC_STATUS>(s);
}

// One case: what the client library would hand over, and what the resulting Error must say.
struct Failure {
    const char* what;
    // Slots run as a tag followed by its value, closed by isc_arg_end. The exception is
    // isc_arg_cstring, which takes three slots: tag, length, address. Slot 0 must be isc_arg_gds
    // and slot 1 the leading code, since the loop below reads slot 1 directly.
    std::vector<ISC_STATUS> vector;
    // The engine's own wording, passed in beside the vector. It can decide the outcome: in the
    // server's full disk row the vector carries no errno, and only the words about space left on
    // the device tell it from another write error.
    const char* engineText;
    QString message;
    // Checked apart from the message, because rows with the same general wording can differ here:
    // ENOENT on open gives FileMissing, EAGAIN on lock gives InUse.
    Error::Kind kind;
};

TEST(EngineErrors, EachFailureReadsAsTheUserCanActOnIt)
{
    // Several rows share a leading code on purpose, so the later slots must settle the result.
    // Both foreign key rows start with isc_foreign_key and carry the same text; the second code
    // picks stillReferenced or missingReference. In the trigger rows the expected message is the
    // last string, not the exception name E_SOLDE before it. In the last row, a reader stepping
    // two slots at a time from isc_arg_cstring would take the address of "abc" for a tag and miss
    // the key violation after it.
    const Failure failures[] = {
        {"a second row with the same key",
         {isc_arg_gds, isc_unique_key_violation, isc_arg_string, text("INTEG_1"), isc_arg_string, text("COMPTES"), isc_arg_end},
         "violation of PRIMARY or UNIQUE KEY constraint", data::msg::duplicateKey, Error::Kind::General},
        {"deleting a row others still point to",
         {isc_arg_gds, isc_foreign_key, isc_arg_string, text("FK_1"), isc_arg_gds, isc_foreign_key_references_present, isc_arg_end},
         "violation of FOREIGN KEY constraint", data::msg::stillReferenced, Error::Kind::General},
        {"pointing to a row that does not exist",
         {isc_arg_gds, isc_foreign_key, isc_arg_string, text("FK_1"), isc_arg_gds, isc_foreign_key_target_doesnt_exist, isc_arg_end},
         "violation of FOREIGN KEY constraint", data::msg::missingReference, Error::Kind::General},
        {"a trigger's own message",
         {isc_arg_gds, isc_except, isc_arg_number, 3, isc_arg_gds, isc_random, isc_arg_string, text("E_SOLDE"), isc_arg_gds,
          isc_random, isc_arg_string, text("Le compte est soldé"), isc_arg_end},
         "exception 3", QStringLiteral("Le compte est soldé"), Error::Kind::General},
        {"a trigger's formatted message",
         {isc_arg_gds, isc_except, isc_arg_number, 3, isc_arg_gds, isc_random, isc_arg_string, text("E_SOLDE"), isc_arg_gds,
          isc_formatted_exception, isc_arg_string, text("Compte 411 soldé"), isc_arg_end},
         "exception 3", QStringLiteral("Compte 411 soldé"), Error::Kind::General},
        {"another user's lock",
         {isc_arg_gds, isc_lock_conflict, isc_arg_gds, isc_concurrent_transaction, isc_arg_number, 12, isc_arg_end},
         "lock conflict on no wait transaction", data::msg::lockConflict, Error::Kind::General},
        {"a table another transaction reserved, told in text only",
         {isc_arg_gds, isc_random, isc_arg_string, text("Acquire lock for relation (ECRITURES) failed"), isc_arg_end},
         "Acquire lock for relation (ECRITURES) failed", data::msg::tablesReserved, Error::Kind::Reserved},
        {"a number too large for its column",
         {isc_arg_gds, isc_arith_except, isc_arg_gds, isc_numeric_out_of_range, isc_arg_end},
         "arithmetic exception, numeric overflow", data::msg::valueTooLarge, Error::Kind::General},
        {"a full disk, as the embedded engine tells it",
         {isc_arg_gds, isc_io_error, isc_arg_string, text("write"), isc_arg_string, text("/books.fdb"), isc_arg_gds,
          isc_io_write_err, isc_arg_unix, ENOSPC, isc_arg_end},
         "I/O error during \"write\"", data::msg::diskFull, Error::Kind::General},
        {"a full disk, as a server tells it",
         {isc_arg_gds, isc_io_error, isc_arg_string, text("write"), isc_arg_gds, isc_io_write_err, isc_arg_end},
         "I/O error during \"write\"\n-Error while trying to write to file\n-No space left on device", data::msg::diskFull,
         Error::Kind::General},
        {"a write error that is not about room",
         {isc_arg_gds, isc_io_error, isc_arg_string, text("write"), isc_arg_gds, isc_io_write_err, isc_arg_unix, EIO, isc_arg_end},
         "I/O error during \"write\"", data::msg::engineError.arg(QStringLiteral("I/O error during \"write\"")),
         Error::Kind::General},
        {"a connection the server shut",
         {isc_arg_gds, isc_att_shutdown, isc_arg_end},
         "connection shutdown", data::msg::connectionLost, Error::Kind::ConnectionLost},
        {"a wrong password",
         {isc_arg_gds, isc_login, isc_arg_end},
         "Your user name and password are not defined", data::msg::engineError.arg(QStringLiteral("Your user name and password are not defined")),
         Error::Kind::Login},
        {"a server that cannot be reached",
         {isc_arg_gds, isc_network_error, isc_arg_string, text("nowhere"), isc_arg_gds, isc_net_connect_err, isc_arg_end},
         "Unable to complete network request", data::msg::engineError.arg(QStringLiteral("Unable to complete network request")),
         Error::Kind::Unreachable},
        {"a books file that is not there",
         {isc_arg_gds, isc_io_error, isc_arg_string, text("open"), isc_arg_string, text("/none.fdb"), isc_arg_gds,
          isc_io_open_err, isc_arg_unix, ENOENT, isc_arg_end},
         "I/O error during \"open\"", data::msg::engineError.arg(QStringLiteral("I/O error during \"open\"")),
         Error::Kind::FileMissing},
        {"a books file another engine holds",
         {isc_arg_gds, isc_io_error, isc_arg_string, text("lock"), isc_arg_gds, isc_io_open_err, isc_arg_unix, EAGAIN, isc_arg_end},
         "I/O error during \"lock\"", data::msg::engineError.arg(QStringLiteral("I/O error during \"lock\"")),
         Error::Kind::InUse},
        {"a code read after a text given with its length",
         {isc_arg_gds, isc_random, isc_arg_cstring, 3, text("abc"), isc_arg_gds, isc_unique_key_violation, isc_arg_end},
         "abc", data::msg::duplicateKey, Error::Kind::General},
    };
    // The checks are EXPECT, not ASSERT, so one failing row does not hide the rows after it.
    for (const Failure& f : failures) {
        // Adds the row's label to a failure report, which would otherwise show the same line for
        // whichever row failed.
        SCOPED_TRACE(f.what);
        // The pointer goes without a length, so isc_arg_end is what marks where reading stops. A
        // new row must end with it.
        const Error e = data::errorOf(f.vector.data(), QString::fromUtf8(f.engineText));
        EXPECT_EQ(e.message(), f.message);
        EXPECT_EQ(e.kind(), f.kind);
        // The engine's wording has to survive unchanged even when the user is shown a different
        // message.
        EXPECT_EQ(e.engineText(), QString::fromUtf8(f.engineText));
        // The code kept is the leading one, not the one that chose the message: in the last row it
        // is isc_random, though isc_unique_key_violation leads to duplicateKey.
        EXPECT_EQ(e.engineCode(), f.vector[1]);
    }
}

} // namespace
