#include "data/FirebirdErrors_p.h"

#include "data/FirebirdClient_p.h"
#include "data/Messages.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace data {
namespace {

// What a status vector says: its first code and all of them, a trigger's message, the system's
// reason, beside the text the engine formats for it.
struct StatusReading {
    long code = 0;
    QString text;
    std::vector<long> codes;
    QString exceptionText;  // the message of a user exception raised by a trigger
    int unixErrno = 0;
};

StatusReading readStatus(const ISC_STATUS* v, const QString& text)
{
    StatusReading r;
    r.text = text;
    // A user exception reads: isc_except, its number, isc_random and its name, then its
    // message, after a second isc_random or after isc_formatted_exception.
    int randoms = 0;
    bool messageFollows = false;
    while (v && *v != isc_arg_end) {
        const ISC_STATUS arg = v[0];
        const ISC_STATUS value = v[1];
        if (arg == isc_arg_gds) {
            if (r.code == 0)
                r.code = value;
            r.codes.push_back(value);
            if (value == isc_random)
                ++randoms;
            messageFollows = r.code == isc_except
                             && ((value == isc_random && randoms == 2) || value == isc_formatted_exception);
        } else if (arg == isc_arg_string && messageFollows && r.exceptionText.isEmpty()) {
            r.exceptionText = QString::fromUtf8(reinterpret_cast<const char*>(value));
            messageFollows = false;
        } else if (arg == isc_arg_unix) {
            r.unixErrno = int(value);
        }
        v += arg == isc_arg_cstring ? 3 : 2;
    }
    return r;
}

bool has(const StatusReading& r, long code)
{
    return std::find(r.codes.begin(), r.codes.end(), code) != r.codes.end();
}

// The right the user's role lacks, in French, from the engine's "no permission for INSERT
// access to TABLE VALIDATION".
QString notPermitted(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("no permission for (\\w+) access to (\\w+) (\\S+)"));
    const QRegularExpressionMatch m = form.match(text);
    static const QHash<QString, QString> actions{
        {QStringLiteral("SELECT"), QStringLiteral("de lire")},          {QStringLiteral("INSERT"), QStringLiteral("d'ajouter à")},
        {QStringLiteral("UPDATE"), QStringLiteral("de modifier")},      {QStringLiteral("DELETE"), QStringLiteral("de supprimer dans")},
        {QStringLiteral("EXECUTE"), QStringLiteral("d'exécuter")},      {QStringLiteral("USAGE"), QStringLiteral("d'utiliser")}};
    static const QHash<QString, QString> kinds{
        {QStringLiteral("TABLE"), QStringLiteral("la table")},         {QStringLiteral("PROCEDURE"), QStringLiteral("la procédure")},
        {QStringLiteral("FUNCTION"), QStringLiteral("la fonction")},   {QStringLiteral("GENERATOR"), QStringLiteral("la séquence")},
        {QStringLiteral("SEQUENCE"), QStringLiteral("la séquence")},   {QStringLiteral("EXCEPTION"), QStringLiteral("l'exception")}};
    if (!m.hasMatch() || !actions.contains(m.captured(1)) || !kinds.contains(m.captured(2)))
        return msg::notPermitted.arg(msg::notPermittedAction);
    return msg::notPermitted.arg(actions.value(m.captured(1)) + QLatin1Char(' ') + kinds.value(m.captured(2)) + QLatin1Char(' ')
                                 + m.captured(3));
}

} // namespace

Error errorOf(const ISC_STATUS* vector, const QString& engineText)
{
    const StatusReading r = readStatus(vector, engineText);
    QString message;
    if (r.code == isc_except && !r.exceptionText.isEmpty())
        message = r.exceptionText;
    else if (has(r, isc_unique_key_violation) || has(r, isc_no_dup))
        message = msg::duplicateKey;
    else if (has(r, isc_foreign_key_references_present))
        message = msg::stillReferenced;
    else if (has(r, isc_foreign_key_target_doesnt_exist))
        message = msg::missingReference;
    else if (has(r, isc_foreign_key))
        message = msg::stillReferenced;
    // Another transaction has reserved the table for its own writing. The engine says so
    // in a text of its own after the time-out, without a code.
    else if (has(r, isc_relation_lock) || (has(r, isc_random) && r.text.contains(QLatin1String("Acquire lock for relation"))))
        message = msg::tablesReserved;
    else if (has(r, isc_lock_conflict) || has(r, isc_deadlock) || has(r, isc_update_conflict) || has(r, isc_lock_timeout))
        message = msg::lockConflict;
    else if (has(r, isc_string_truncation) || has(r, isc_numeric_out_of_range) || r.code == isc_arith_except)
        message = msg::valueTooLarge;
    else if (r.code == isc_not_valid || has(r, isc_not_valid_for) || has(r, isc_not_valid_for_var))
        message = msg::valueRefused.arg(r.text);
    else if (r.code == isc_no_priv)
        message = notPermitted(r.text);
    else if (r.code == isc_dsql_error)
        message = msg::statementRefused.arg(r.text);
    // The file cannot grow: the disk is full, or the user's quota or file size reached. A
    // server sends the system's reason as text.
    else if (has(r, isc_io_write_err)
             && (r.unixErrno == ENOSPC || r.unixErrno == EFBIG || r.unixErrno == EDQUOT
                 || r.text.endsWith(QLatin1String("\n-No space left on device"))))
        message = msg::diskFull;
    else if (has(r, isc_conn_lost) || has(r, isc_lost_db_connection) || has(r, isc_net_read_err) || has(r, isc_net_write_err)
             || has(r, isc_att_shutdown) || has(r, isc_shutdown))
        message = msg::connectionLost;
    else
        message = msg::engineError.arg(r.text);
    Error::Kind kind = Error::Kind::General;
    const bool fileError = r.code == isc_io_error || has(r, isc_io_open_err);
    // A server sends the system's reason as text, in the C locale on Unix, not as a number.
    const bool noSuchFile = r.unixErrno == ENOENT || r.text.endsWith(QLatin1String("\n-No such file or directory"));
    if (has(r, isc_login))
        kind = Error::Kind::Login;
    else if (has(r, isc_wirecrypt_incompatible) || has(r, isc_miss_wirecrypt))
        kind = Error::Kind::Encryption;
    else if (has(r, isc_network_error) || has(r, isc_unavailable))
        kind = Error::Kind::Unreachable;
    else if (fileError && noSuchFile)
        kind = Error::Kind::FileMissing;
    // An engine in another process holds the file locked for itself.
    else if (has(r, isc_already_opened) || (fileError && (r.unixErrno == EBUSY || r.unixErrno == EAGAIN)))
        kind = Error::Kind::InUse;
    else if (message == msg::tablesReserved)
        kind = Error::Kind::Reserved;
    else if (message == msg::connectionLost)
        kind = Error::Kind::ConnectionLost;
    return Error(message, r.text, r.code, kind);
}

void raise(const Firebird::FbException& e)
{
    char buffer[2048];
    Firebird::IStatus* status = e.getStatus();
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    throw errorOf(status->getErrors(), QString::fromUtf8(buffer).trimmed());
}

} // namespace data
