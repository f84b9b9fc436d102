// The page fetch over libcurl.

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "page_fetch.h"

namespace qv::datasets {

namespace {

constexpr long kMaxRedirects = 5;
// A validator longer than this is not one the site meant.
constexpr std::size_t kMaxValidatorBytes = 1024;

// curl_global_init is not safe to race with itself; a function-local static runs it once.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// A header value that may go into a request as it is: no line break or other control byte
// could end the header and start another.
bool SafeHeaderValue(std::string_view value) {
  if (value.empty() || value.size() > kMaxValidatorBytes) return false;
  return std::none_of(value.begin(), value.end(), [](char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7f;
  });
}

struct Transfer {
  CURL* curl = nullptr;
  std::string body;
  std::size_t maxBytes = 0;
  bool started = false;
  bool tooLarge = false;
  const std::atomic<bool>* cancel = nullptr;
};

// The body arrives here already decompressed; past the cap the transfer ends at once.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (!transfer->started) {
    // A plain answer that announces more than the cap is refused before its first byte is kept;
    // one that fits gets its room at once.
    transfer->started = true;
    curl_off_t length = -1;
    curl_header* encoding = nullptr;
    if (curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0 &&
        curl_easy_header(transfer->curl, "Content-Encoding", 0, CURLH_HEADER, -1, &encoding) == CURLHE_MISSING) {
      if (static_cast<std::uint64_t>(length) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;
      }
      transfer->body.reserve(static_cast<std::size_t>(length));
    }
  }
  if (bytes > transfer->maxBytes - transfer->body.size()) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->body.append(data, bytes);
  return bytes;
}

// Called at least about once a second, also while nothing arrives.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<const Transfer*>(user);
  return transfer->cancel != nullptr && transfer->cancel->load() ? 1 : 0;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  void operator()(char* text) const { curl_free(text); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// The address as an http or https URL with a host, or null; `secure` says which.
CurlPtr<CURLU> ParseAddress(const std::string& address, bool* secure = nullptr) {
  CurlPtr<CURLU> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return nullptr;
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return nullptr;
  const CurlPtr<char> schemeText(scheme);
  const std::string_view s(scheme);
  if (s != "http" && s != "https") return nullptr;
  if (secure != nullptr) *secure = s == "https";
  char* host = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return nullptr;
  const CurlPtr<char> hostText(host);
  if (*host == '\0') return nullptr;
  return url;
}

std::string HostOf(const char* address) {
  if (address == nullptr) return {};
  CurlPtr<CURLU> url(curl_url());
  char* host = nullptr;
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address, 0) != CURLUE_OK ||
      curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    return {};
  }
  const CurlPtr<char> hostText(host);
  return host;
}

// The last answer's value of a header, when it is one that may be sent back.
std::string AnswerHeader(CURL* curl, const char* name) {
  curl_header* header = nullptr;
  if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || header == nullptr) return {};
  std::string_view value(header->value);
  return SafeHeaderValue(value) ? std::string(value) : std::string();
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024, kMiB = kKiB * 1024;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

FetchResult Failure(FetchStatus status, std::string message) {
  FetchResult result;
  result.status = status;
  result.message = std::move(message);
  return result;
}

// The validators of the request that may be sent as headers.
struct Validators {
  CurlPtr<curl_slist> headers;
  bool sendsEtag = false;
  bool sendsDate = false;
};

Validators ValidatorHeaders(const FetchRequest& request) {
  Validators validators;
  auto addHeader = [&validators](const std::string& line) {
    if (curl_slist* grown = curl_slist_append(validators.headers.get(), line.c_str())) {
      (void)validators.headers.release();
      validators.headers.reset(grown);
    }
  };
  // A validator that could break the request line is not sent; the page then comes whole.
  validators.sendsEtag = SafeHeaderValue(request.etag);
  validators.sendsDate = SafeHeaderValue(request.lastModified);
  if (validators.sendsEtag) addHeader("If-None-Match: " + request.etag);
  if (validators.sendsDate) addHeader("If-Modified-Since: " + request.lastModified);
  return validators;
}

// 1. The handle: http and https only, the time limits, the capped body. Redirects are followed
// here, one by one, so that each is seen before it is asked.
void SetUpHandle(CURL* c, const std::string& userAgent, curl_slist* headers, long seconds, Transfer& transfer) {
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, seconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
}

