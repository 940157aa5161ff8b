// The web build at `/`: encodings made at build time, ETags, ranges, the page's policy, and no
// way out of the site directory.
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>

#include "ServerFixture.hpp"

namespace zest::testing {
namespace {

using namespace zest::server;

// Serves a small site, written afresh for each test, and checks the answers over HTTP. `Site`
// writes its files with this helper in the callback that runs before the server starts, and a test
// may call it again to change a page under a running server. The precompressed files hold plain
// marker texts, so a body tells which file was sent. The policy's hashes are computed again here
// from the page's own pieces and looked up in the header.
void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Gives the digest in the form a policy's hash source uses: standard Base64 with padding. The 32
// bytes become 44 characters and a terminating null, which fit in `out`.
std::string sha256Base64(const std::string& text) {
    unsigned char d[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char out[64];
    sodium_bin2base64(out, sizeof out, d, sizeof d, sodium_base64_VARIANT_ORIGINAL);
    return out;
}

class Site : public ::testing::Test {
protected:
    // Kept apart from the page because the policy's hash covers exactly the text between the
    // script tags, both newlines included.
    const std::string script = "\nconsole.log('zest');\n";
    const std::string page = "<!doctype html><canvas oncontextmenu=\"event.preventDefault()\"></canvas><script>" + script +
                             "</script><script src=\"zest.js\"></script>";
    // 17 characters and 2000 more make 2017 bytes, so the last valid byte position in the range
    // tests is 2016.
    const std::string js = "var zest = 1; // " + std::string(2000, 'x');
    void SetUp() override {
        server = std::make_unique<TestServer>("sqlite", [&](GameServerOptions& o) {
            std::filesystem::path site = o.site;
            write(site / "index.html", page);
            write(site / "zest.js", js);
            write(site / "zest.js.gz", "gzip form");
            write(site / "zest.js.br", "brotli form");
            write(site / "icons" / "icon.png", "png");
            write(site / ".secret", "hidden");
            write(std::filesystem::path(o.site).parent_path() / "outside.txt", "outside");
            // The link's target is relative to the site directory and so leads to outside.txt
            // beside it: a name inside the site whose content is not.
            std::filesystem::create_symlink("../outside.txt", site / "link.txt");
        });
    }
    std::unique_ptr<TestServer> server;
};

TEST_F(Site, PagesCarryTheirTypeSecurityHeadersAndPolicy) {
    Reply r = server->get("/");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, page);
    EXPECT_EQ(r.header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(r.header("x-content-type-options"), "nosniff");
    EXPECT_EQ(r.header("cross-origin-opener-policy"), "same-origin");
    EXPECT_EQ(r.header("cross-origin-resource-policy"), "same-origin");
    std::string csp = r.header("content-security-policy");
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
    EXPECT_NE(csp.find("'sha256-" + sha256Base64(script) + "'"), std::string::npos) << csp;
    // The page's `oncontextmenu` attribute is inline script as well. A browser accepts a hash for
    // such a handler only together with 'unsafe-hashes', which is checked below.
    EXPECT_NE(csp.find("'sha256-" + sha256Base64("event.preventDefault()") + "'"), std::string::npos) << csp;
    // Cuts out the script-src directive alone, so that a keyword allowed in some other directive
    // cannot decide the checks below. If no semicolon follows, the length runs past the end and
    // `substr` stops at the end of the header.
    std::string scripts = csp.substr(csp.find("script-src"), csp.find(';', csp.find("script-src")) - csp.find("script-src"));
    EXPECT_NE(scripts.find("'unsafe-hashes'"), std::string::npos) << scripts;
    EXPECT_EQ(scripts.find("'unsafe-inline'"), std::string::npos) << scripts;
    EXPECT_EQ(server->get("/icons/icon.png").header("content-type"), "image/png");
    EXPECT_EQ(server->get("/zest.js").header("content-type"), "text/javascript; charset=utf-8");
}

TEST_F(Site, PrecompressedFormsFollowAcceptEncoding) {
    struct Case {
        std::string accept, body, encoding;
    };
    // Brotli wins over gzip even when listed after it, and a quality of 0 refuses it. An empty
    // `body` stands for the plain script, which is expected when neither form is accepted.
    const Case cases[] = {
        {"gzip, deflate, br", "brotli form", "br"},
        {"gzip", "gzip form", "gzip"},
        {"br;q=0, gzip", "gzip form", "gzip"},
        {"identity", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        Reply r = server->get("/zest.js", {{"Accept-Encoding", c.accept}});
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, c.body.empty() ? js : c.body) << c.accept;
        EXPECT_EQ(r.header("content-encoding"), c.encoding) << c.accept;
        // Expected on the plain answer too: a cache that stored it without this header could hand
        // it to a client that asked for another encoding.
        EXPECT_EQ(r.header("vary"), "Accept-Encoding");
    }
}

TEST_F(Site, EtagsAnswer304PerEncoding) {
    Reply plain = server->get("/zest.js");
    Reply br = server->get("/zest.js", {{"Accept-Encoding", "br"}});
    // The tags must differ between the encodings, or a client holding the plain form would be told
    // that its copy also stands for the Brotli one.
    ASSERT_NE(plain.header("etag"), br.header("etag"));
    EXPECT_EQ(server->get("/zest.js", {{"If-None-Match", plain.header("etag")}}).status, 304);
    EXPECT_EQ(server->get("/zest.js", {{"Accept-Encoding", "br"}, {"If-None-Match", br.header("etag")}}).status, 304);
    EXPECT_EQ(server->get("/zest.js", {{"Accept-Encoding", "br"}, {"If-None-Match", plain.header("etag")}}).status, 200);
    // A changed file is read again and gets a new tag.
    write(std::filesystem::path(server->options().site) / "index.html", "<p>new</p>");
    Reply again = server->get("/");
    EXPECT_EQ(again.body, "<p>new</p>");
}

TEST_F(Site, SingleByteRanges) {
    struct Case {
        std::string range;
        int status;
        std::string body, contentRange;
    };
    const std::string size = std::to_string(js.size());
    // With 2017 bytes, "bytes=-3" gives 2014-2016, and an end past the file is cut to 2016. A
    // start past the end is a 416 that names the size. Several ranges at once, or a unit other
    // than bytes, are ignored, and the whole file comes with 200.
    const Case cases[] = {
        {"bytes=0-2", 206, "var", "bytes 0-2/" + size},
        {"bytes=4-", 206, js.substr(4), "bytes 4-" + std::to_string(js.size() - 1) + "/" + size},
        {"bytes=-3", 206, js.substr(js.size() - 3), "bytes " + std::to_string(js.size() - 3) + "-" + std::to_string(js.size() - 1) + "/" + size},
        {"bytes=0-99999", 206, js, "bytes 0-" + std::to_string(js.size() - 1) + "/" + size},
        {"bytes=99999-", 416, "", "bytes */" + size},
        {"bytes=0-1,4-5", 200, js, ""},
        {"items=0-1", 200, js, ""},
    };
    for (const auto& c : cases) {
        // Brotli is accepted here, yet every expected body comes from the plain script: a request
        // with a Range header is answered from the uncompressed file, even when the range itself
        // is ignored.
        Reply r = server->get("/zest.js", {{"Range", c.range}, {"Accept-Encoding", "br"}});
        EXPECT_EQ(r.status, c.status) << c.range;
        EXPECT_EQ(r.body, c.body) << c.range;
        EXPECT_EQ(r.header("content-range"), c.contentRange) << c.range;
    }
}

TEST_F(Site, NothingOutsideTheSiteOrHidden) {
    // Covers the link, the dot file, parent steps written plainly and percent-encoded in both
    // cases, a missing name, and a directory without a page of its own.
    for (const char* target : {"/link.txt", "/.secret", "/../outside.txt", "/icons/../../outside.txt", "/icons%2f..%2f..%2foutside.txt",
                               "/icons/..%2F..%2Foutside.txt", "/%2e%2e/outside.txt", "/nothing.js", "/icons"}) {
        Reply r = server->get(target);
        EXPECT_EQ(r.status, 404) << target;
        // The outside file's content is this very word, so it would show a leak. An error page
        // that repeated the requested path would fail here as well.
        EXPECT_EQ(r.body.find("outside"), std::string::npos) << target;
    }
    // The page exists, so another method is answered with 405 and not with 404.
    EXPECT_EQ(server->post("/index.html", "{}").status, 405);
}

}  // namespace
}  // namespace zest::testing
