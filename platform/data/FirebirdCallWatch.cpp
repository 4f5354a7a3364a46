#include "data/FirebirdCallWatch_p.h"

#include "data/Messages.h"

namespace data {

using namespace Firebird;

void serverNotAnswering(const QString& engineText, long engineCode)
{
    throw Error(msg::serverNotAnswering, engineText, engineCode, Error::Kind::ConnectionLost);
}

// A cancel that waits for the server's answer would wait as long as the call: the abort
// closes the connection on this side without asking the server.
void cutLine(Line& line)
{
    line.cut = true;
    IStatus* status = master()->getStatus();
    CheckStatusWrapper wrapper(status);
    line.att->cancelOperation(&wrapper, fb_cancel_abort);
    status->dispose();
}

} // namespace data
