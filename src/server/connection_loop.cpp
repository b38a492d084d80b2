/*
 * Serves many client connections with one epoll thread and a fixed set of worker threads. The loop
 * thread accepts, reads, frames requests and enforces deadlines; a framed request goes through the
 * ready queue to a worker, which calls serve, sends what the socket takes at once and returns the
 * connection, waking the loop by an eventfd. The loop then writes any rest and closes or waits for
 * the next request. Client registrations are one-shot and a connection is busy while a worker has
 * it, so one thread at a time works on it. run() blocks until stop(), then joins the workers and
 * closes what is left.
 */
#include "server/connection_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pm::server {

using Clock = std::chrono::steady_clock;

namespace {

// Requests on one kept-alive connection before it is closed (and reopened by the client).
constexpr int kRequestsPerConnection = 1000;
// Short because these writes run on the loop thread: while one client is slow to take its refusal,
// every other connection waits.
constexpr std::chrono::milliseconds kRefuseWrite{100};

void address_of(const sockaddr_storage& sa, std::string& address, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (sa.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(sa);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (sa.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(sa);
    inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  address = text;
  // An IPv4 client on a dual-stack socket is one address, however it is written.
  if (address.rfind("::ffff:", 0) == 0 && address.find('.') != std::string::npos) address.erase(0, 7);
}

}  // namespace

// The timeout covers the whole buffer, not each send. On false, part of the data may already be
// out, so the stream cannot be used for another reply.
bool write_all(int fd, const char* data, std::size_t size, std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0 || (p.revents & (POLLERR | POLLHUP))) return false;
  }
  return true;
}

// The mutex guards ready, returned and workers_stop. conns and per_address have no lock: while
// run() is active only its thread touches them.
struct ConnectionLoop::Impl {
  // Held by unique_ptr, so its address stays fixed and can serve as the epoll tag and the queue
  // entry. The loop must not close it while busy is set, as a worker still holds the pointer.
  struct Conn {
    PeerStream peer;
    std::string in;
    RequestFramer framer;
    // Means the request, idle or write limit, depending on the state; it is ignored while busy.
    Clock::time_point deadline;
    bool busy = false;
    bool started = false;  // the current request's first byte has arrived
    bool peer_done = false;  // the client has closed its side
    bool close_after = false;
    int served = 0;
    std::string request;
    std::string unsent;  // of the last reply, for the loop to write
    bool writing = false, keep_after_write = false;
    explicit Conn(FramerLimits l) : framer(l) {}
  };

  LoopSettings settings;
  Serve serve;
  Refuse refuse;
  int listening = -1, epoll = -1, wake = -1;
  std::atomic<bool> stopping{false};
  std::unordered_map<Conn*, std::unique_ptr<Conn>> conns;
  std::unordered_map<std::string, int> per_address;

  std::mutex mutex;
  std::condition_variable ready_cv;
  std::deque<Conn*> ready;
  // Each connection with serve's answer whether to keep it open.
  std::vector<std::pair<Conn*, bool>> returned;
  bool workers_stop = false;
  std::vector<std::thread> workers;

