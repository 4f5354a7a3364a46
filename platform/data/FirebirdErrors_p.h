#pragma once

// How the engine's failures become our error type. Only the files of the Firebird engine
// include this header.
#include "data/Error.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <cerrno>

namespace data {

// The error the user reads for an engine failure, from its status vector and the text
// the engine formats for it; the engine's text and first code are kept in it.
Error errorOf(const ISC_STATUS* vector, const QString& engineText);

// Throws the error of a failed client call.
[[noreturn]] void raise(const Firebird::FbException& e);

// Runs a client call, converting its failure into our error type.
template <typename F>
auto guarded(F&& f) -> decltype(f())
{
    // A signal that interrupted the program leaves EINTR behind, which the client
    // library would read as its own call's failure and retry for ever.
    errno = 0;
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        raise(e);
    }
}

} // namespace data
