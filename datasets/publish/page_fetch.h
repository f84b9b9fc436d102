#pragma once

// One law page fetched over HTTP or HTTPS the way a well-kept client does it: the system's
// certificates, at most 5 redirects and never one from https to http, proxies from the usual
// environment variables, compressed answers, conditional headers, one time limit for silence and
// for the whole page, and the cap of every other reader counted after decompression. One request
// at a time is the caller's to keep. Built with libcurl
// where it is found (QV_HAS_PAGE_FETCH); elsewhere PageFetchAvailable() is false and FetchPage
// only says so.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "files.h"

namespace qv::datasets {

struct FetchRequest {
  std::string url;                                     // the address asked (already mapped to a mirror if any)
  std::string etag, lastModified;                      // conditional headers from the last fetch; empty = none
  long timeoutSeconds = 60;                            // give up after this long silent, or this long in all
  std::size_t maxBytes = platform::kMaxTextFileBytes;  // counted after decompression
  std::string userAgent;                               // "Quorvela/VERSION"; empty = DefaultUserAgent()
  std::string trustedCertificates;                     // a PEM file trusted for the system's bundle; empty = that
};

enum class FetchStatus {
  kOk,
  kNotModified,       // 304: the page is as the conditional headers said
  kNoConnection,      // no name, no connection, no TLS (and every fetch where PageFetchAvailable() is false)
  kTimeout,           // no progress for timeoutSeconds, or not the whole page within them
  kHttpStatus,        // any answer but 200, and 304 to a conditional request (httpStatus says which)
  kCutShort,          // the answer broke off, or its compressed body is broken
  kTooLarge,          // the body passed maxBytes; the rest was not read
  kTooManyRedirects,  // more than 5
  kBadAddress,        // not an http or https address (asked, or redirected to), or https redirected to http
  kCancelled,         // the cancel flag was set
};

struct FetchResult {
  FetchStatus status = FetchStatus::kNoConnection;
  long httpStatus = 0;
  std::string body;                // the page's bytes when kOk
  std::string etag, lastModified;  // from the answer, for next time (on 304, those sent when it had none)
  std::string message;             // the cause in Portuguese; empty when kOk or kNotModified
};

// Fetches request.url. A set `cancel` stops the transfer soon after (kCancelled). Safe to call
// from any thread.
FetchResult FetchPage(const FetchRequest& request, const std::atomic<bool>* cancel = nullptr);

// The same path (and query) under another root: MirrorAddress(
// "https://www.planalto.gov.br/ccivil_03/leis/l8078.htm", "http://127.0.0.1:8080") is
// "http://127.0.0.1:8080/ccivil_03/leis/l8078.htm". An empty root gives the address unchanged.
std::string MirrorAddress(std::string_view officialAddress, std::string_view mirrorRoot);

// "Quorvela/" and this build's version.
std::string DefaultUserAgent();

// False in a build without an HTTP library (the Windows build).
bool PageFetchAvailable();

}  // namespace qv::datasets