  // Several pokes may merge into one wake-up; that loses nothing, since the loop takes the whole
  // returned list each time.
  void poke() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
  }

  // One-shot: after an event the socket stays silent until the next call here. Each path that goes
  // on waiting must therefore arm it again, or the connection hangs until its deadline.
  void watch(Conn* c, int op, std::uint32_t events = EPOLLIN | EPOLLRDHUP) {
    epoll_event ev{};
    ev.events = events | EPOLLONESHOT;
    ev.data.ptr = c;
    ::epoll_ctl(epoll, op, c->peer.fd, &ev);
  }

  // Destroys c, so callers must not touch it afterwards. The address count is lowered first
  // because it reads c's address.
  void close_conn(Conn* c) {
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, c->peer.fd, nullptr);
    ::close(c->peer.fd);
    if (auto it = per_address.find(c->peer.address); it != per_address.end() && --it->second <= 0)
      per_address.erase(it);
    conns.erase(c);
  }

  void refuse_and_close(Conn* c, int status) {
    PeerStream p = c->peer;
    p.write_timeout = kRefuseWrite;
    refuse(p, status);
    close_conn(c);
  }

  void accept_all() {
    for (;;) {
      sockaddr_storage sa{};
      socklen_t len = sizeof sa;
      const int fd = ::accept4(listening, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // EAGAIN, or out of descriptors: the backlog keeps the rest
      }
      const int yes = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      auto c = std::make_unique<Conn>(settings.limits);
      c->peer.fd = fd;
      c->peer.write_timeout = settings.write_timeout;
      address_of(sa, c->peer.address, c->peer.port);
      sockaddr_storage local{};
      socklen_t local_len = sizeof local;
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) == 0)
        address_of(local, c->peer.local_address, c->peer.local_port);
      // A client that connects and sends nothing is under the request limit too, but is closed
      // without a reply because started is still false.
      c->deadline = Clock::now() + settings.request_deadline;
      Conn* raw = c.get();
      conns.emplace(raw, std::move(c));
      ++per_address[raw->peer.address];
      // The new connection is already counted: with a limit of 100, the 101st gets 503. Counting
      // it first also lets close_conn lower the count for refused and accepted ones alike.
      if (static_cast<int>(conns.size()) > settings.max_connections) {
        refuse_and_close(raw, 503);
      } else if (settings.per_address > 0 && per_address[raw->peer.address] > settings.per_address) {
        refuse_and_close(raw, 429);
      } else {
        watch(raw, EPOLL_CTL_ADD);
      }
    }
  }

  void dispatch(Conn* c, bool close) {
    c->busy = true;
    // With 999 requests served, the next one makes 1000 and is the last on this connection.
    c->close_after = close || c->peer_done || c->served + 1 >= kRequestsPerConnection;
    c->request = c->framer.request();
    c->framer.reset();
    {
      std::lock_guard lock(mutex);
      ready.push_back(c);
    }
    ready_cv.notify_one();
  }

  // Frames what has arrived; dispatches, refuses or waits for more.
  void advance(Conn* c) {
    // Only the first byte restarts the clock, so sending a request in small pieces does not extend
    // its time.
    if (!c->started && !c->in.empty()) {
      c->started = true;
      c->deadline = Clock::now() + settings.request_deadline;
    }
    const Framing f = c->framer.feed(c->in);
    if (c->framer.take_continue() && !write_all(c->peer.fd, "HTTP/1.1 100 Continue\r\n\r\n", 25, kRefuseWrite)) {
      close_conn(c);
      return;
    }
    switch (f) {
      case Framing::more:
        if (c->peer_done) close_conn(c);
        else watch(c, EPOLL_CTL_MOD);
        return;
      case Framing::complete: dispatch(c, false); return;
      // Answered by a worker like a complete request, but the connection closes afterwards, so
      // leftover bytes are not framed as another request.
      case Framing::too_large: dispatch(c, true); return;
      case Framing::head_too_large: refuse_and_close(c, 431); return;
      case Framing::bad: refuse_and_close(c, 400); return;
      case Framing::unsupported: refuse_and_close(c, 501); return;
    }
  }

  void readable(Conn* c) {
    char buf[16 * 1024];
    for (;;) {
      const ssize_t n = ::recv(c->peer.fd, buf, sizeof buf, 0);
      if (n > 0) {
        c->in.append(buf, static_cast<std::size_t>(n));
        // Framed as it comes, so what is held stays within the limits.
        if (c->in.size() >= sizeof buf) break;
        continue;
      }
      // A client may close its sending side and still wait for the reply, so a request already
      // received is framed and served before closing.
      if (n == 0) {
        c->peer_done = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      close_conn(c);
      return;
    }
    if (c->peer_done && c->in.empty() && !c->framer.in_body()) {
      close_conn(c);
      return;
    }
    advance(c);
  }

  void back_from_worker(Conn* c, bool keep) {
    c->busy = false;
    ++c->served;
    if (!c->unsent.empty() && !stopping) {
      c->writing = true;
      c->keep_after_write = keep;
      // Set once for the whole rest of the reply; partial progress in writable does not move it.
      c->deadline = Clock::now() + settings.write_timeout;
      watch(c, EPOLL_CTL_MOD, EPOLLOUT);
      return;
    }
    after_reply(c, keep);
  }

  // The reply is out: the connection waits for its next request, or ends.
  void after_reply(Conn* c, bool keep) {
    if (!keep || c->close_after || stopping) {
      close_conn(c);
      return;
    }
    c->started = false;
    c->deadline = Clock::now() + settings.idle_timeout;
    // These bytes have already left the socket, so epoll would not report them; they must be
    // framed now.
    if (!c->in.empty()) advance(c);  // a pipelined request waits already
    else watch(c, EPOLL_CTL_MOD);
  }

  // The rest of a reply, as the client takes it.
  void writable(Conn* c) {
    while (!c->unsent.empty()) {
      const ssize_t n = ::send(c->peer.fd, c->unsent.data(), c->unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c->unsent.erase(0, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        watch(c, EPOLL_CTL_MOD, EPOLLOUT);
        return;
      }
      close_conn(c);
      return;
    }
    c->writing = false;
    after_reply(c, c->keep_after_write);
  }

  void expire() {
    const auto now = Clock::now();
    // Collected first, because closing erases from conns and would invalidate the iteration.
    std::vector<std::pair<Conn*, bool>> late;
    for (auto& [raw, c] : conns)
      if (!c->busy && now >= c->deadline) late.emplace_back(raw, c->started);
    for (auto [c, mid_request] : late) {
      if (c->writing) close_conn(c);  // it did not read its reply in time
      else if (mid_request) refuse_and_close(c, 408);
      else close_conn(c);
    }
  }

  void work() {
    for (;;) {
      Conn* c = nullptr;
      {
        std::unique_lock lock(mutex);
        ready_cv.wait(lock, [&] { return workers_stop || !ready.empty(); });
        // On stopping, run() empties the queue, so a worker leaves after the request it is
        // serving.
        if (ready.empty()) return;
        c = ready.front();
        ready.pop_front();
      }
      bool keep = false;
      std::string reply;
      try {
        keep = serve(c->peer, c->request, c->close_after, reply);
      } catch (...) {
        // An exception leaving the thread would end the process; here it costs only this
        // connection.
        keep = false;
      }
      c->request.clear();
      // What the socket takes now; the loop writes the rest.
      std::size_t sent = 0;
      // Does not wait for a full socket, so a slow reader holds no worker. A send error also ends
      // here; the loop meets it when it tries to write the rest.
      while (sent < reply.size()) {
        const ssize_t n = ::send(c->peer.fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR) continue;
        else break;
      }
      c->unsent = reply.substr(sent);
      {
        std::lock_guard lock(mutex);
        // From here the loop may close and free c, so the worker must not use it again.
        returned.emplace_back(c, keep);
      }
      poke();
    }
  }
};

// Takes over the listening socket, which the destructor closes. It is made non-blocking because
// accept_all accepts until there is nothing left.
ConnectionLoop::ConnectionLoop(int listening, LoopSettings settings, Serve serve, Refuse refuse)
    : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  impl_->serve = std::move(serve);
  impl_->refuse = std::move(refuse);
  impl_->listening = listening;
  impl_->epoll = ::epoll_create1(EPOLL_CLOEXEC);
  impl_->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (impl_->epoll < 0 || impl_->wake < 0) throw std::runtime_error(std::string("epoll: ") + std::strerror(errno));
  ::fcntl(listening, F_SETFL, ::fcntl(listening, F_GETFL) | O_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  // A null tag marks the listening socket and the address of wake the eventfd; any other tag is a
  // Conn.
  ev.data.ptr = nullptr;
  ::epoll_ctl(impl_->epoll, EPOLL_CTL_ADD, listening, &ev);
  ev.data.ptr = &impl_->wake;
  ::epoll_ctl(impl_->epoll, EPOLL_CTL_ADD, impl_->wake, &ev);
}

// run() must have returned before this: stop() only signals and does not wait for it.
ConnectionLoop::~ConnectionLoop() {
  stop();
  for (auto& [raw, c] : impl_->conns) ::close(c->peer.fd);
  if (impl_->listening >= 0) ::close(impl_->listening);
  ::close(impl_->epoll);
  ::close(impl_->wake);
}

void ConnectionLoop::run() {
  Impl& m = *impl_;
  for (int i = 0; i < std::max(1, m.settings.workers); ++i) m.workers.emplace_back([&m] { m.work(); });
  std::vector<epoll_event> events(256);
  auto last_sweep = Clock::now();
  while (!m.stopping) {
    const int n = ::epoll_wait(m.epoll, events.data(), static_cast<int>(events.size()), 50);
    for (int i = 0; i < n; ++i) {
      void* tag = events[i].data.ptr;
      if (tag == nullptr) {
        m.accept_all();
      } else if (tag == &m.wake) {
        // Reset before the list is taken: a connection returned after the swap pokes again. In the
        // other order its wake-up could be wiped out and the connection left waiting.
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t r = ::read(m.wake, &count, sizeof count);
        std::vector<std::pair<Impl::Conn*, bool>> back;
        {
          std::lock_guard lock(m.mutex);
          back.swap(m.returned);
        }
        for (auto [c, keep] : back) m.back_from_worker(c, keep);
      } else {
        auto* c = static_cast<Impl::Conn*>(tag);
        // The lookup uses only the pointer's value, so it must come before the read of c->busy.
        if (!m.conns.count(c) || c->busy) continue;
        if (c->writing) m.writable(c);
        else m.readable(c);
      }
    }
    // Under load epoll_wait returns at once; this keeps the scan of all connections to at most 20
    // a second.
    if (Clock::now() - last_sweep >= std::chrono::milliseconds(50)) {
      m.expire();
      last_sweep = Clock::now();
    }
  }
  {
    std::lock_guard lock(m.mutex);
    m.workers_stop = true;
    m.ready.clear();  // never started: closed below
  }
  m.ready_cv.notify_all();
  // Joined before any connection is closed, since a worker may still be using one; run() thus
  // waits for requests in progress.
  for (auto& w : m.workers) w.join();
  m.workers.clear();
  m.returned.clear();
  while (!m.conns.empty()) m.close_conn(m.conns.begin()->first);
}

void ConnectionLoop::stop() {
  // Set before the poke, so the woken loop sees it instead of going back to wait.
  impl_->stopping = true;
  impl_->poke();
}

}  // namespace pm::server
