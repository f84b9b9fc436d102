/*
 * A small HTTP/1.1 server on the loopback interface for tests, with per-path routes set by its
 * public methods. Each path can answer with fixed bytes or a file from a folder, a status, a
 * redirect, a cut or endless-style stream, a slow trickle, or nothing at all. One thread accepts
 * connections and starts a thread for each, and each connection thread serves its requests in turn
 * with ServeOne. Routes, recorded requests, the open count and the connection list share one
 * mutex. Blocking waits are polls that also watch a pipe, which the destructor writes once so that
 * every thread sees the stop and returns.
 */
#include "http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#ifdef QV_TEST_SERVER_GZIP
#include <zlib.h>
#endif

namespace qv::test {

namespace {

// Every wait inside the server also wakes on the stop, and looks at it this often anyway.
constexpr int kPollMilliseconds = 200;
// A head larger than this, with still no blank line, ends the connection without an answer.
constexpr std::size_t kMaxRequestHead = 64 * 1024;
// Size of each write for streamed answers and length of the filler text they are cut from.
constexpr std::size_t kStreamChunk = 64 * 1024;

// ASCII case-insensitive equality, used for header names and values; strings of different lengths
// never match.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips spaces and tabs at both ends, and a carriage return only at the end, which getline leaves
// on header lines.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Any status not listed still gets a reason phrase, "Status", so the status line stays well
// formed.
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Hashes the body byte by byte (xor with the byte, then multiply) into 64 bits and writes it as 16
// hex digits inside quotes, so equal bodies always get equal tags.
std::string Etag(std::string_view body) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : body) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[24];
  std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
  return text;
}

// If-None-Match: a list of tags, weak or strong, or "*".
bool TagMatches(std::string_view list, std::string_view tag) {
  // Walks the comma-separated items; a "W/" prefix is dropped, so weak tags compare as strong. For
  // example, with the list W/"ab", "cd" and the tag "cd" in quotes, the second item matches.
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view item = Trim(list.substr(0, comma));
    if (item.substr(0, 2) == "W/") item.remove_prefix(2);
    if (item == "*" || item == tag) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Yields nothing for an empty folder, a target without a leading slash, or any path segment that
// is exactly "..".
std::optional<std::string> ReadFile(const std::string& folder, std::string_view target) {
  if (folder.empty() || target.empty() || target.front() != '/') return std::nullopt;
  // The query is dropped before the path is checked and opened.
  target = target.substr(0, target.find('?'));
  std::string_view rest = target.substr(1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    if (rest.substr(0, slash) == "..") return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // Folder and path are joined by plain concatenation: with folder /tmp/site/ and target
  // /a/b.html?x=1 the file opened is /tmp/site/a/b.html.
  std::ifstream file(folder + std::string(target.substr(1)), std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return bytes.str();
}

#ifdef QV_TEST_SERVER_GZIP
std::string Gzip(std::string_view bytes) {
  z_stream stream{};
  // A window size of 15 + 16 asks zlib for a gzip wrapper rather than a raw zlib stream.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives room for the whole output, so a single Z_FINISH call is enough; any other
  // result yields an empty string.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return done == Z_STREAM_END ? out : std::string();
}
#endif

// Text that looks like a page, repeated as long as asked.
const std::string& Filler() {
  // Built once, on first use, and cut to exactly one chunk, even in the middle of a paragraph.
  static const std::string filler = [] {
    std::string text;
    while (text.size() < kStreamChunk)
      text += "<p>Art. 1\xC2\xBA Texto de enchimento de uma p\xC3\xA1gina sem fim.</p>\n";
    text.resize(kStreamChunk);
    return text;
  }();
  return filler;
}

}  // namespace

void KeepProxiesAway() {
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* old = std::getenv(name);
    std::string value = old != nullptr ? old : "";
    if (value.find("127.0.0.1") != std::string::npos) continue;
    if (!value.empty()) value += ',';
    value += "127.0.0.1";
    setenv(name, value.c_str(), 1);
  }
}

// Binding port 0 lets the system choose a free port, which getsockname then reads back into port;
// on any failure the socket is closed and -1 returned.
int ListenOnLoopback(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

// Gives the value of the first header whose name matches in any case, or an empty string;
// HasHeader tells an absent header from an empty one.
std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameLetters(key, name)) return value;
  }
  return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [name](const auto& h) { return SameLetters(h.first, name); });
}

