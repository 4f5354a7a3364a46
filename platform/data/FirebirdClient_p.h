#pragma once

// The client library's entry point, and the two small buffers every call into it needs.
// Only the files of the Firebird engine include this header.
#include <firebird/Interface.h>

namespace data {

Firebird::IMaster* master();

// A status for one call, whose failure the wrapper throws as Firebird::FbException.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
    Firebird::IStatus* status_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// A parameter buffer (of an attachment, a transaction or a service), disposed of however
// its use ends.
class Xpb {
public:
    explicit Xpb(unsigned kind);
    ~Xpb();
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;
    Firebird::IXpbBuilder* operator->() const { return xpb_; }
    unsigned length() const;
    const unsigned char* buffer() const;

private:
    Firebird::IXpbBuilder* xpb_ = nullptr;
};

// The client library's way to the engines (embedded or on a server), released however its
// use ends.
class Provider {
public:
    Provider();
    ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    Firebird::IProvider* operator->() const { return provider_; }

private:
    Firebird::IProvider* provider_;
};

} // namespace data
