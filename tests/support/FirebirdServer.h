#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A private Firebird SuperServer on loopback, for one test: its own root
// folder, configuration, port, lock folder and security database, whose only
// user is SYSDBA with a password drawn at run time. It neither sees nor
// disturbs any other Firebird server of the machine, and it runs as whoever
// runs the tests, root included.
class FirebirdServer {
public:
    // Starts the server and waits until its port accepts connections; throws
    // std::runtime_error with the server's output and log when it cannot. wireCrypt is
    // the server's WireCrypt setting: Enabled, Required or Disabled.
    explicit FirebirdServer(const QString& wireCrypt = QStringLiteral("Enabled"));
    ~FirebirdServer();

    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    int port() const { return port_; }
    QString host() const;
    // "127.0.0.1/<port>:<path>", for a database file on this server.
    QString databaseUrl(const QString& path) const;
    QString user() const;
    QString password() const { return password_; }
    // Where tests create their databases; the server can write there.
    QString folder() const;

    // Stops the server as a power cut would, and starts it again on the same port.
    void kill();
    void start();
    // Stops the server as its administrator does (SIGTERM), killing it when its shutdown
    // does not end.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Freezes the server process (SIGSTOP), as a machine that stops answering: connections
    // stay open, nothing answers them. thaw() lets it go on.
    void freeze();
    void thaw();

private:
    void createSecurityDatabase() const;
    [[noreturn]] void fail(const QString& what);

    QTemporaryDir root_;
    int port_ = 0;
    QString password_;
    QHash<QString, qint64> logSizesAtStart_;
    QProcess process_;
};

// Whether something listens on 127.0.0.1:port.
bool loopbackPortOpen(int port);

} // namespace testsupport
