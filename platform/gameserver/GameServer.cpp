/*
 * Runs the game server's network side on one thread that accepts connections, hands them to the
 * zone and sweeps the zone at a fixed interval. The zone is worked on by that thread while the
 * server runs, so the public methods post their work to it and wait for the answer. start opens
 * the port and queues the first work before the thread begins; stop ends all pending work on the
 * thread and then joins it. A server that has started once cannot be started again.
 */
#include "gameserver/GameServer.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "gameserver/ServerLog.h"
#include "gameserver/net/Connection.h"
#include "gameserver/zone/Zone.h"

namespace gameserver {

namespace {

// How often the server applies the idle close and the room lifetime by itself: often enough
// that a 30 s rule is kept within a fraction of a second.
constexpr std::chrono::milliseconds kSweepInterval{250};
// Pause before accepting again after a failed accept (out of file handles, say), so the
// network thread does not spin on the error.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

}  // namespace

struct GameServer::Impl {
    // Members are built in the order they are declared, so config must stay first and clock and
    // log before zone, which is built from them.
    explicit Impl(GameServerConfig settings)
        : config(std::move(settings)),
          clock(config.clock ? config.clock : std::make_shared<SystemClock>()),
          log(config.quiet),
          zone(clock, config.verifier, log, config.recordRequests) {}

    // Runs the function on the network thread and waits for its result. Before start, after
    // stop and on the network thread itself, nothing else touches the state: it runs here.
    template <typename Function>
    auto onNetworkThread(Function&& function) -> decltype(function()) {
        using Result = decltype(function());
        // Posting from the network thread and waiting there would block the very thread that has
        // to run the work, so such calls run directly.
        if (!running.load() || std::this_thread::get_id() == threadId) {
            return function();
        }
        std::promise<Result> promise;
        std::future<Result> result = promise.get_future();
        // The captures are references into this frame, which result.get() keeps alive until the
        // promise is answered. Every path through the handler must therefore answer it, or the
        // caller waits forever.
        boost::asio::post(io, [&] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    function();
                    promise.set_value();
                } else {
                    promise.set_value(function());
                }
            } catch (...) {
                // The exception is rethrown to the caller by result.get() and does not end the
                // network thread's run.
                promise.set_exception(std::current_exception());
            }
        });
        return result.get();
    }

    // Keeps one accept pending at a time: each completed accept queues the next, directly or
    // through the retry timer. A path that does neither ends accepting for good, which only the
    // stopping path may do.
    void acceptNext() {
        acceptor.async_accept([this](const boost::system::error_code& error, boost::asio::ip::tcp::socket socket) {
            // Closing the acceptor completes the pending accept with an error; without this test
            // it would be logged as a failure and retried.
            if (stopping || !acceptor.is_open()) {
                return;
            }
            if (error) {
                log.warn("accept failed: " + error.message());
                acceptRetry.expires_after(kAcceptRetryDelay);
                acceptRetry.async_wait([this](const boost::system::error_code& waitError) {
                    if (!waitError && !stopping) {
                        acceptNext();
                    }
                });
                return;
            }
            // The socket is already accepted by now, so refusing means closing it. With
            // maxConnections 2 and two connections in the zone, the third is closed and accepting
            // goes on.
            if (zone.connectionCount() >= config.maxConnections) {
                refuseConnection(socket);
            } else {
                // Reports the refusals on the first connection taken after a full spell, then
                // zeroes the count so the next spell logs its own warning.
                if (refusedWhileFull != 0) {
                    log.info("accepting again; " + std::to_string(refusedWhileFull) +
                             " connections were refused while full");
                    refusedWhileFull = 0;
                }
                // The first connection gets number 1. The zone receives it before start, so
                // nothing the connection does once started comes ahead of that.
                auto connection = std::make_shared<Connection>(std::move(socket), ++connectionsMade, zone, clock);
                zone.accept(connection);
                connection->start();
            }
            acceptNext();
        });
    }

    // One line when the cap is reached, not one per refusal: a flood must not flood the log.
    void refuseConnection(boost::asio::ip::tcp::socket& socket) {
        // The old count is compared, so only the first refusal of a spell logs; the later ones
        // just add to the total.
        if (refusedWhileFull++ == 0) {
            log.warn("connection refused: " + std::to_string(config.maxConnections) +
                     " connections are open, the most the server takes");
        }
        boost::system::error_code ignored;
        socket.close(ignored);
    }

    void sweepLater() {
        // Armed again only after a sweep has finished, so sweeps never overlap and the real
        // interval is 250 ms plus the sweep's own time.
        sweepTimer.expires_after(kSweepInterval);
        sweepTimer.async_wait([this](const boost::system::error_code& error) {
            if (error || stopping) {
                return;
            }
            // Caught here so that the next sweep is still armed; an exception leaving the handler
            // would skip the call below and end the sweeps.
            try {
                zone.sweep();
            } catch (const std::exception& failure) {
                log.warn(std::string("sweep failed: ") + failure.what());
            }
            sweepLater();
        });
    }

    void runNetworkThread() {
        // run returns normally only when no work is left, which ends the thread. After an
        // exception from a handler it may be called again without a restart, and the remaining
        // handlers go on.
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception& failure) {
                log.warn(std::string("network thread: ") + failure.what());
            } catch (...) {
                log.warn("network thread: unknown failure");
            }
        }
    }

    GameServerConfig config;
    std::shared_ptr<Clock> clock;
    ServerLog log;
    // Declared before the acceptor and the timers, which are built on it and must be destroyed
    // before it.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor{io};
    boost::asio::steady_timer sweepTimer{io};
    boost::asio::steady_timer acceptRetry{io};
    // After io: connections still held by its pending handlers never reach a freed zone (the
    // zone detaches them all on stop).
    Zone zone;
    std::thread thread;
    // The default value matches no running thread, so before start no caller is taken for the
    // network thread.
    std::atomic<std::thread::id> threadId{};
    std::atomic<bool> running{false};
    // Set once listening succeeds and never cleared, so a failed start may be tried again but a
    // finished server may not.
    bool started = false;
    bool stopping = false;  // network thread only, once stop has begun
    std::uint16_t port = 0;
    std::uint64_t connectionsMade = 0;
    std::uint64_t refusedWhileFull = 0;
    std::mutex lifecycle;  // start and stop
};

