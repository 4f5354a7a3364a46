#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// Sets environment variables for one test and puts back what was there before, last first.
class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    void set(const char* name, const QString& value)
    {
        remember(name);
        qputenv(name, QFile::encodeName(value));
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char* name)
    {
        std::optional<QByteArray> value;
        if (qEnvironmentVariableIsSet(name))
            value = qgetenv(name);
        saved_.emplace_back(name, value);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// A user whose alias file and default books live in a temporary home, with no
// credentials in the environment.
struct UserHome {
    UserHome()
    {
        env.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
        env.set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
        env.unset("ISC_USER");
        env.unset("ISC_PASSWORD");
    }
    QString path(const QString& relative) const { return home.filePath(relative); }

    QTemporaryDir home;
    EnvironmentGuard env;
};

} // namespace testsupport
