// The page fetch against the tests' own server on 127.0.0.1, which misbehaves on purpose.

#include "page_fetch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http_test_server.h"
#include "temp_dir.h"
#ifdef QV_TEST_SERVER_TLS
#include "https_test_server.h"
#endif

namespace qv::datasets {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// This is the page the fixture writes into the served directory. Most tests fetch it or set the
// server's answer for this path.
constexpr const char* kLawPath = "/ccivil_03/leis/l8078.htm";

// A piece of a law page of the site's own kind (Windows-1252), long enough to compress well.
std::string LawPage() {
  // Each call builds the same text, so tests compare a fetched body against a fresh call. Sixty
  // near-identical articles make the page repetitive, which is why the compression test can expect
  // under a quarter of its bytes on the wire.
  std::string page = "<html><head><title>L8078</title></head><body>\n";
  for (int article = 1; article <= 60; ++article) {
    page += "<p>Art. " + std::to_string(article) +
            "\xBA O fornecedor de produtos responde pela repara\xE7\xE3o dos danos causados aos "
            "consumidores.</p>\n";
  }
  return page + "</body></html>\n";
}

class PageFetchTest : public ::testing::Test {
 protected:
  // The leading slash is dropped so the file lands under dir_ at the relative path matching
  // kLawPath. This body runs after both members are built, and no request comes before the test
  // body.
  PageFetchTest() { dir_.Write(std::string(kLawPath).substr(1), LawPage()); }

  // Every fixture request goes to server_ with a 10 s limit. Tests that need another limit,
  // address, agent or validators change the copy this returns.
  FetchRequest Request(std::string_view path) const {
    FetchRequest request;
    request.url = server_.Url(path);
    request.timeoutSeconds = 10;
    return request;
  }
  FetchResult Fetch(std::string_view path) const { return FetchPage(Request(path)); }

  // This member must stay declared before server_. Members are built in declaration order, so
  // dir_.Path() exists when server_ starts, and server_ is destroyed first.
  test::TempDir dir_;
  test::HttpTestServer server_{dir_.Path()};
};

TEST_F(PageFetchTest, FetchesThePageWithItsValidatorsAndNamesTheProgram) {
  ASSERT_TRUE(server_.Running());
  EXPECT_TRUE(PageFetchAvailable());
  const FetchResult result = Fetch(kLawPath);
  EXPECT_EQ(result.status, FetchStatus::kOk) << result.message;
  EXPECT_EQ(result.httpStatus, 200);
  EXPECT_EQ(result.body, LawPage());
  // The entity tag is checked only for its opening quote; its value is the server's to choose.
  EXPECT_THAT(result.etag, StartsWith("\""));
  EXPECT_EQ(result.lastModified, test::HttpTestServer::kLastModified);
  EXPECT_EQ(result.message, "");

  // One fetch makes exactly one request. A first fetch sends no conditional headers because the
  // request names no validators.
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, kLawPath);
  EXPECT_EQ(requests[0].Header("User-Agent"), DefaultUserAgent());
  EXPECT_THAT(DefaultUserAgent(), StartsWith("Quorvela/"));
  EXPECT_FALSE(requests[0].HasHeader("If-None-Match"));
  EXPECT_FALSE(requests[0].HasHeader("If-Modified-Since"));
  // Offering gzip lets the server compress, which the compression tests below rely on.
  EXPECT_THAT(requests[0].Header("Accept-Encoding"), HasSubstr("gzip"));
}

TEST_F(PageFetchTest, SendsTheUserAgentGiven) {
  FetchRequest request = Request(kLawPath);
  // An explicit userAgent replaces DefaultUserAgent() on the wire.
  request.userAgent = "Quorvela/9.8.7";
  EXPECT_EQ(FetchPage(request).status, FetchStatus::kOk);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].Header("User-Agent"), "Quorvela/9.8.7");
}

struct ConditionalCase {
  const char* name;
  // Each flag chooses what the second request sends for one validator: the current value from the
  // first fetch, or a fixed stale one. No case sets both flags for the same validator.
  bool currentEtag, staleEtag, currentDate, staleDate;
  FetchStatus expected;
};

