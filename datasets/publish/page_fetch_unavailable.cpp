// The page fetch of a build without libcurl: it only says so.

#include "page_fetch.h"

namespace qv::datasets {

bool PageFetchAvailable() { return false; }

FetchResult FetchPage(const FetchRequest&, const std::atomic<bool>*) {
  FetchResult result;
  result.status = FetchStatus::kNoConnection;
  result.message = "a busca de páginas não está disponível nesta versão (feita sem a libcurl)";
  return result;
}

}  // namespace qv::datasets
