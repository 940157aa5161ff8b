/*
 * Serves HTTP with Boost.Beast: loop 0 accepts, each connection goes to one of the loops in turn,
 * and a Session there reads a request, calls the handler, writes the answer and reads again while
 * the connection is kept alive. A handler may instead answer later from another thread, and that
 * answer is posted back to the connection's loop. The sessions share the Impl, which keeps weak
 * pointers to them so that stop() can find those still alive.
 */
#include "server/HttpServer.hpp"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zest::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

class Session;

}  // namespace

struct HttpServer::Impl {
    HttpServerOptions options;
    // Called on the loops' threads, so several calls may run at once and it has to be thread-safe.
    Handler handler;
    // One event loop per thread, each run by that thread alone: connections never share a queue
    // or a lock, which a single loop on several threads costs on every step.
    std::vector<std::unique_ptr<net::io_context>> loops;
    std::atomic<size_t> nextLoop{0};
    std::optional<tcp::acceptor> acceptor;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
    std::mutex sessionsMutex;
    // Ordered by owner, not by pointer value, so an entry keeps its place after its session is
    // gone.
    std::set<std::weak_ptr<Session>, std::owner_less<std::weak_ptr<Session>>> sessions;

    Impl(HttpServerOptions o, Handler h) : options(std::move(o)), handler(std::move(h)) {}
    void accept();
};

namespace {

// Each pending operation holds a shared pointer to the session, so it lives as long as something
// is still to complete. After construction its fields are used on its loop's thread only, which is
// why they need no lock.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {
        beast::error_code ec;
        auto endpoint = stream_.socket().remote_endpoint(ec);
        if (!ec) remote_ = endpoint.address().to_string();
    }

    void run() {
        // The accept handler runs on loop 0, so the first read has to move to the connection's own
        // loop.
        net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read, shared_from_this()));
    }

    /// Closes the connection if it waits for a request (called on stop, from any thread).
    void closeIfIdle() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->idle_) self->close();
        });
    }

private:
    void read() {
        if (server_.stopping) return close();
        // A parser serves one message only. buffer_ is kept, as it may already hold the start of
        // the next request.
        parser_.emplace();
        parser_->body_limit(server_.options.maxBodyBytes);
        parser_->header_limit(16 * 1024);
        // One deadline for the wait, the header and the body together, set anew for each request.
        stream_.expires_after(server_.options.idleTimeout);
        // Still true while a header is only half received, so stopping cuts such a connection too.
        idle_ = true;
        http::async_read_header(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onHeader, shared_from_this()));
    }

    // From its header on, a request is in flight: stopping lets it finish.
    void onHeader(beast::error_code ec, std::size_t n) {
        idle_ = false;
        if (ec) return onRead(ec, n);
        http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t) {
        idle_ = false;
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted)
            return close();
        Response res;
        bool keepAlive = false;
        bool head = false;
        if (ec == http::error::body_limit) {
            res.error(413, "the request body is too large");
        } else if (ec == http::error::header_limit) {
            res.error(431, "the request headers are too large");
        } else if (ec) {
            // Errors in Beast's HTTP category concern the message itself and get a 400; others,
            // such as a reset connection, leave nobody to answer. keepAlive is still false here,
            // so the connection closes after the error is sent.
            if (ec.category() != http::make_error_code(http::error::bad_method).category()) return close();
            res.error(400, "malformed request");
        } else {
            auto& msg = parser_->get();
            Request req;
            req.method = std::string(msg.method_string());
            std::string_view target(msg.target().data(), msg.target().size());
            size_t q = target.find('?');
            req.path = std::string(target.substr(0, q));
            if (q != std::string_view::npos) req.query = std::string(target.substr(q + 1));
            req.headers.reserve(8);
            for (const auto& field : msg) {
                std::string name(field.name_string());
                for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                req.headers.push_back({std::move(name), std::string(field.value())});
            }
            req.body = std::move(msg.body());
            req.remoteAddress = remote_;
            req.peerAddress = remote_;
            req.forwarded = !req.header("x-forwarded-for").empty();
            if (server_.options.trustForwardedFor) {
                std::string_view forwarded = req.header("x-forwarded-for");
                // "a, b" leaves "b", the entry the nearest proxy appended; those before it may
                // come from the client.
                if (size_t comma = forwarded.rfind(','); comma != std::string_view::npos) forwarded.remove_prefix(comma + 1);
                while (!forwarded.empty() && forwarded.front() == ' ') forwarded.remove_prefix(1);
                if (!forwarded.empty()) req.remoteAddress = std::string(forwarded);
            }
            keepAlive = msg.keep_alive();
            head = msg.method() == http::verb::head;
            try {
                server_.handler(req, res);
            } catch (const std::exception&) {
                res = Response{};
                res.error(500, "internal error");
            }
            if (res.later) {
                // The answer comes later, from another thread: it is written on this connection's.
                auto later = std::move(res.later);
                // No operation is pending until the answer arrives, so this pointer alone keeps
                // the session alive meanwhile.
                auto self = shared_from_this();
                later([self, keepAlive, head](Response answer) {
                    net::post(self->stream_.get_executor(), [self, answer = std::move(answer), keepAlive, head]() mutable {
                        self->write(std::move(answer), keepAlive && !self->server_.stopping, head);
                    });
                });
                return;
            }
        }
        write(std::move(res), keepAlive && !server_.stopping, head);
    }

    void write(Response&& res, bool keepAlive, bool head) {
        // out_ only points into this content, so the response has to stay in the session until
        // onWrite.
        response_ = std::move(res);
        out_ = {};
        out_.version(11);
        out_.result(static_cast<unsigned>(response_.status));
        for (auto& h : response_.headers) out_.set(h.name, h.value);
        out_.keep_alive(keepAlive);
        std::string_view content = response_.content();
        // These statuses carry no body and get no Content-Length; a HEAD answer has no body either
        // but states the length of the content left out.
        bool bodyless = response_.status == 304 || response_.status == 204 || response_.status < 200;
        if (head || bodyless) {
            if (!bodyless) out_.content_length(content.size());
            out_.body() = {};
        } else {
            out_.body() = http::span_body<const char>::value_type(content.data(), content.size());
            out_.content_length(content.size());
        }
        keepAlive_ = keepAlive;
        http::async_write(stream_, out_, beast::bind_front_handler(&Session::onWrite, shared_from_this()));
    }

    void onWrite(beast::error_code ec, std::size_t) {
        if (ec || !keepAlive_) return close();
        read();
    }

    void close() {
        // Errors are ignored: the client may be gone, or the socket already closed by an earlier
        // call. Closing cancels a pending read, which then comes back through onRead.
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    // A plain reference: the Impl must outlive the session's last handler, which stop() ensures by
    // joining the threads.
    HttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Response response_;
    http::response<http::span_body<const char>> out_;
    std::string remote_;
    bool idle_ = false;
    bool keepAlive_ = false;
};

}  // namespace