class ConditionalTest : public PageFetchTest, public ::testing::WithParamInterface<ConditionalCase> {};

TEST_P(ConditionalTest, AsksWithTheValidatorsOfLastTime) {
  const ConditionalCase& c = GetParam();
  // The first fetch supplies the current validators and is recorded as requests[0].
  const FetchResult first = Fetch(kLawPath);
  ASSERT_EQ(first.status, FetchStatus::kOk) << first.message;
  FetchRequest request = Request(kLawPath);
  if (c.currentEtag) request.etag = first.etag;
  if (c.staleEtag) request.etag = "\"0123456789abcdef\"";
  if (c.currentDate) request.lastModified = first.lastModified;
  if (c.staleDate) request.lastModified = "Mon, 01 Jan 2024 00:00:00 GMT";

  const FetchResult result = FetchPage(request);
  EXPECT_EQ(result.status, c.expected) << result.message;
  // A 304 carries no body, so the result's body is empty.
  if (c.expected == FetchStatus::kNotModified) {
    EXPECT_EQ(result.httpStatus, 304);
    EXPECT_EQ(result.body, "");
  } else {
    EXPECT_EQ(result.body, LawPage());
  }
  // Either way the validators for next time.
  EXPECT_EQ(result.etag, first.etag);
  EXPECT_EQ(result.lastModified, first.lastModified);

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The second request carries exactly what was set. Where a case leaves a validator empty, its
  // header is compared with that empty string.
  EXPECT_EQ(requests[1].Header("If-None-Match"), request.etag);
  EXPECT_EQ(requests[1].Header("If-Modified-Since"), request.lastModified);
}

// Worked case EtagStaleDateMatches: If-None-Match names a tag the server lacks, while
// If-Modified-Since names the page's own date. The answer is still 200 with the whole page.
INSTANTIATE_TEST_SUITE_P(
    Validators, ConditionalTest,
    ::testing::Values(ConditionalCase{"EtagMatches", true, false, false, false, FetchStatus::kNotModified},
                      ConditionalCase{"DateMatches", false, false, true, false, FetchStatus::kNotModified},
                      ConditionalCase{"BothMatch", true, false, true, false, FetchStatus::kNotModified},
                      ConditionalCase{"EtagStale", false, true, false, false, FetchStatus::kOk},
                      ConditionalCase{"DateStale", false, false, false, true, FetchStatus::kOk},
                      // An entity tag, when sent, decides over the date.
                      ConditionalCase{"EtagStaleDateMatches", false, true, true, false, FetchStatus::kOk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageFetchTest, AChangedPageComesWholeWithNewValidators) {
  const FetchResult first = Fetch(kLawPath);
  ASSERT_EQ(first.status, FetchStatus::kOk);
  // This replaces the bytes served at the path, so the server's entity tag changes and the old one
  // no longer matches.
  server_.ServeBytes(kLawPath, LawPage() + "<p>Art. 61. Novo.</p>\n");
  FetchRequest request = Request(kLawPath);
  request.etag = first.etag;
  const FetchResult second = FetchPage(request);
  EXPECT_EQ(second.status, FetchStatus::kOk) << second.message;
  EXPECT_EQ(second.body, LawPage() + "<p>Art. 61. Novo.</p>\n");
  EXPECT_NE(second.etag, first.etag);
}

// A validator that would end its header line and start another is not sent.
TEST_F(PageFetchTest, AValidatorWithALineBreakIsNotSent) {
  FetchRequest request = Request(kLawPath);
  // There is a CR LF inside the tag and a bare LF inside the date. Each validator is dropped
  // whole, so neither conditional header appears, and the fetch still succeeds.
  request.etag = "\"a\"\r\nX-Injetado: 1";
  request.lastModified = "Tue, 15 Sep 2026 12:00:00 GMT\nX-Injetado: 2";
  const FetchResult result = FetchPage(request);
  EXPECT_EQ(result.status, FetchStatus::kOk) << result.message;
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].HasHeader("X-Injetado"));
  EXPECT_FALSE(requests[0].HasHeader("If-None-Match"));
  EXPECT_FALSE(requests[0].HasHeader("If-Modified-Since"));
}

