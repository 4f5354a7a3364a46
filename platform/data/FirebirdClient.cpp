/*
 * Wraps the objects handed out by the client library's master interface, each obtained in a
 * constructor and given back in the destructor.
 */
#include "data/FirebirdClient_p.h"

namespace data {

using namespace Firebird;

IMaster* master()
{
    static IMaster* const m = fb_get_master_interface();
    return m;
}

// The wrapper is built on status_, so status_ must stay declared before wrapper_.
Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status()
{
    status_->dispose();
}

Xpb::Xpb(unsigned kind)
{
    Status st;
    xpb_ = master()->getUtilInterface()->getXpbBuilder(&st, kind, nullptr, 0);
}

Xpb::~Xpb()
{
    xpb_->dispose();
}

unsigned Xpb::length() const
{
    Status st;
    return xpb_->getBufferLength(&st);
}

const unsigned char* Xpb::buffer() const
{
    Status st;
    return xpb_->getBuffer(&st);
}

Provider::Provider() : provider_(master()->getDispatcher()) {}

Provider::~Provider()
{
    provider_->release();
}

} // namespace data
