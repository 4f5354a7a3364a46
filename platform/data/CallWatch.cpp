/*
 * Runs a cancel callback for calls that outlast their limit, with one thread shared by the whole
 * program. A CallWatch registers a deadline when built and removes it when destroyed; in between,
 * the thread sleeps until the nearest deadline still to come and marks an entry fired before
 * running its cancel. One mutex guards the table of calls and stays held while a cancel runs, so a
 * cancel must not build, query or destroy a CallWatch: it would wait for itself.
 */
#include "data/CallWatch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace data {
namespace {

using Clock = std::chrono::steady_clock;

// One thread for every watched call of the program, sleeping until the nearest limit.
class Watcher {
public:
    static Watcher& instance()
    {
        static Watcher watcher;
        return watcher;
    }

    unsigned long long add(Clock::time_point deadline, std::function<void()> cancel)
    {
        std::lock_guard lock(mutex_);
        // Started by the first watched call, under the lock, so that two first callers cannot
        // start two threads.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        const unsigned long long id = ++lastId_;
        calls_.emplace(id, Call{deadline, std::move(cancel), false});
        // The thread may be sleeping towards a later deadline, or with none at all; woken, it
        // works out the nearest one again.
        wake_.notify_one();
        return id;
    }

    // Waits for a cancel running at that moment, so that it never outlives its call.
    void remove(unsigned long long id)
    {
        std::lock_guard lock(mutex_);
        calls_.erase(id);
    }

    bool fired(unsigned long long id)
    {
        std::lock_guard lock(mutex_);
        const auto call = calls_.find(id);
        return call != calls_.end() && call->second.fired;
    }

private:
    struct Call {
        Clock::time_point deadline;
        std::function<void()> cancel;
        bool fired;
    };

    ~Watcher()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        // Joined with the lock released, since run needs the mutex to wake up and see stopping_.
        if (thread_.joinable())
            thread_.join();
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (auto& [id, call] : calls_) {
                // A fired entry stays in the table until its owner removes it, so that fired() can
                // answer; skipping it here keeps cancel to one run.
                if (call.fired)
                    continue;
                if (call.deadline <= now) {
                    call.fired = true;
                    call.cancel();
                } else {
                    next = std::min(next, call.deadline);
                }
            }
            if (next == Clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<unsigned long long, Call> calls_;
    unsigned long long lastId_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace

CallWatch::CallWatch(std::chrono::milliseconds limit, std::function<void()> cancel)
    : id_(Watcher::instance().add(Clock::now() + limit, std::move(cancel)))
{
}

CallWatch::~CallWatch()
{
    Watcher::instance().remove(id_);
}

bool CallWatch::fired() const
{
    return Watcher::instance().fired(id_);
}

} // namespace data
