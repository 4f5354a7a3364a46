#pragma once

#include <QString>
#include <optional>

namespace data {

// The per-user alias file: each alias (a program's name for its books, such as
// "IBCompta") maps to a database, a user and a password, and for books on a server how
// long to wait for its answers and whether to encrypt the line. ISC_USER and
// ISC_PASSWORD in the environment override the file's user and password.
class AliasSettings {
public:
    struct Entry {
        QString database;  // file path (embedded engine) or host[/port]:path-or-alias (server)
        QString user;
        QString password;
        bool createIfMissing = false;  // the program's own embedded books, made on first open
        int replySeconds = 60;         // "replyTimeout": how long a server may take to answer a call
        QString wireCrypt{};           // "wireCrypt": Required, Enabled or Disabled; empty for the client's own
        QString role{};                // "role": the SQL role to work under, such as a clerk's
    };

    static QString filePath();
    // The programs' folder in the user's data folder ($XDG_DATA_HOME/gestion), where their
    // embedded books live.
    static QString dataFolder();
    static std::optional<Entry> find(const QString& alias);
    // Points alias at a database file in the user's data folder, to be created on first open.
    static Entry addEmbeddedDefault(const QString& alias);
    // Writes an entry; the file is kept readable by its owner only, since it may hold a password.
    static void write(const QString& alias, const Entry& entry);
    // The warning to give when the file holds a password that others than its owner may
    // read, saying how to protect it; none otherwise.
    static std::optional<QString> exposedPasswordWarning();
};

} // namespace data
