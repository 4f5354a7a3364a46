#include "SchemaChange.h"

#include "Connection.h"
#include "Error.h"

#include <QThread>

namespace data {

void makeSchemaObject(Connection& connection, const QString& statement, const std::function<bool()>& done)
{
    const QString script = QStringLiteral("set term ^ ;\n%1^\nset term ; ^").arg(statement);
    for (int attempt = 1;; ++attempt) {
        try {
            connection.runScript(script);
            return;
        } catch (const Error&) {
            if (done())
                return;
            if (attempt == 10)
                throw;
            QThread::msleep(300);
        }
    }
}

} // namespace data
