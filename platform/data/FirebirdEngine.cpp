// The engine of the installed Firebird client library: attaching to a database or creating
// one. The files named Firebird* are the only ones that speak to the client library.
#include "data/FirebirdBackup_p.h"
#include "data/FirebirdClient_p.h"
#include "data/FirebirdInterfaces_p.h"

#include <ibase.h>

namespace data {
namespace {

using namespace Firebird;

class FirebirdEngine final : public Engine {
public:
    std::unique_ptr<Attachment> attach(const ConnectParams& params) override { return open(params, false); }
    std::unique_ptr<Attachment> create(const ConnectParams& params) override { return open(params, true); }

    void backup(const ConnectParams& params, const std::function<void(QByteArrayView)>& write) override
    {
        backUp(params, write);
    }

private:
    std::unique_ptr<Attachment> open(const ConnectParams& params, bool create)
    {
        return guarded([&] {
            Status st;
            Xpb dpb(IXpbBuilder::DPB);
            if (!params.user.isEmpty())
                dpb->insertString(&st, isc_dpb_user_name, params.user.toUtf8().constData());
            if (!params.password.isEmpty())
                dpb->insertString(&st, isc_dpb_password, params.password.toUtf8().constData());
            if (!params.role.isEmpty())
                dpb->insertString(&st, isc_dpb_sql_role_name, params.role.toUtf8().constData());
            dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
            const bool remote = !params.server().isEmpty();
            if (remote)
                dpb->insertInt(&st, isc_dpb_connect_timeout, params.replySeconds);
            QStringList config;
            if (!params.wireCrypt.isEmpty())
                config << "WireCrypt = " + params.wireCrypt;
            // Old row versions are cleared by the reader that meets them. Left to the engine's
            // own collector, a reader of this process meeting a large delete just committed
            // contends with that collector page by page, each many times slower than alone.
            if (!remote)
                config << QStringLiteral("GCPolicy = cooperative");
            if (!config.isEmpty())
                dpb->insertString(&st, isc_dpb_config, config.join(u'\n').toUtf8().constData());
            if (create) {
                dpb->insertInt(&st, isc_dpb_page_size, 8192);
                dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
                dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            }
            const QByteArray path = params.database.toUtf8();
            Provider provider;
            IAttachment* att = create ? provider->createDatabase(&st, path.constData(), dpb.length(), dpb.buffer())
                                      : provider->attachDatabase(&st, path.constData(), dpb.length(), dpb.buffer());
            auto line = std::make_shared<Line>();
            line->att = att;
            line->remote = remote;
            line->replyLimit = std::chrono::seconds(params.replySeconds);
            return attachmentOn(line);
        });
    }
};

// The client library ends the embedded engine when the program gets SIGTERM or SIGINT;
// the program itself decides what such a signal means, and closes its books in order.
int keepEngineOnSignal(const int reason, const int, void*)
{
    // A nonzero answer refuses the shutdown. Only the signal case is refused; an ordinary shutdown
    // of the library goes ahead.
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

std::shared_ptr<Engine> Engine::firebird()
{
    // Built once, on the first call, and shared by later callers. The callback is registered in
    // the same step, so it is in place before the engine is handed out.
    static const std::shared_ptr<Engine> engine = [] {
        ISC_STATUS_ARRAY status;
        // Registered for the confirmation stage, where the library asks whether it may shut down
        // and respects a refusal.
        fb_shutdown_callback(status, keepEngineOnSignal, fb_shut_confirmation, nullptr);
        return std::make_shared<FirebirdEngine>();
    }();
    return engine;
}

} // namespace data