GameServer::GameServer(GameServerConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {
    // Until start succeeds, port() answers the configured number.
    impl_->port = impl_->config.port;
}

GameServer::~GameServer() {
    // Joins the network thread, since destroying a std::thread that is still joinable ends the
    // program.
    stop();
}

bool GameServer::start(std::string* error) {
    std::lock_guard<std::mutex> lock(impl_->lifecycle);
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        impl_->log.warn(reason);
        return false;
    };
    if (impl_->started) {
        return fail("the game server has run already");
    }
    boost::system::error_code code;
    const auto address = boost::asio::ip::make_address(impl_->config.address, code);
    if (code) {
        return fail("bad address \"" + impl_->config.address + "\": " + code.message());
    }
    const boost::asio::ip::tcp::endpoint endpoint(address, impl_->config.port);
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), code);
    // Each step runs only if the one before it succeeded, so code still holds the first failure
    // when it is reported below. The address option has to be set before bind to have an effect.
    if (!code) {
        acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), code);
    }
    if (!code) {
        acceptor.bind(endpoint, code);
    }
    if (!code) {
        acceptor.listen(boost::asio::socket_base::max_listen_connections, code);
    }
    if (code) {
        boost::system::error_code ignored;
        // Closed again so that a later start can open the acceptor anew.
        acceptor.close(ignored);
        return fail("cannot listen on " + impl_->config.address + ":" + std::to_string(impl_->config.port) + ": " +
                    code.message());
    }
    // Read back from the socket because a configured port of 0 lets the system choose a free one.
    impl_->port = acceptor.local_endpoint().port();
    impl_->started = true;
    // The accept and the timer are queued before the thread starts; with no work waiting, run
    // would return at once and the thread would end.
    impl_->acceptNext();
    impl_->sweepLater();
    impl_->running = true;
    impl_->thread = std::thread([this] { impl_->runNetworkThread(); });
    impl_->threadId = impl_->thread.get_id();
    impl_->log.info("listening on " + impl_->config.address + ":" + std::to_string(impl_->port));
    return true;
}

