#pragma once

// A small HTTPS server for the tests of what a fetch over https may and may not do: it listens
// on 127.0.0.1 only, on a port the system picks, with a certificate for 127.0.0.1 made for the
// run (written to CertificateFile(), the one a test's fetch trusts), and serves one connection
// at a time in a thread of its own. Every path answers what the test set (200 with a body, or a
// redirect), else 404; it records the path of every request.
//
//   qv::test::HttpsTestServer secure;
//   secure.RedirectTo("/pagina.htm", plain.Url("/pagina.htm"));
//   request.url = secure.Url("/pagina.htm");
//   request.trustedCertificates = secure.CertificateFile();
//
// Every wait inside is bounded and sees the stop: the object goes away soon. Built where the
// page fetch and OpenSSL are (QV_TEST_SERVER_TLS).

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv::test {

class HttpsTestServer {
 public:
  HttpsTestServer();
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // False when the certificate or the socket could not be made (nothing then answers).
  bool Running() const { return listener_ >= 0; }
  // "https://127.0.0.1:PORT" + path.
  std::string Url(std::string_view path) const;
  // The certificate in PEM, for the client to trust.
  const std::string& CertificateFile() const { return certificateFile_; }

  void Serve(const std::string& path, std::string body);           // 200 with these bytes
  void RedirectTo(const std::string& path, std::string location);  // 302 to there

  // The path of every request so far, in order.
  std::vector<std::string> Requests() const;

 private:
  struct Route {
    int status = 0;
    std::string text;  // the body, or the location
  };
  void AcceptLoop();
  void ServeConnection(int socket);

  std::string certificateFile_;
  void* context_ = nullptr;  // the SSL_CTX
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_ = false;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::thread acceptor_;
};

}  // namespace qv::test