struct StatusCase {
  const char* name;
  const char* path;
  int status;  // set on the path; 0 = none (no such file)
  long expected;
};

class StatusTest : public PageFetchTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, AnyOtherAnswerIsAnHttpStatus) {
  const StatusCase& c = GetParam();
  // With status 0 nothing is configured, and the missing file draws the server's own 404.
  if (c.status != 0) server_.AnswerStatus(c.path, c.status);
  const FetchResult result = Fetch(c.path);
  EXPECT_EQ(result.status, FetchStatus::kHttpStatus);
  EXPECT_EQ(result.httpStatus, c.expected);
  // The message carries the number. Body and entity tag stay empty for every such answer.
  EXPECT_EQ(result.message, "o servidor respondeu " + std::to_string(c.expected));
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(result.etag, "");
}

// In UnaskedNotModified, a 304 to a request that sent no validator is reported as a plain
// kHttpStatus, not kNotModified.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusTest,
                         ::testing::Values(StatusCase{"NoSuchPage", "/ccivil_03/leis/l9999.htm", 0, 404},
                                           StatusCase{"NotFound", kLawPath, 404, 404},
                                           StatusCase{"Forbidden", kLawPath, 403, 403},
                                           StatusCase{"ServerError", kLawPath, 500, 500},
                                           StatusCase{"Unavailable", kLawPath, 503, 503},
                                           // Not modified, to a request that named nothing it had.
                                           StatusCase{"UnaskedNotModified", kLawPath, 304, 304}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageFetchTest, FollowsUpToFiveRedirects) {
  // The chain runs /r1 to /r2 to /r3 to /r4 to /r5, then to the page's full address. That makes
  // five redirects and six requests, the last for kLawPath.
  for (int i = 1; i <= 4; ++i) server_.RedirectTo("/r" + std::to_string(i), "/r" + std::to_string(i + 1));
  server_.RedirectTo("/r5", server_.Url(kLawPath));
  const FetchResult result = Fetch("/r1");
  EXPECT_EQ(result.status, FetchStatus::kOk) << result.message;
  EXPECT_EQ(result.body, LawPage());
  EXPECT_EQ(server_.Requests().size(), 6u);
  EXPECT_EQ(server_.Requests().back().target, kLawPath);
}

TEST_F(PageFetchTest, ASixthRedirectIsOneTooMany) {
  // Six redirects run /r1 to /r6 and then to the page. The fetch follows five, so the sixth
  // Location is never asked for, and the requests stay at six.
  for (int i = 1; i <= 5; ++i) server_.RedirectTo("/r" + std::to_string(i), "/r" + std::to_string(i + 1));
  server_.RedirectTo("/r6", kLawPath);
  const FetchResult result = Fetch("/r1");
  EXPECT_EQ(result.status, FetchStatus::kTooManyRedirects);
  EXPECT_THAT(result.message, StartsWith("redirecionamentos demais"));
  EXPECT_EQ(server_.Requests().size(), 6u);
}

TEST_F(PageFetchTest, ARedirectLoopEnds) {
  // A path that redirects to itself hits the same limit: six requests for /loop.htm, then
  // kTooManyRedirects.
  server_.RedirectTo("/loop.htm", "/loop.htm");
  const FetchResult result = Fetch("/loop.htm");
  EXPECT_EQ(result.status, FetchStatus::kTooManyRedirects);
  EXPECT_EQ(result.body, "");
  EXPECT_EQ(server_.Requests().size(), 6u);
}