// Call it from a thread other than the network thread, because it joins that one. A second call,
// or one before start, returns without doing anything.
void GameServer::stop() {
    std::lock_guard<std::mutex> lock(impl_->lifecycle);
    if (!impl_->running) {
        return;
    }
    // Everything pending ends here, so the network thread's run returns by itself.
    impl_->onNetworkThread([this] {
        // Cancelling cannot recall a handler that is already queued with a success code, so the
        // handlers test this flag as well. It is set first, and on the network thread, so it needs
        // no lock.
        impl_->stopping = true;
        boost::system::error_code ignored;
        impl_->acceptor.close(ignored);
        impl_->sweepTimer.cancel();
        impl_->acceptRetry.cancel();
        impl_->zone.detachAll();
    });
    impl_->thread.join();
    // With the thread gone, later calls run directly on the caller's thread, so the zone can still
    // be queried after a stop.
    impl_->running = false;
    impl_->log.info("stopped");
}

bool GameServer::isRunning() const {
    return impl_->running;
}

std::uint16_t GameServer::port() const {
    return impl_->port;
}

const Clock& GameServer::clock() const {
    return *impl_->clock;
}

// The lambda captures by reference and moves the handler from this frame, which works because
// onNetworkThread returns only after the lambda has run.
bool GameServer::addCommandHandler(const std::string& command, CommandHandler handler) {
    return impl_->onNetworkThread([&] { return impl_->zone.addCommandHandler(command, std::move(handler)); });
}

void GameServer::addListener(std::shared_ptr<ZoneListener> listener) {
    impl_->onNetworkThread([&] { impl_->zone.addListener(std::move(listener)); });
}

// The list is made on the network thread between two handlers and returned by value, so it shows
// one moment and may be out of date when the caller reads it. The other queries work the same way.
std::vector<UserView> GameServer::users() {
    return impl_->onNetworkThread([&] { return impl_->zone.users(); });
}

std::optional<UserView> GameServer::user(std::int32_t userId) {
    return impl_->onNetworkThread([&] { return impl_->zone.user(userId); });
}

std::optional<UserView> GameServer::userByUid(const std::string& uid) {
    return impl_->onNetworkThread([&] { return impl_->zone.userByUid(uid); });
}

std::vector<RoomView> GameServer::rooms() {
    return impl_->onNetworkThread([&] { return impl_->zone.rooms(); });
}

std::optional<RoomView> GameServer::room(std::int32_t roomId) {
    return impl_->onNetworkThread([&] { return impl_->zone.room(roomId); });
}

std::int32_t GameServer::createRoom(const std::string& name) {
    return impl_->onNetworkThread([&] { return impl_->zone.createRoom(name); });
}

bool GameServer::closeUser(std::int32_t userId) {
    return impl_->onNetworkThread([&] { return impl_->zone.closeUser(userId); });
}

bool GameServer::dropDeliveries(std::int32_t userId, double seconds) {
    return impl_->onNetworkThread([&] { return impl_->zone.dropDeliveries(userId, seconds); });
}

bool GameServer::sendCommand(std::int32_t userId, const std::string& command,
                             boost::shared_ptr<Sfs2X::ISFSObject> params) {
    return impl_->onNetworkThread([&] { return impl_->zone.send(userId, command, params); });
}

std::vector<RecordedRequest> GameServer::requestsOf(std::int32_t userId) {
    return impl_->onNetworkThread([&] { return impl_->zone.requestsOf(userId); });
}

std::optional<LoginRecord> GameServer::lastLogin() {
    return impl_->onNetworkThread([&] { return impl_->zone.lastLogin(); });
}

void GameServer::sweep() {
    // Runs a sweep now instead of waiting for the timer, whose schedule does not change. Unlike in
    // the timed sweep, an exception reaches the caller.
    impl_->onNetworkThread([&] { impl_->zone.sweep(); });
}

// Lets a caller do several zone operations as one step, with no network handler running in
// between. The server handles no traffic until the function returns, so keep it short, and do not
// use the context after it.
void GameServer::withContext(const std::function<void(ServerContext&)>& function) {
    impl_->onNetworkThread([&] { function(impl_->zone); });
}

}  // namespace gameserver