// If the wake pipe cannot be made, no listener is opened and no thread starts, since nothing could
// stop the waits.
HttpTestServer::HttpTestServer(std::string folder) : folder_(std::move(folder)) {
  KeepProxiesAway();
  if (pipe2(wake_, O_CLOEXEC) != 0) {
    wake_[0] = wake_[1] = -1;
    return;
  }
  listener_ = ListenOnLoopback(port_);
  if (listener_ >= 0) acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The order matters: the flag and the pipe release every poll and condition wait, the acceptor's
// join also joins every connection thread, and only then are the descriptors those threads poll
// closed.
HttpTestServer::~HttpTestServer() {
  stop_ = true;
  changed_.notify_all();
  // Wakes every wait at once: the pipe stays readable from now on.
  if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
  if (acceptor_.joinable()) acceptor_.join();
  if (listener_ >= 0) close(listener_);
  for (int end : wake_) {
    if (end >= 0) close(end);
  }
}

std::string HttpTestServer::Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string HttpTestServer::Url(std::string_view path) const { return Root() + std::string(path); }

// Compresses the body once per route while the body is known, so requests send the stored bytes;
// without gzip support it does nothing.
void HttpTestServer::Prepare(Route& route) {
#ifdef QV_TEST_SERVER_GZIP
  if (route.gzip && route.body && !route.gzipped)
    route.gzipped = std::make_shared<const std::string>(Gzip(*route.body));
#else
  (void)route;
#endif
}

// operator[] creates a default route the first time a path is named, so any setter also registers
// the path.
HttpTestServer::Route& HttpTestServer::RouteOf(const std::string& path) { return routes_[path]; }

void HttpTestServer::ServeBytes(const std::string& path, std::string body) {
  const std::lock_guard lock(mutex_);
  Route& route = RouteOf(path);
  route.kind = Kind::kFile;
  route.etag = std::make_shared<const std::string>(Etag(body));
  route.body = std::make_shared<const std::string>(std::move(body));
  // The old compressed copy is dropped first so that Prepare compresses the new body rather than
  // keeping the stale one.
  route.gzipped.reset();
  Prepare(route);
}

void HttpTestServer::SetLastModified(const std::string& path, std::string date) {
  const std::lock_guard lock(mutex_);
  RouteOf(path).lastModified = std::move(date);
}

void HttpTestServer::AnswerStatus(const std::string& path, int status) {
  const std::lock_guard lock(mutex_);
  Route& route = RouteOf(path);
  route.kind = Kind::kStatus;
  route.status = status;
}

void HttpTestServer::RedirectTo(const std::string& path, std::string location) {
  const std::lock_guard lock(mutex_);
  Route& route = RouteOf(path);
  route.kind = Kind::kRedirect;
  route.location = std::move(location);
}

void HttpTestServer::CutShort(const std::string& path, std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  Route& route = RouteOf(path);
  route.kind = Kind::kCutShort;
  route.bytes = bytes;
}

void HttpTestServer::Stream(const std::string& path, std::uint64_t bytes, bool announced) {
  const std::lock_guard lock(mutex_);
  Route& route = RouteOf(path);
  route.kind = Kind::kStream;
  route.bytes = bytes;
  route.announced = announced;
}

void HttpTestServer::Trickle(const std::string& path, std::uint64_t bytes, std::chrono::milliseconds every) {
  const std::lock_guard lock(mutex_);
  Route& route = RouteOf(path);
  route.kind = Kind::kTrickle;
  route.bytes = bytes;
  route.every = every;
}

void HttpTestServer::NeverAnswer(const std::string& path) {
  const std::lock_guard lock(mutex_);
  RouteOf(path).kind = Kind::kNeverAnswer;
}

void HttpTestServer::Compress(const std::string& path) {
  const std::lock_guard lock(mutex_);
  Route& route = RouteOf(path);
  route.gzip = true;
  Prepare(route);
}

bool HttpTestServer::CanCompress() {
#ifdef QV_TEST_SERVER_GZIP
  return true;
#else
  return false;
#endif
}

// A copy, taken under the lock, so callers can read it while connections keep recording.
std::vector<RecordedRequest> HttpTestServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

// True once no connection thread is running; false if the limit passes first.
bool HttpTestServer::WaitUntilIdle(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return open_ == 0; });
}