// A redirect never leads out of http and https, to a local file least of all.
TEST_F(PageFetchTest, ARedirectToAnotherKindOfAddressIsRefused) {
  // The status matches a bad starting address, but the message names the redirect, which tells the
  // two apart.
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/l8078.htm", "gopher://127.0.0.1/"}) {
    server_.RedirectTo("/away.htm", target);
    const FetchResult result = Fetch("/away.htm");
    EXPECT_EQ(result.status, FetchStatus::kBadAddress) << target;
    EXPECT_EQ(result.body, "") << target;
    EXPECT_THAT(result.message, HasSubstr("redirecionado")) << target;
  }
}

#ifdef QV_TEST_SERVER_TLS
// A TLS server is added next to the plain one. Its certificate file is passed as
// trustedCertificates, so the fetch can verify it.
class SecureFetchTest : public PageFetchTest {
 protected:
  FetchResult FetchSecure(std::string_view path) const {
    FetchRequest request = Request(path);
    request.url = secure_.Url(path);
    request.trustedCertificates = secure_.CertificateFile();
    return FetchPage(request);
  }
  test::HttpsTestServer secure_;
};

TEST_F(SecureFetchTest, FollowsRedirectsWithinHttps) {
  ASSERT_TRUE(secure_.Running());
  secure_.RedirectTo("/a.htm", secure_.Url(kLawPath));
  secure_.Serve(kLawPath, LawPage());
  const FetchResult result = FetchSecure("/a.htm");
  EXPECT_EQ(result.status, FetchStatus::kOk) << result.message;
  EXPECT_EQ(result.body, LawPage());
  // secure_.Requests() lists targets as plain strings, unlike the records server_ keeps.
  EXPECT_EQ(secure_.Requests(), (std::vector<std::string>{"/a.htm", kLawPath}));
}

// Once a fetch is over https, no redirect takes it into the clear, however far along the way.
TEST_F(SecureFetchTest, NeverFromHttpsDownToHttp) {
  ASSERT_TRUE(secure_.Running());
  struct Case {
    const char* name;
    std::string start;  // on the https server, or the plain one when it begins with "http:"
  };
  // Three routes end at the plain page: https straight to http; https, then https, then http; and
  // http to https and back to http. The last shows that an earlier plain leg does not permit the
  // drop.
  secure_.RedirectTo("/down.htm", server_.Url(kLawPath));
  secure_.RedirectTo("/hop.htm", secure_.Url("/down.htm"));
  server_.RedirectTo("/up.htm", secure_.Url("/down.htm"));
  for (const Case& c : {Case{"https to http", "/down.htm"}, Case{"https, https, http", "/hop.htm"},
                        Case{"http, https, http", server_.Url("/up.htm")}}) {
    FetchRequest request = Request(kLawPath);
    // Plain addresses begin with "http:". Bare paths are put on the https server.
    request.url = c.start.starts_with("http:") ? c.start : secure_.Url(c.start);
    request.trustedCertificates = secure_.CertificateFile();
    const FetchResult result = FetchPage(request);
    EXPECT_EQ(result.status, FetchStatus::kBadAddress) << c.name << ": " << result.message;
    EXPECT_EQ(result.message, "redirecionado de https:// para http://, o que não se segue") << c.name;
    EXPECT_EQ(result.body, "") << c.name;
    // The page in the clear was never asked for.
    for (const test::RecordedRequest& asked : server_.Requests()) EXPECT_NE(asked.target, kLawPath) << c.name;
  }
  // From http, a redirect to http is as good as any.
  server_.RedirectTo("/plain.htm", server_.Url(kLawPath));
  EXPECT_EQ(Fetch("/plain.htm").status, FetchStatus::kOk);
}
#endif

