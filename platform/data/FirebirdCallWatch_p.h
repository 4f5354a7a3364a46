#pragma once

// The watch of calls to a server: a call that gets no answer in time has the client's
// side of the connection closed under it, which makes it return; the line then stays
// cut, and later calls fail at once instead of waiting on a server that does not answer.
// Only the files of the Firebird engine include this header.
#include "data/CallWatch.h"
#include "data/FirebirdClient_p.h"
#include "data/FirebirdErrors_p.h"

#include <atomic>
#include <chrono>

namespace data {

// A write waits this long on another user's lock before it is refused.
constexpr int lockTimeoutSeconds = 10;

// The attachment as its transactions, statements and cursors reach it.
struct Line {
    Firebird::IAttachment* att = nullptr;
    bool remote = false;
    std::chrono::milliseconds replyLimit{0};
    std::atomic<bool> cut{false};
};

[[noreturn]] void serverNotAnswering(const QString& engineText = {}, long engineCode = 0);

// Closes the client's side of the line without asking the server, so that the call
// waiting on it returns.
void cutLine(Line& line);

// Runs a client call on the line. A lock wait is legitimate waiting: it does not count
// against the reply limit.
template <typename F>
auto watched(Line& line, bool mayWaitOnLock, F&& f) -> decltype(f())
{
    if (line.cut)
        serverNotAnswering();
    if (!line.remote)
        return guarded(f);
    CallWatch watch(line.replyLimit + std::chrono::seconds(mayWaitOnLock ? lockTimeoutSeconds : 0), [&line] { cutLine(line); });
    try {
        return guarded(f);
    } catch (const Error& e) {
        if (watch.fired())
            serverNotAnswering(e.engineText(), e.engineCode());
        throw;
    }
}

// Ends an interface in a destructor: by its own ending call while the server answers,
// else by letting it go on this side only.
template <typename Object, typename End>
void endQuietly(Line& line, Object* object, End end)
{
    if (!line.cut) {
        try {
            watched(line, false, [&] { Status st; end(object, &st); });
            return;
        } catch (const Error&) {
        }
    }
    object->release();
}

} // namespace data