// 3. What a transfer that did not go through means, with the answer's HTTP status; nothing when
// it went through.
std::optional<FetchResult> TransferFailure(CURLcode code, CURL* c, const FetchRequest& request,
                                           const Transfer& transfer, long seconds) {
  if (code == CURLE_OK) return std::nullopt;
  FetchResult result;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpStatus);
  const char* lastAddress = nullptr;
  curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &lastAddress);
  std::string host = HostOf(lastAddress);
  if (host.empty()) host = HostOf(request.url.c_str());

  auto fail = [&result](FetchStatus status, std::string message) {
    result.status = status;
    result.message = std::move(message);
    return result;
  };
  const std::string said = "o servidor respondeu " + std::to_string(result.httpStatus);
  switch (code) {
    case CURLE_HTTP_RETURNED_ERROR:
      return fail(FetchStatus::kHttpStatus, said);
    case CURLE_WRITE_ERROR:
      if (transfer.tooLarge) return fail(FetchStatus::kTooLarge, "página maior que " + SizeText(request.maxBytes));
      return fail(FetchStatus::kCutShort, "resposta incompleta");
    case CURLE_ABORTED_BY_CALLBACK:
      return fail(FetchStatus::kCancelled, "cancelado");
    case CURLE_OPERATION_TIMEDOUT:
      return fail(FetchStatus::kTimeout,
                  transfer.started ? "tempo esgotado (a página não veio inteira em " + std::to_string(seconds) + " s)"
                                   : "tempo esgotado (" + std::to_string(seconds) + " s sem resposta)");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return fail(FetchStatus::kBadAddress, "endereço inválido (só http:// e https://)");
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return fail(FetchStatus::kCutShort, "resposta incompleta");
    case CURLE_WEIRD_SERVER_REPLY:
      return fail(FetchStatus::kCutShort, "resposta incompleta ou inválida do servidor");
    case CURLE_COULDNT_RESOLVE_HOST:
      return fail(FetchStatus::kNoConnection, "sem conexão com " + host + " (nome não encontrado)");
    case CURLE_COULDNT_RESOLVE_PROXY:
      return fail(FetchStatus::kNoConnection, "sem conexão com o proxy (nome não encontrado)");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return fail(FetchStatus::kNoConnection, "sem conexão segura com " + host + " (certificado não verificado)");
    case CURLE_SSL_CONNECT_ERROR:
      return fail(FetchStatus::kNoConnection, "sem conexão segura com " + host);
    case CURLE_COULDNT_CONNECT:
      return fail(FetchStatus::kNoConnection, "sem conexão com " + host);
    default:
      return fail(FetchStatus::kNoConnection,
                  "sem conexão com " + host + " (erro de rede " + std::to_string(static_cast<int>(code)) + ")");
  }
}

// 4. The answer of a transfer that went through: the page, "as you had it", or an HTTP status.
FetchResult JudgeAnswer(CURL* c, const FetchRequest& request, const Validators& validators, Transfer& transfer) {
  FetchResult result;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.httpStatus);
  result.etag = AnswerHeader(c, "ETag");
  result.lastModified = AnswerHeader(c, "Last-Modified");
  if (result.httpStatus == 200) {
    result.status = FetchStatus::kOk;
    result.body = std::move(transfer.body);
    return result;
  }
  // 304 means "as you had it" only to a request that said what it had.
  if (result.httpStatus == 304 && (validators.sendsEtag || validators.sendsDate)) {
    if (result.etag.empty() && validators.sendsEtag) result.etag = request.etag;
    if (result.lastModified.empty() && validators.sendsDate) result.lastModified = request.lastModified;
    result.status = FetchStatus::kNotModified;
    return result;
  }
  result.etag.clear();
  result.lastModified.clear();
  result.status = FetchStatus::kHttpStatus;
  result.message = "o servidor respondeu " + std::to_string(result.httpStatus);
  return result;
}

}  // namespace

bool PageFetchAvailable() { return true; }

FetchResult FetchPage(const FetchRequest& request, const std::atomic<bool>* cancel) {
  bool secure = false;
  CurlPtr<CURLU> url = ParseAddress(request.url, &secure);
  if (!url) return Failure(FetchStatus::kBadAddress, "endereço inválido (só http:// e https://)");
  if (cancel != nullptr && cancel->load()) return Failure(FetchStatus::kCancelled, "cancelado");
  if (!CurlReady()) return Failure(FetchStatus::kNoConnection, "a biblioteca de rede não pôde ser iniciada");
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) return Failure(FetchStatus::kNoConnection, "a biblioteca de rede não pôde ser iniciada");

  const long seconds = std::max(1L, request.timeoutSeconds);
  const std::string userAgent = request.userAgent.empty() ? DefaultUserAgent() : request.userAgent;
  const Validators validators = ValidatorHeaders(request);
  Transfer transfer;
  transfer.curl = curl.get();
  transfer.maxBytes = request.maxBytes;
  transfer.cancel = cancel;
  SetUpHandle(curl.get(), userAgent, validators.headers.get(), seconds, transfer);
  if (!request.trustedCertificates.empty()) {
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, request.trustedCertificates.c_str());
  }
  curl_easy_setopt(curl.get(), CURLOPT_CURLU, url.get());

  // 2. The transfers: the page, or each redirect on the way to it, all within the one time limit.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  for (long redirects = 0;; ++redirects) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<decltype(left)>(left, 1)));
    transfer.body.clear();
    transfer.started = transfer.tooLarge = false;
    const CURLcode code = curl_easy_perform(curl.get());
    if (std::optional<FetchResult> failure = TransferFailure(code, curl.get(), request, transfer, seconds)) {
      return std::move(*failure);
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    const char* location = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || location == nullptr) return JudgeAnswer(curl.get(), request, validators, transfer);
    if (redirects == kMaxRedirects) {
      return Failure(FetchStatus::kTooManyRedirects,
                     "redirecionamentos demais (mais de " + std::to_string(kMaxRedirects) + ")");
    }
    bool toSecure = false;
    CurlPtr<CURLU> next = ParseAddress(location, &toSecure);
    if (!next) {
      return Failure(FetchStatus::kBadAddress, "redirecionado para um endereço que não é http:// nem https://");
    }
    // Once asked over https, never again in the clear.
    if (secure && !toSecure) {
      return Failure(FetchStatus::kBadAddress, "redirecionado de https:// para http://, o que não se segue");
    }
    secure = toSecure;
    curl_easy_setopt(curl.get(), CURLOPT_CURLU, next.get());
    url = std::move(next);
  }
}

}  // namespace qv::datasets
