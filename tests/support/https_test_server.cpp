/*
 * Runs a one-thread HTTPS server on the loopback address for tests. The constructor makes a
 * temporary PEM path, an OpenSSL server context and a self-signed P-256 certificate, held both in
 * the context and in that file, then opens a listener and starts AcceptLoop on its own thread.
 * AcceptLoop hands each accepted socket to ServeConnection, which does the TLS handshake, reads
 * one request head, records the target, looks it up in the routes set by Serve or RedirectTo, and
 * writes one response. routes_ and requests_ are shared between the test thread and the acceptor
 * under mutex_, and stop_, set by the destructor, ends the loop.
 */
#include "https_test_server.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "http_test_server.h"

namespace qv::test {

namespace {

// Each poll waits at most this long, so a set stop_ is seen within 200 ms even when no client ever
// connects.
constexpr int kPollMilliseconds = 200;
constexpr int kSocketSeconds = 5;
// Reading stops once the head reaches this size, and the request is then served from whatever
// first line it holds, so a client cannot make the buffer grow without end.
constexpr std::size_t kMaxRequestHead = 64 * 1024;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(X509* cert) const { X509_free(cert); }
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// A certificate of its own key for 127.0.0.1, valid from an hour ago for a day.
bool MakeCertificate(SSL_CTX* context, const std::string& path) {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, KeyFree> cert(X509_new());
  if (!key || !cert) return false;
  // The version field counts from zero, so 2 means X.509 v3, which the subjectAltName and
  // basicConstraints extensions below need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The issuer is the subject itself, so the certificate is self-signed and a client accepts it
  // only by trusting this very file.
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  // Both the issuer and the subject are cert, so extensions that refer to the issuer resolve to
  // the certificate itself.
  X509V3_set_ctx(&v3, cert.get(), cert.get(), nullptr, nullptr, 0);
  for (const auto& [nid, value] :
       {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
    if (extension == nullptr) return false;
    X509_add_ext(cert.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return false;
  // The context needs both the certificate and the key before any handshake; on failure the
  // constructor returns and no listener is opened.
  if (SSL_CTX_use_certificate(context, cert.get()) != 1 || SSL_CTX_use_PrivateKey(context, key.get()) != 1) {
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = PEM_write_X509(file, cert.get()) == 1;
  // fclose is checked as well, because buffered PEM data can fail to reach the file only when it
  // is closed.
  return std::fclose(file) == 0 && written;
}

}  // namespace

HttpsTestServer::HttpsTestServer() {
  KeepProxiesAway();
  const char* tmp = std::getenv("TMPDIR");
  // mkstemps replaces the six X characters and keeps the 4-character ".pem" suffix, giving for
  // example /tmp/qv-https-a1B2c3.pem.
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qv-https-XXXXXX.pem";
  const int file = mkstemps(path.data(), 4);
  if (file < 0) return;
  // Only the unique name is kept, and MakeCertificate opens it again for writing. certificateFile_
  // is set before any later step can fail, so the destructor still removes the file.
  close(file);
  certificateFile_ = path;
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr) return;
  // The context is stored before the certificate is made, so the destructor frees it even when
  // MakeCertificate fails.
  context_ = context;
  if (!MakeCertificate(context, certificateFile_)) return;

  listener_ = ListenOnLoopback(port_);
  // On any earlier failure listener_ stays -1, so Running() is false and no thread is started.
  if (listener_ >= 0) acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpsTestServer::~HttpsTestServer() {
  // stop_ is set before the join. The acceptor checks it at every poll and between reads, and its
  // socket limits bound each blocking call, so the join returns within seconds.
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  if (listener_ >= 0) close(listener_);
  // SSL_CTX_free does nothing with a null context, which covers the case where SSL_CTX_new failed.
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
  if (!certificateFile_.empty()) std::remove(certificateFile_.c_str());
}

std::string HttpsTestServer::Url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpsTestServer::Serve(const std::string& path, std::string body) {
  const std::lock_guard lock(mutex_);
  // Replaces any earlier route for the same path. A request must match the path exactly, query
  // string included.
  routes_[path] = Route{200, std::move(body)};
}

void HttpsTestServer::RedirectTo(const std::string& path, std::string location) {
  const std::lock_guard lock(mutex_);
  routes_[path] = Route{302, std::move(location)};
}

std::vector<std::string> HttpsTestServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void HttpsTestServer::AcceptLoop() {
  while (!stop_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, kPollMilliseconds) <= 0) continue;
    // SOCK_CLOEXEC keeps the connection out of any program the test spawns while it is open.
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    // Connections are served one at a time on this thread, and a second client waits in the listen
    // queue until this one is closed.
    ServeConnection(socket);
    close(socket);
  }
}

// One request on the connection, then it closes. The socket's own time limits bound every wait.
void HttpsTestServer::ServeConnection(int socket) {
  const timeval limit{kSocketSeconds, 0};
  // With both limits set, SSL_accept, SSL_read and SSL_write fail after 5 s of silence rather than
  // blocking the acceptor and, through it, the destructor's join.
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  std::unique_ptr<SSL, KeyFree> ssl(SSL_new(static_cast<SSL_CTX*>(context_)));
  if (!ssl || SSL_set_fd(ssl.get(), socket) != 1 || SSL_accept(ssl.get()) != 1) {
    // Clearing this thread's OpenSSL error queue keeps one bad connection's errors from showing up
    // in later calls.
    ERR_clear_error();
    return;
  }
  std::string head;
  // Reads until the blank line that ends the head, the size cap, a stop, or a failed read; on a
  // failed read nothing is recorded or answered.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead && !stop_) {
    char buffer[4096];
    const int got = SSL_read(ssl.get(), buffer, sizeof buffer);
    if (got <= 0) {
      ERR_clear_error();
      return;
    }
    head.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t start = head.find(' ');
  const std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
  // The target is the text between the first two spaces of the request line: "GET /a.htm HTTP/1.1"
  // gives "/a.htm". A line with fewer than two spaces gives an empty target, which gets the 404.
  const std::string target = end == std::string::npos ? std::string() : head.substr(start + 1, end - start - 1);
  Route route{404, "<html><body>404</body></html>\n"};
  {
    const std::lock_guard lock(mutex_);
    // Every request is recorded before routing, whether its route exists or not.
    requests_.push_back(target);
    if (auto found = routes_.find(target); found != routes_.end()) route = found->second;
  }
  std::string out = "HTTP/1.1 " + std::to_string(route.status) + (route.status == 302 ? " Found" : " Status") +
                    "\r\nConnection: close\r\n";
  if (route.status == 302) {
    out += "Location: " + route.text + "\r\nContent-Length: 0\r\n\r\n";
  } else {
    out += "Content-Type: text/html\r\nContent-Length: " + std::to_string(route.text.size()) + "\r\n\r\n" + route.text;
  }
  // close_notify is sent only after a successful write; either way the caller then closes the
  // socket.
  if (SSL_write(ssl.get(), out.data(), static_cast<int>(out.size())) > 0) SSL_shutdown(ssl.get());
  ERR_clear_error();
}

}  // namespace qv::test
