/*
 * Keeps database aliases in an INI-like text file in the user's configuration folder. AliasFile
 * loads the lines when constructed and changes them in memory, so comments and unknown keys
 * survive until save writes everything back. On top of it, find turns a section into an Entry,
 * fills in defaults and lets the environment override the login, while write goes the other way.
 * Each call loads the file anew, so a change made by hand is seen at the next call.
 */
#include "data/AliasSettings.h"

#include "data/Error.h"
#include "data/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace data {
namespace {

const QString folderName = QStringLiteral("gestion");
const QString defaultUser = QStringLiteral("SYSDBA");

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + folderName;
}

// The alias file, read and written line by line so that a value comes back exactly as it
// was typed: a value is everything after the first "=", spaces around it removed, and
// double quotes around it removed too (they let a value keep spaces at its ends). Nothing
// inside a value is special: not ";", not "\", not ",". Lines that start with ";" or "#"
// are comments; a line "[name]" starts the entries of an alias.
class AliasFile {
public:
    // A file that is missing or cannot be opened leaves lines_ empty, which reads as a file
    // without aliases.
    AliasFile()
    {
        QFile file(AliasSettings::filePath());
        if (file.open(QIODevice::ReadOnly))
            lines_ = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The newline at the end of the file makes split return one more, empty piece. Kept, it
        // would add a blank line at each save.
        if (!lines_.isEmpty() && lines_.last().isEmpty())
            lines_.removeLast();
        // Lines ending in CR LF lose the CR here, and save writes them back with LF alone.
        for (QString& line : lines_)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
    }

    bool hasSection(const QString& alias) const { return sectionLine(alias) >= 0; }

