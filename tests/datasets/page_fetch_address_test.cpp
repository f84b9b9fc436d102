// What the page fetch does without a network: the mirror's addresses, and whether this build
// fetches at all.

#include <gtest/gtest.h>

#include <string>

#include "page_fetch.h"

namespace qv::datasets {
namespace {

// One case of the mirror mapping. The name becomes the test's suffix through the lambda at the end
// of the instantiation, and expected is the exact address MirrorAddress must give back.
struct MirrorCase {
  const char* name;
  const char* official;
  const char* root;
  const char* expected;
};

class MirrorTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorTest, AsksTheSamePathUnderTheMirror) {
  const MirrorCase& c = GetParam();
  // The path and query of the official address go under root, and its scheme, user, host and port
  // are dropped. An empty root gives back the official address unchanged.
  EXPECT_EQ(MirrorAddress(c.official, c.root), c.expected);
}

constexpr const char* kOfficial = "https://www.planalto.gov.br/ccivil_03/leis/l8078.htm";

INSTANTIATE_TEST_SUITE_P(
    Addresses, MirrorTest,
    ::testing::Values(
        MirrorCase{"Plain", kOfficial, "http://127.0.0.1:8080", "http://127.0.0.1:8080/ccivil_03/leis/l8078.htm"},
        MirrorCase{"NoMirror", kOfficial, "", kOfficial},
        MirrorCase{"RootEndsInSlash", kOfficial, "http://127.0.0.1:8080/",
                   "http://127.0.0.1:8080/ccivil_03/leis/l8078.htm"},
        MirrorCase{"RootEndsInSlashes", kOfficial, "http://espelho//", "http://espelho/ccivil_03/leis/l8078.htm"},
        MirrorCase{"RootWithAPath", kOfficial, "https://espelho.local/planalto",
                   "https://espelho.local/planalto/ccivil_03/leis/l8078.htm"},
        MirrorCase{"QueryKept", "https://www.planalto.gov.br/ccivil_03/leis/l8078.htm?v=2", "http://espelho",
                   "http://espelho/ccivil_03/leis/l8078.htm?v=2"},
        MirrorCase{"QueryWithoutPath", "https://www.planalto.gov.br?v=2", "http://espelho", "http://espelho/?v=2"},
        MirrorCase{"NoPath", "https://www.planalto.gov.br", "http://espelho", "http://espelho/"},
        MirrorCase{"PortAndUser", "http://quem@www.planalto.gov.br:8443/ccivil_03/l.htm", "http://espelho",
                   "http://espelho/ccivil_03/l.htm"},
        MirrorCase{"HttpOfficial", "http://www.planalto.gov.br/ccivil_03/Leis/L8112cons.htm", "http://espelho",
                   "http://espelho/ccivil_03/Leis/L8112cons.htm"},
        // Not an address with a scheme: left for the fetch to refuse.
        MirrorCase{"NoScheme", "www.planalto.gov.br/ccivil_03/leis/l8078.htm", "http://espelho",
                   "www.planalto.gov.br/ccivil_03/leis/l8078.htm"},
        MirrorCase{"EmptyAddress", "", "http://espelho", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The build flag decides the outcome. With QV_HAS_PAGE_FETCH defined, the fetch reports itself
// available. Without it, FetchPage answers every request with kNoConnection and a fixed message.
TEST(PageFetchAvailability, FetchesOnlyWhereTheBuildCan) {
#ifdef QV_HAS_PAGE_FETCH
  EXPECT_TRUE(PageFetchAvailable());
#else
  EXPECT_FALSE(PageFetchAvailable());
  FetchRequest request;
  // The address is well formed, so the result shows the missing fetch rather than a refused
  // address.
  request.url = "http://127.0.0.1:1/ccivil_03/leis/l8078.htm";
  const FetchResult result = FetchPage(request);
  EXPECT_EQ(result.status, FetchStatus::kNoConnection);
  EXPECT_EQ(result.message, "a busca de páginas não está disponível nesta versão (feita sem a libcurl)");
#endif
}

TEST(PageFetchAvailability, TheUserAgentNamesTheProgramAndItsVersion) {
  const std::string agent = DefaultUserAgent();
  // An rfind at position 0 tests only the prefix. ASSERT stops the test here, so the later checks
  // never run on a wrong agent.
  ASSERT_EQ(agent.rfind("Quorvela/", 0), 0u) << agent;
  // Something must follow the slash: the version.
  EXPECT_GT(agent.size(), std::string("Quorvela/").size());
  // No space, CR or LF, so the agent stays one token and cannot end its header line.
  EXPECT_EQ(agent.find_first_of(" \r\n"), std::string::npos);
}

}  // namespace
}  // namespace qv::datasets