TEST_F(PageFetchTest, OnlyHttpAndHttpsAddressesAreAsked) {
  // The running server's real port is used, so the refusals below cannot come from a dead port.
  const std::string port = std::to_string(server_.Port());
  // The list covers empty, no scheme, host and port without a scheme, ftp, file, a scheme with no
  // host, a raw space, and a CR LF in the path. The last two are refused, not escaped.
  const std::vector<std::string> addresses = {"",
                                              "www.planalto.gov.br/ccivil_03/leis/l8078.htm",
                                              "127.0.0.1:" + port + kLawPath,
                                              "ftp://127.0.0.1:" + port + kLawPath,
                                              "file://" + dir_.Path() + "ccivil_03/leis/l8078.htm",
                                              "http://",
                                              server_.Url("/com espaço.htm"),
                                              server_.Url("/linha\r\nX-Injetado: 1")};
  for (const std::string& address : addresses) {
    FetchRequest request;
    request.url = address;
    const FetchResult result = FetchPage(request);
    EXPECT_EQ(result.status, FetchStatus::kBadAddress) << address;
    EXPECT_THAT(result.message, StartsWith("endereço inválido")) << address;
    EXPECT_EQ(result.body, "") << address;
  }
  // Every refusal comes before any connection, so the server recorded nothing.
  EXPECT_EQ(server_.Requests().size(), 0u);
}

TEST_F(PageFetchTest, AnAnswerCutShortIsRefused) {
  // The server stops after 100 body bytes. The partial body is discarded, not returned.
  server_.CutShort(kLawPath, 100);
  const FetchResult result = Fetch(kLawPath);
  EXPECT_EQ(result.status, FetchStatus::kCutShort);
  EXPECT_EQ(result.message, "resposta incompleta");
  EXPECT_EQ(result.body, "");
  // Waiting lets the server finish with the connection before its counters are read.
  ASSERT_TRUE(server_.WaitUntilIdle());
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].bodyBytesSent, 100u);
}

TEST_F(PageFetchTest, AnAnswerEmptiedBeforeItsFirstByteIsCutShort) {
  // The connection ends before the first body byte. This is reported as cut short, unlike
  // EmptyPage below, where the server completes an empty answer and gets kOk.
  server_.CutShort(kLawPath, 0);
  const FetchResult result = Fetch(kLawPath);
  EXPECT_EQ(result.status, FetchStatus::kCutShort);
  EXPECT_EQ(result.body, "");
}