void HttpTestServer::AcceptLoop() {
  while (!Stopping()) {
    if (Wait(listener_, POLLIN) > 0) {
      const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (socket >= 0) {
        auto connection = std::make_unique<Connection>();
        Connection* self = connection.get();
        // The lock is held from the count to the push, so WaitUntilIdle never sees zero while this
        // connection starts and the sweep below never misses it.
        const std::lock_guard lock(mutex_);
        ++open_;
        // self stays valid because the Connection is owned by connections_ until its thread has
        // been joined.
        self->thread = std::thread([this, socket, self] {
          Serve(socket);
          const std::lock_guard done(mutex_);
          self->done = true;
          --open_;
          changed_.notify_all();
        });
        connections_.push_back(std::move(connection));
      }
    }
    // Ended connections are joined as they end, so that a long test does not gather threads.
    std::vector<std::unique_ptr<Connection>> ended;
    {
      const std::lock_guard lock(mutex_);
      // Finished connections are moved out under the lock but joined after it, since a finishing
      // thread still takes the mutex to mark itself done.
      auto split = std::stable_partition(connections_.begin(), connections_.end(),
                                         [](const auto& connection) { return !connection->done; });
      std::move(split, connections_.end(), std::back_inserter(ended));
      connections_.erase(split, connections_.end());
    }
    for (auto& connection : ended) connection->thread.join();
  }
  std::vector<std::unique_ptr<Connection>> all;
  {
    const std::lock_guard lock(mutex_);
    all.swap(connections_);
  }
  for (auto& connection : all) connection->thread.join();
}

// pending carries bytes received past one request's head into the next, so pipelined requests on a
// kept-alive connection are not lost.
void HttpTestServer::Serve(int socket) {
  std::string pending;
  std::vector<std::size_t> served;
  while (!Stopping() && ServeOne(socket, pending, served)) {
  }
  shutdown(socket, SHUT_RDWR);
  close(socket);
  const std::lock_guard lock(mutex_);
  // Every request on this connection is marked ended only after the socket is closed.
  for (std::size_t index : served) requests_[index].ended = true;
}

// Returns the new request's index; entries are only appended here, so the index stays valid for
// later updates.
std::size_t HttpTestServer::Record(RecordedRequest request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  changed_.notify_all();
  return requests_.size() - 1;
}

void HttpTestServer::Update(std::size_t index, int status, std::uint64_t sent, bool whole) {
  const std::lock_guard lock(mutex_);
  RecordedRequest& request = requests_[index];
  request.status = status;
  request.bodyBytesSent = sent;
  request.answeredWhole = whole;
  changed_.notify_all();
}

