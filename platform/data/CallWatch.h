#pragma once

#include <chrono>
#include <functional>

namespace data {

// Watches calls that wait on another party (the database server) from a thread of its
// own: a call still running when its limit passes has its cancel run once on that
// thread, so that the waiting call returns instead of waiting for ever.
class CallWatch {
public:
    // Watches the caller's work until the object goes; cancel must make that work return.
    CallWatch(std::chrono::milliseconds limit, std::function<void()> cancel);
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    // Whether the limit passed and cancel ran.
    bool fired() const;

private:
    unsigned long long id_;
};

} // namespace data
