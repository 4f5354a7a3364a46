#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace data {

// The one error type of the platform: what the user must read (French),
// and, when the database refused something, the engine's own text and code.
class Error : public std::exception {
public:
    // What kind of failure the engine met, where the caller words it differently.
    enum class Kind { General, Login, Unreachable, FileMissing, InUse, ConnectionLost, Encryption, Reserved };

    explicit Error(QString message, QString engineText = {}, long engineCode = 0, Kind kind = Kind::General);

    const QString& message() const { return message_; }
    const QString& engineText() const { return engineText_; }
    long engineCode() const { return engineCode_; }
    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QString engineText_;
    long engineCode_;
    Kind kind_;
    QByteArray what_;
};

} // namespace data