// Returns 1 when the asked event is ready, 0 on timeout, interruption or stop so callers can look
// again, and -1 on a poll failure or an error or hang-up without the event.
int HttpTestServer::Wait(int socket, short events) const {
  pollfd waiting[2] = {{socket, events, 0}, {wake_[0], POLLIN, 0}};
  const int ready = poll(waiting, 2, kPollMilliseconds);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0 || Stopping()) return 0;
  if ((waiting[0].revents & events) != 0) return 1;
  // An error or hang-up without the event asked for.
  return (waiting[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ? -1 : 0;
}

// True only if the whole pause passed quietly; anything readable, a hang-up from the client or the
// stop ends it early.
bool HttpTestServer::Pause(int socket, std::chrono::milliseconds pause) const {
  pollfd waiting[2] = {{socket, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  const int ready = poll(waiting, 2, static_cast<int>(pause.count()));
  return ready == 0 && !Stopping();
}

// Returns the count actually written; less than the whole means the stop, an error or a closed
// peer. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
std::size_t HttpTestServer::Send(int socket, std::string_view bytes) const {
  std::size_t sent = 0;
  while (sent < bytes.size() && !Stopping()) {
    const int ready = Wait(socket, POLLOUT);
    if (ready < 0) break;
    if (ready == 0) continue;
    const ssize_t wrote = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (wrote <= 0) break;
    sent += static_cast<std::size_t>(wrote);
  }
  return sent;
}

bool HttpTestServer::ServeOne(int socket, std::string& pending, std::vector<std::size_t>& served) {
  // The request's head.
  std::size_t headEnd;
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    if (pending.size() > kMaxRequestHead || Stopping()) return false;
    const int ready = Wait(socket, POLLIN);
    if (ready < 0) return false;
    if (ready == 0) continue;
    char buffer[4096];
    const ssize_t got = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string head = pending.substr(0, headEnd);
  // Only the head and its blank line are consumed; anything after stays for the next request.
  pending.erase(0, headEnd + 4);

  RecordedRequest request;
  std::istringstream lines(head);
  std::string line, version;
  std::getline(lines, line);
  std::istringstream(line) >> request.method >> request.target >> version;
  while (std::getline(lines, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  }
  // Only HTTP/1.1 without Connection: close keeps the connection open; any other version closes it
  // after the answer.
  const bool keepAlive = version == "HTTP/1.1" && !SameLetters(request.Header("Connection"), "close");
  const bool head_only = request.method == "HEAD";
  [[maybe_unused]] const std::string acceptEncoding = request.Header("Accept-Encoding");
  const std::string ifNoneMatch = request.Header("If-None-Match");
  const bool hasIfNoneMatch = request.HasHeader("If-None-Match");
  const bool hasIfModifiedSince = request.HasHeader("If-Modified-Since");
  const std::string ifModifiedSince = request.Header("If-Modified-Since");
  const bool hasBody = !request.Header("Content-Length").empty() && request.Header("Content-Length") != "0";
  // Recorded before any checks, so malformed and refused requests also appear in Requests().
  const std::size_t index = Record(request);
  served.push_back(index);

  Route route;
  {
    const std::lock_guard lock(mutex_);
    // The route is copied under the lock and used without it, so changes made during an answer
    // touch only later requests.
    if (auto found = routes_.find(request.target); found != routes_.end()) route = found->second;
  }

  // Content-Length is left out of 304 answers. Returns true only when everything was sent and the
  // connection stays open, which lets Serve read the next request.
  auto answer = [&](int status, std::vector<std::string> fields, std::string_view body, bool close) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const std::string& field : fields) out += field + "\r\n";
    if (status != 304) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    if (Send(socket, out) < out.size()) {
      Update(index, status, 0, false);
      return false;
    }
    const std::size_t sent = head_only || status == 304 ? 0 : Send(socket, body);
    const bool whole = head_only || status == 304 || sent == body.size();
    Update(index, status, sent, whole);
    return whole && !close;
  };

  // A request with any nonzero Content-Length is refused, since request bodies are never read.
  if (request.method.empty() || request.target.empty() || version.rfind("HTTP/", 0) != 0 || hasBody) {
    return answer(400, {}, "", true);
  }
  if (request.method != "GET" && !head_only) return answer(405, {"Allow: GET, HEAD"}, "", !keepAlive);

  switch (route.kind) {
    case Kind::kStatus: {
      const std::string body = "<html><body>" + std::to_string(route.status) + "</body></html>\n";
      return answer(route.status, {"Content-Type: text/html"}, body, !keepAlive);
    }
    case Kind::kRedirect:
      return answer(302, {"Location: " + route.location}, "", !keepAlive);
    case Kind::kNeverAnswer:
      // Until the client leaves (or sends more, which is not read) or the server stops.
      while (!Stopping()) {
        if (Wait(socket, POLLIN) != 0) break;
      }
      return false;
    case Kind::kStream: {
      // Without an announced length the client can only find the end when the connection closes,
      // which every stream does.
      const std::string length = route.announced ? "Content-Length: " + std::to_string(route.bytes) + "\r\n" : "";
      const std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + length + "Connection: close\r\n\r\n";
      if (Send(socket, out) < out.size()) return false;
      std::uint64_t sent = 0;
      // Sent in chunks of at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928, with the
      // record updated after each.
      while (sent < route.bytes) {
        const std::string_view chunk = std::string_view(Filler()).substr(
            0, static_cast<std::size_t>(std::min<std::uint64_t>(kStreamChunk, route.bytes - sent)));
        const std::size_t wrote = Send(socket, chunk);
        sent += wrote;
        Update(index, 200, sent, sent == route.bytes);
        if (wrote < chunk.size()) break;
      }
      return false;
    }
    case Kind::kTrickle: {
      const std::string out =
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(route.bytes) +
          "\r\nConnection: close\r\n\r\n";
      if (Send(socket, out) < out.size()) return false;
      // One byte a turn, so bounded by the page's length, and left as soon as the client is.
      for (std::uint64_t sent = 0; sent < route.bytes && Pause(socket, route.every);) {
        if (Send(socket, std::string_view(Filler()).substr(0, 1)) < 1) break;
        ++sent;
        Update(index, 200, sent, sent == route.bytes);
      }
      return false;
    }
    case Kind::kFile:
    case Kind::kCutShort:
      break;
  }

  std::shared_ptr<const std::string> page = route.body;
  if (!page) {
    if (std::optional<std::string> file = ReadFile(folder_, request.target)) {
      // The file's bytes and tag are stored only in this request's copy of the route, so the file
      // is read again for each request.
      page = route.body = std::make_shared<const std::string>(std::move(*file));
      route.etag = std::make_shared<const std::string>(Etag(*page));
      Prepare(route);
    }
  }
  if (!page) return answer(404, {"Content-Type: text/html"}, "<html><body>404</body></html>\n", !keepAlive);
  // The full length is announced but at most route.bytes are sent: a 1000-byte page cut at 300
  // sends 300 and records the answer as not whole.
  if (route.kind == Kind::kCutShort) {
    std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page->size()) +
                      "\r\nConnection: close\r\n\r\n";
    if (Send(socket, out) < out.size()) return false;
    const std::size_t sent =
        Send(socket, std::string_view(*page).substr(0, std::min<std::size_t>(route.bytes, page->size())));
    Update(index, 200, sent, sent == page->size());
    return false;
  }

  const std::string& tag = *route.etag;
  std::vector<std::string> fields = {"Content-Type: text/html", "ETag: " + tag, "Last-Modified: " + route.lastModified};
  // If-None-Match, when present, decides alone; otherwise If-Modified-Since must equal the stored
  // date string exactly.
  const bool unchanged =
      hasIfNoneMatch ? TagMatches(ifNoneMatch, tag) : hasIfModifiedSince && ifModifiedSince == route.lastModified;
  if (unchanged) return answer(304, fields, "", !keepAlive);
#ifdef QV_TEST_SERVER_GZIP
  // The compressed body is chosen when the Accept-Encoding value contains "gzip" anywhere; the
  // ETag stays that of the uncompressed page.
  if (route.gzip && acceptEncoding.find("gzip") != std::string::npos) {
    fields.push_back("Content-Encoding: gzip");
    return answer(200, fields, *route.gzipped, !keepAlive);
  }
#endif
  return answer(200, fields, *page, !keepAlive);
}

}  // namespace qv::test