    // Looks through the whole file, whatever the alias. A password key with nothing after its "="
    // does not count.
    bool holdsPassword() const
    {
        for (const QString& line : lines_) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (!isComment(line) && equals > 0
                && line.left(equals).trimmed().compare(QStringLiteral("password"), Qt::CaseInsensitive) == 0
                && !line.mid(equals + 1).trimmed().isEmpty())
                return true;
        }
        return false;
    }

    // No value means that the section or the key is absent; an empty text means that the key is
    // there with nothing after it. The difference matters to value_or in find: a missing "user"
    // gives the default user, but "user=" gives an empty one.
    std::optional<QString> value(const QString& alias, const QString& key) const
    {
        const int line = keyLine(alias, key);
        if (line < 0)
            return std::nullopt;
        QString text = lines_[line].mid(lines_[line].indexOf(QLatin1Char('=')) + 1).trimmed();
        // Takes off one pair of quotes at most, and the size test leaves a lone quote as it is.
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        return text;
    }

    // Changes the lines in memory; nothing reaches the disk before save. Passing no value removes
    // the key, and an existing key is rewritten on its own line, so the order of the file is kept.
    void setValue(const QString& alias, const QString& key, const std::optional<QString>& value)
    {
        // A line break would cut the value in two, and its second half would be read as an entry
        // or a section of its own.
        if (value && (value->contains(QLatin1Char('\n')) || value->contains(QLatin1Char('\r'))))
            throw Error(msg::aliasValueOnOneLine.arg(key));
        const int existing = keyLine(alias, key);
        if (!value) {
            if (existing >= 0)
                lines_.removeAt(existing);
            return;
        }
        const QString line = key + QStringLiteral("=") + written(*value);
        if (existing >= 0) {
            lines_[existing] = line;
            return;
        }
        int section = sectionLine(alias);
        if (section < 0) {
            if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
                lines_ << QString();
            lines_ << QLatin1Char('[') + alias + QLatin1Char(']');
            section = int(lines_.size()) - 1;
        }
        // Goes to the next section or the end of the file, then back over blank lines, so that the
        // new key joins its section's entries and the gap before the next section stays. With
        // "[A]", "user=x", "", "[B]", end reaches 3, comes back to 2, and the key goes in right
        // after "user=x".
        int end = section + 1;
        while (end < lines_.size() && !isSection(lines_[end]))
            ++end;
        while (end > section + 1 && lines_[end - 1].trimmed().isEmpty())
            --end;
        lines_.insert(end, line);
    }

    void save() const
    {
        // The new text replaces the old file at commit, so a failure before that leaves the old
        // one whole. A failed write also makes commit fail, which is why write's own result is not
        // tested.
        QSaveFile file(AliasSettings::filePath());
        if (!file.open(QIODevice::WriteOnly))
            throw Error(msg::aliasFileNotWritten.arg(AliasSettings::filePath(), file.errorString()));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write((lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        if (!file.commit())
            throw Error(msg::aliasFileNotWritten.arg(AliasSettings::filePath(), file.errorString()));
    }

private:
    static bool isSection(const QString& line)
    {
        const QString t = line.trimmed();
        return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
    }

    static bool isComment(const QString& line)
    {
        const QString t = line.trimmed();
        return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
    }

    static QString written(const QString& value)
    {
        // Quotes are added where value would otherwise lose something: spaces at the ends, or
        // quotes that belong to the value. A value typed as "a" with its quotes is written with
        // two pairs, and reading takes off the outer one.
        const bool quoted = value != value.trimmed()
                         || (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')));
        return quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
    }

    // Ignores case and spaces inside the brackets. When a name appears twice, the first section
    // counts.
    int sectionLine(const QString& alias) const
    {
        for (int i = 0; i < lines_.size(); ++i) {
            const QString t = lines_[i].trimmed();
            if (isSection(t) && t.mid(1, t.size() - 2).trimmed().compare(alias, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // Stops at the next section, so a key of the same name under another alias is not taken. A
    // line needs at least one character before its "=" to hold a key.
    int keyLine(const QString& alias, const QString& key) const
    {
        const int section = sectionLine(alias);
        if (section < 0)
            return -1;
        for (int i = section + 1; i < lines_.size() && !isSection(lines_[i]); ++i) {
            const QString& line = lines_[i];
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (!isComment(line) && equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QStringList lines_;
};

} // namespace

QString AliasSettings::filePath()
{
    return configFolder() + QStringLiteral("/alias.ini");
}

std::optional<AliasSettings::Entry> AliasSettings::find(const QString& alias)
{
    const AliasFile file;
    if (!file.hasSection(alias))
        return std::nullopt;
    Entry e;
    e.database = file.value(alias, QStringLiteral("database")).value_or(QString());
    e.user = file.value(alias, QStringLiteral("user")).value_or(defaultUser);
    e.password = file.value(alias, QStringLiteral("password")).value_or(QString());
    e.createIfMissing = file.value(alias, QStringLiteral("createIfMissing")).value_or(QString()).compare(
                            QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    bool ok = false;
    // Text that is no number, zero or a negative number leaves the 60 seconds of Entry: "abc" and
    // "0" give 60, "15" gives 15.
    const int replySeconds = file.value(alias, QStringLiteral("replyTimeout")).value_or(QString()).toInt(&ok);
    if (ok && replySeconds > 0)
        e.replySeconds = replySeconds;
    e.wireCrypt = file.value(alias, QStringLiteral("wireCrypt")).value_or(QString());
    e.role = file.value(alias, QStringLiteral("role")).value_or(QString());
    // A variable that is set but empty still overrides the file.
    if (qEnvironmentVariableIsSet("ISC_USER"))
        e.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        e.password = qEnvironmentVariable("ISC_PASSWORD");
    return e;
}

QString AliasSettings::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + folderName;
}

AliasSettings::Entry AliasSettings::addEmbeddedDefault(const QString& alias)
{
    const QString folder = dataFolder();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Entry e;
    e.database = folder + QLatin1Char('/') + alias.toLower() + QStringLiteral(".fdb");
    e.user = defaultUser;
    e.createIfMissing = true;
    write(alias, e);
    // Read back through find so that the caller gets the environment's user and password, which
    // were not written to the file.
    return *find(alias);
}

// An empty password, wireCrypt or role removes its line instead of leaving an empty one. Keys that
// Entry does not know stay in the section.
void AliasSettings::write(const QString& alias, const Entry& entry)
{
    QDir().mkpath(configFolder());
    AliasFile file;
    file.setValue(alias, QStringLiteral("database"), entry.database);
    file.setValue(alias, QStringLiteral("user"), entry.user);
    file.setValue(alias, QStringLiteral("password"),
                  entry.password.isEmpty() ? std::nullopt : std::optional<QString>(entry.password));
    file.setValue(alias, QStringLiteral("createIfMissing"),
                  entry.createIfMissing ? QStringLiteral("true") : QStringLiteral("false"));
    file.setValue(alias, QStringLiteral("replyTimeout"), QString::number(entry.replySeconds));
    file.setValue(alias, QStringLiteral("wireCrypt"),
                  entry.wireCrypt.isEmpty() ? std::nullopt : std::optional<QString>(entry.wireCrypt));
    file.setValue(alias, QStringLiteral("role"), entry.role.isEmpty() ? std::nullopt : std::optional<QString>(entry.role));
    // Written to a private file, then put in place: a password is never readable by others.
    file.save();
}

std::optional<QString> AliasSettings::exposedPasswordWarning()
{
    const QFileInfo info(filePath());
    if (!info.exists() || !(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        return std::nullopt;
    if (!AliasFile().holdsPassword())
        return std::nullopt;
    return msg::aliasPasswordExposed.arg(filePath());
}

} // namespace data