void HttpServer::Impl::accept() {
    auto& loop = *loops[nextLoop++ % loops.size()];
    acceptor->async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
        if (ec || stopping) return;
        socket.set_option(tcp::no_delay(true), ec);
        auto session = std::make_shared<Session>(std::move(socket), *this);
        {
            std::lock_guard lock(sessionsMutex);
            // Entries of finished sessions are cleared at each accept, so the set does not grow
            // with every connection ever served.
            for (auto it = sessions.begin(); it != sessions.end();) it = it->expired() ? sessions.erase(it) : std::next(it);
            sessions.insert(session);
        }
        session->run();
        accept();
    });
}

HttpServer::HttpServer(HttpServerOptions options, Handler handler)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

HttpServer::~HttpServer() { stop(std::chrono::milliseconds(0)); }

uint16_t HttpServer::start() {
    auto& s = *impl_;
    beast::error_code ec;
    auto address = net::ip::make_address(s.options.host, ec);
    if (ec) throw std::runtime_error("not an address: " + s.options.host);
    tcp::endpoint endpoint(address, s.options.port);
    int n = s.options.threads < 1 ? 1 : s.options.threads;
    for (int i = 0; i < n; ++i) s.loops.push_back(std::make_unique<net::io_context>(1));
    s.acceptor.emplace(*s.loops[0]);
    s.acceptor->open(endpoint.protocol(), ec);
    if (!ec) s.acceptor->set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (!ec) s.acceptor->listen(net::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + s.options.host + ":" + std::to_string(s.options.port) + ": " + ec.message());
    uint16_t port = s.acceptor->local_endpoint().port();
    s.accept();
    // Each loop runs until stop() ends it, idle or not.
    for (auto& loop : s.loops)
        s.threads.emplace_back([&loop] {
            // Without the guard run() would return as soon as a loop had nothing pending, and
            // connections given to it later would hang.
            auto work = net::make_work_guard(*loop);
            loop->run();
        });
    return port;
}

// Must not be called from a handler: it joins the loops' threads, one of which would be its own. A
// second call finds no threads and returns.
void HttpServer::stop(std::chrono::milliseconds grace) {
    auto& s = *impl_;
    if (s.threads.empty()) return;
    s.stopping = true;
    // The acceptor is not thread-safe, so it is closed on the loop that uses it.
    net::post(*s.loops[0], [&s] {
        beast::error_code ec;
        if (s.acceptor) s.acceptor->close(ec);
    });
    {
        std::lock_guard lock(s.sessionsMutex);
        for (auto& weak : s.sessions)
            if (auto session = weak.lock()) session->closeIfIdle();
    }
    // Requests in flight finish and close their connections; then run() returns on every thread.
    auto deadline = std::chrono::steady_clock::now() + grace;
    // A session counts as busy until its last shared pointer is gone. A grace of 0 gives one look
    // and no waiting.
    for (;;) {
        bool busy = false;
        {
            std::lock_guard lock(s.sessionsMutex);
            for (auto& weak : s.sessions)
                if (!weak.expired()) busy = true;
        }
        if (!busy || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Abandons what is still pending; a handler already running is waited for by join().
    for (auto& loop : s.loops) loop->stop();
    for (auto& t : s.threads) t.join();
    s.threads.clear();
}

}  // namespace zest::server