// The real cap, and the rest of a page far over it is never read: refused before its first
// byte is kept when it announces its length, at the cap when it does not.
class FarOverTheCapTest : public PageFetchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FarOverTheCapTest, APageFarOverTheCapIsLeftUnread) {
  const bool announced = GetParam();
  // The stream is 1 << 30 bytes (1 GiB), far past the default cap, which the message gives as 64
  // MiB.
  constexpr std::uint64_t kEndless = std::uint64_t{1} << 30;
  server_.Stream("/enorme.htm", kEndless, announced);
  const FetchResult result = Fetch("/enorme.htm");
  EXPECT_EQ(result.status, FetchStatus::kTooLarge);
  EXPECT_EQ(result.message, "página maior que 64 MiB");
  EXPECT_EQ(result.body, "");
  ASSERT_TRUE(server_.WaitUntilIdle());
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The server's side ended without sending the whole answer, so the fetch closed the connection
  // rather than reading on.
  EXPECT_TRUE(requests[0].ended);
  EXPECT_FALSE(requests[0].answeredWhole);
  if (announced) {
    // With the length announced, the refusal needs no body, so well under half the cap was sent.
    EXPECT_LT(requests[0].bodyBytesSent, platform::kMaxTextFileBytes / 2);
  } else {
    // With no length announced, the cap is reached by reading. At least the cap was sent, but less
    // than a quarter of the stream (256 MiB).
    EXPECT_GE(requests[0].bodyBytesSent, platform::kMaxTextFileBytes);
    EXPECT_LT(requests[0].bodyBytesSent, kEndless / 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, FarOverTheCapTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Announced" : "Unannounced"); });

struct CapCase {
  const char* name;
  std::size_t bytes, cap;
  bool compressed;  // else the page announces its length
  FetchStatus expected;
  const char* message;
};

class CapTest : public PageFetchTest, public ::testing::WithParamInterface<CapCase> {};

// With maxBytes of 1 << 20 (1048576), a page of exactly that size passes and one byte more fails.
// Whole MiB caps print as "1 MiB"; others print in bytes, as with 1000.
TEST_P(CapTest, TheCapHoldsToTheByte) {
  const CapCase& c = GetParam();
  if (c.compressed && !test::HttpTestServer::CanCompress()) GTEST_SKIP() << "built without zlib";
  // The page is all 'a', so it compresses well. In the compressed cases the cap is met while
  // decompressing, not from an announced length.
  server_.ServeBytes("/pagina.htm", std::string(c.bytes, 'a'));
  if (c.compressed) server_.Compress("/pagina.htm");
  FetchRequest request = Request("/pagina.htm");
  request.maxBytes = c.cap;
  const FetchResult result = FetchPage(request);
  EXPECT_EQ(result.status, c.expected);
  EXPECT_EQ(result.message, c.message);
  // A refusal never returns part of the page.
  EXPECT_EQ(result.body.size(), c.expected == FetchStatus::kOk ? c.bytes : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Caps, CapTest,
    ::testing::Values(
        CapCase{"AtTheCap", 1 << 20, 1 << 20, false, FetchStatus::kOk, ""},
        CapCase{"OneOver", (1 << 20) + 1, 1 << 20, false, FetchStatus::kTooLarge, "página maior que 1 MiB"},
        CapCase{"AtTheCapCompressed", 1 << 20, 1 << 20, true, FetchStatus::kOk, ""},
        CapCase{"OneOverCompressed", (1 << 20) + 1, 1 << 20, true, FetchStatus::kTooLarge, "página maior que 1 MiB"},
        CapCase{"OddCap", 1001, 1000, false, FetchStatus::kTooLarge, "página maior que 1000 bytes"},
        CapCase{"OddCapCompressed", 1001, 1000, true, FetchStatus::kTooLarge, "página maior que 1000 bytes"},
        CapCase{"EmptyPage", 0, 1000, false, FetchStatus::kOk, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageFetchTest, ACompressedAnswerArrivesDecompressed) {
  if (!test::HttpTestServer::CanCompress()) GTEST_SKIP() << "built without zlib";
  server_.Compress(kLawPath);
  const FetchResult result = Fetch(kLawPath);
  EXPECT_EQ(result.status, FetchStatus::kOk) << result.message;
  EXPECT_EQ(result.body, LawPage());
  ASSERT_TRUE(server_.WaitUntilIdle());
  // Under a quarter of the page crossed the wire, so it was sent compressed and inflated by the
  // fetch.
  EXPECT_LT(server_.Requests()[0].bodyBytesSent, LawPage().size() / 4);
}

// The cap counts the page, not the compressed bytes that carry it.
TEST_F(PageFetchTest, TheCapCountsBytesAfterDecompression) {
  if (!test::HttpTestServer::CanCompress()) GTEST_SKIP() << "built without zlib";
  // Eight MiB of one letter is tiny once compressed. With a 1 MiB cap, the refusal comes while
  // fewer than 1 << 20 / 16 = 65536 compressed bytes have been sent.
  server_.ServeBytes("/bomba.htm", std::string(std::size_t{8} << 20, 'a'));
  server_.Compress("/bomba.htm");
  FetchRequest request = Request("/bomba.htm");
  request.maxBytes = std::size_t{1} << 20;
  const FetchResult result = FetchPage(request);
  EXPECT_EQ(result.status, FetchStatus::kTooLarge);
  EXPECT_EQ(result.message, "página maior que 1 MiB");
  ASSERT_TRUE(server_.WaitUntilIdle());
  EXPECT_LT(server_.Requests()[0].bodyBytesSent, request.maxBytes / 16);
}

TEST_F(PageFetchTest, NoServerIsNoConnection) {
  FetchRequest request = Request(kLawPath);
  {
    // A port that just stopped listening.
    test::HttpTestServer gone;
    // The address is taken while this server runs. Leaving the block shuts it down, so its port
    // then refuses connections.
    request.url = gone.Url(kLawPath);
  }
  const FetchResult result = FetchPage(request);
  EXPECT_EQ(result.status, FetchStatus::kNoConnection);
  EXPECT_EQ(result.message, "sem conexão com 127.0.0.1");
  // httpStatus stays 0 when no answer came at all.
  EXPECT_EQ(result.httpStatus, 0);
}

TEST_F(PageFetchTest, AServerThatNeverAnswersTimesOut) {
  // The server takes the request and never answers. The message reports the 2 s limit as time
  // without an answer.
  server_.NeverAnswer(kLawPath);
  FetchRequest request = Request(kLawPath);
  request.timeoutSeconds = 2;
  const FetchResult result = FetchPage(request);
  EXPECT_EQ(result.status, FetchStatus::kTimeout);
  EXPECT_EQ(result.message, "tempo esgotado (2 s sem resposta)");
  // The client left, and the server saw it.
  ASSERT_TRUE(server_.WaitUntilIdle());
  // The server recorded the request with status 0: it never answered.
  EXPECT_EQ(server_.Requests()[0].status, 0);
}

// A server that is never silent for long but never done: the limit holds for the whole page.
TEST_F(PageFetchTest, APageThatTricklesInTimesOut) {
  constexpr std::uint64_t kBytes = 40;
  // At one byte every 500 ms, 40 bytes would take about 20 s. Each gap is shorter than the 2 s
  // limit, so only the whole-page limit ends it, and fewer than 40 bytes get out.
  server_.Trickle(kLawPath, kBytes, std::chrono::milliseconds(500));
  FetchRequest request = Request(kLawPath);
  request.timeoutSeconds = 2;
  const FetchResult result = FetchPage(request);
  EXPECT_EQ(result.status, FetchStatus::kTimeout);
  EXPECT_EQ(result.message, "tempo esgotado (a página não veio inteira em 2 s)");
  EXPECT_EQ(result.body, "");
  ASSERT_TRUE(server_.WaitUntilIdle());
  EXPECT_FALSE(server_.Requests()[0].answeredWhole);
  EXPECT_LT(server_.Requests()[0].bodyBytesSent, kBytes);
}

TEST_F(PageFetchTest, CancelStopsAFetchThatWaits) {
  server_.NeverAnswer(kLawPath);
  // The flag is shared with the fetch and set from another thread after 200 ms. With a 60 s limit,
  // only the cancel can end the fetch within the test.
  std::atomic<bool> cancel = false;
  std::thread canceller([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
  });
  FetchRequest request = Request(kLawPath);
  request.timeoutSeconds = 60;
  const FetchResult result = FetchPage(request, &cancel);
  // Joining before the checks keeps the thread from outliving cancel.
  canceller.join();
  EXPECT_EQ(result.status, FetchStatus::kCancelled);
  EXPECT_EQ(result.message, "cancelado");
  // One recorded request shows the cancel stopped a fetch already waiting on the server.
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(PageFetchTest, CancelledBeforeItStartsAsksNothing) {
  // The flag is set before the call, so the fetch stops before connecting and the server records
  // nothing.
  const std::atomic<bool> cancel = true;
  const FetchResult result = FetchPage(Request(kLawPath), &cancel);
  EXPECT_EQ(result.status, FetchStatus::kCancelled);
  EXPECT_EQ(server_.Requests().size(), 0u);
}

// One request at a time is the caller's to keep, but separate callers on separate threads
// must not trip over the library's start.
TEST_F(PageFetchTest, FetchesFromSeveralThreadsAtOnce) {
  // The vector is sized before any thread starts, so each thread's reference to its own slot stays
  // valid, and no two threads write the same element.
  std::vector<FetchResult> results(4);
  std::vector<std::thread> threads;
  for (FetchResult& result : results) {
    threads.emplace_back([this, &result] { result = Fetch(kLawPath); });
  }
  // All threads are joined before any result is read.
  for (std::thread& thread : threads) thread.join();
  for (const FetchResult& result : results) {
    EXPECT_EQ(result.status, FetchStatus::kOk) << result.message;
    EXPECT_EQ(result.body, LawPage());
  }
}

}  // namespace
}  // namespace qv::datasets
