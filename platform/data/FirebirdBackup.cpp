/*
 * Runs a database backup through the engine's service manager and streams the result to the
 * caller. backUp attaches, starts the backup action, then keeps asking for output until none is
 * left; a piece is passed to write before the next query, so the pieces arrive in order. It all
 * runs inside guarded, so a failed client call surfaces as the program's own Error, and the
 * service is detached on the way out.
 */
#include "data/FirebirdBackup_p.h"

#include "data/FirebirdClient_p.h"
#include "data/FirebirdErrors_p.h"
#include "data/Messages.h"

#include <ibase.h>

#include <vector>

namespace data {

using namespace Firebird;

namespace {

// An attachment to the service manager, detached however its use ends.
class ServiceManager {
public:
    explicit ServiceManager(const Engine::ConnectParams& params)
    {
        Status st;
        Xpb spb(IXpbBuilder::SPB_ATTACH);
        if (!params.user.isEmpty())
            spb->insertString(&st, isc_spb_user_name, params.user.toUtf8().constData());
        if (!params.password.isEmpty())
            spb->insertString(&st, isc_spb_password, params.password.toUtf8().constData());
        const QString server = params.server();
        // For a server named srv this gives "srv:service_mgr"; without a server it is plain
        // "service_mgr".
        const QByteArray name = (server.isEmpty() ? QString() : server + QLatin1Char(':')).toUtf8() + "service_mgr";
        service_ = Provider()->attachServiceManager(&st, name.constData(), spb.length(), spb.buffer());
    }
    ~ServiceManager()
    {
        try {
            Status st;
            service_->detach(&st);
        } catch (const FbException&) {
            // A successful detach gives up the interface itself; only after a failed one is the
            // reference still ours to release.
            service_->release();
        }
    }
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;
    IService* operator->() const { return service_; }

private:
    IService* service_ = nullptr;
};

} // namespace

// gbak inside the engine writes the backup to its standard output, which the service
// hands over in pieces, until an empty one says it is complete.
void backUp(const Engine::ConnectParams& params, const std::function<void(QByteArrayView)>& write)
{
    guarded([&] {
        Status st;
        ServiceManager service(params);
        Xpb start(IXpbBuilder::SPB_START);
        start->insertTag(&st, isc_action_svc_backup);
        start->insertString(&st, isc_spb_dbname, params.path().toUtf8().constData());
        start->insertString(&st, isc_spb_bkp_file, "stdout");
        service->start(&st, start.length(), start.buffer());
        const unsigned char wanted[] = {isc_info_svc_to_eof};
        // The engine counts the answer's length in 16 bits.
        std::vector<unsigned char> answer(32 * 1024);
        for (;;) {
            service->query(&st, 0, nullptr, sizeof wanted, wanted, unsigned(answer.size()), answer.data());
            const unsigned char* at = answer.data();
            const auto length = qsizetype(isc_portable_integer(at + 1, 2));
            // An answer is one tag byte, two length bytes and the data, so a length of 5 fills
            // bytes 3 to 7. A length above 32765 would reach past the 32768-byte buffer and is
            // refused.
            if (*at != isc_info_svc_to_eof || 3 + size_t(length) > answer.size())
                throw Error(msg::engineError.arg(QStringLiteral("réponse inattendue du service de sauvegarde")));
            if (length == 0)
                break;
            // The view points into answer, which the next query overwrites, so write must copy
            // what it wants to keep.
            write(QByteArrayView(at + 3, length));
        }
    });
}

} // namespace data
