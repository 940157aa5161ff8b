/*
 * Answers GET and HEAD requests for files below one directory. serve() turns the request path into
 * a relative name, load() returns a File with the plain bytes, the encoded forms and the headers
 * worked out from them, and serve() then picks a form and fills in the Response. Loaded files stay
 * in cache_, guarded by mutex_, and go out as shared pointers to const, so a response keeps its
 * bytes while another thread replaces the entry. The order in serve() matters: the form is chosen
 * before the ETag is compared, and the range comes last.
 */
#include "server/StaticSite.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "server/Crypto.hpp"

namespace zest::server {

// One file as it was when loaded. load() fills it in completely before putting it in cache_ and
// nothing changes it afterwards, so threads read it without the lock; a file changed on disk gets
// a new File.
struct StaticSite::File {
    std::string canonical;
    struct stat info {};
    // identity is set in every File that load() returns; gzip and brotli stay null when no usable
    // sibling exists.
    std::shared_ptr<const std::string> identity, gzip, brotli;
    std::string etag;  ///< of the identity form; the encoded forms add a suffix
    std::string type;
    std::string csp;   ///< pages only
};

namespace {

// Compares the end of the path, dot included, so `a.mjs` does not match `.js` and the order of the
// table is free. Case counts: `A.PNG` gets the octet-stream default.
std::string contentType(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".wasm", "application/wasm"},
        {".json", "application/json"}, {".webmanifest", "application/manifest+json"},
        {".png", "image/png"}, {".svg", "image/svg+xml"}, {".css", "text/css; charset=utf-8"},
        {".ico", "image/x-icon"}, {".txt", "text/plain; charset=utf-8"}, {".data", "application/octet-stream"},
    };
    for (auto& [ext, type] : types) {
        size_t n = std::char_traits<char>::length(ext);
        if (path.size() >= n && path.compare(path.size() - n, n, ext) == 0) return type;
    }
    return "application/octet-stream";
}

// Null means the file could not be opened; an empty file gives an empty string instead, which
// load() accepts.
std::shared_ptr<const std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream s;
    s << in.rdbuf();
    return std::make_shared<const std::string>(s.str());
}

std::string sha256Base64(std::string_view text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // 32 digest bytes make 44 Base64 characters, and the length macro adds the ending NUL that the
    // conversion to std::string needs.
    char out[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(out, sizeof out, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return out;
}

/// The policy of a page: its own inline scripts and inline event handlers are allowed by their
/// digests, nothing else inline runs.
std::string pagePolicy(const std::string& page) {
    std::string hashes;
    bool handlers = false;
    for (size_t at = 0; (at = page.find("<script", at)) != std::string::npos;) {
        size_t tagEnd = page.find('>', at);
        if (tagEnd == std::string::npos) break;
        std::string tag = page.substr(at, tagEnd - at);
        size_t close = page.find("</script>", tagEnd);
        if (close == std::string::npos) break;
        // A script with a src is covered by 'self'. For an inline one the digest must cover
        // exactly the text between the tags, spaces and line breaks included, because the browser
        // hashes the same text.
        if (tag.find(" src=") == std::string::npos)
            hashes += " 'sha256-" + sha256Base64(std::string_view(page).substr(tagEnd + 1, close - tagEnd - 1)) + "'";
        // Going on from the closing tag skips the script's text, so a `<script` inside a string
        // there is not taken for another tag.
        at = close;
    }
    // on...="..." attributes inside tags.
    for (size_t at = 0; (at = page.find(" on", at)) != std::string::npos; ++at) {
        size_t eq = at + 3;
        while (eq < page.size() && std::islower(static_cast<unsigned char>(page[eq]))) ++eq;
        // For ` onclick="go()"` eq has moved from the `c` to the `=`, and the text hashed below is
        // `go()`. Words such as ` on the` have no letters directly after ` on` and are passed
        // over.
        if (eq == at + 3 || eq + 1 >= page.size() || page[eq] != '=' || page[eq + 1] != '"') continue;
        size_t end = page.find('"', eq + 2);
        if (end == std::string::npos) break;
        hashes += " 'sha256-" + sha256Base64(std::string_view(page).substr(eq + 2, end - eq - 2)) + "'";
        handlers = true;
    }
    // Browsers apply digests to event handler attributes only when 'unsafe-hashes' is present, so
    // it is added just for pages that have such handlers. 'wasm-unsafe-eval' lets the page compile
    // WebAssembly.
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" + std::string(handlers ? " 'unsafe-hashes'" : "") + hashes +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; "
           "manifest-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
}

/// Whether the client takes `coding` ("br", "gzip") by its Accept-Encoding (q=0 refuses).
bool accepts(std::string_view header, std::string_view coding) {
    size_t at = 0;
    while (at < header.size()) {
        size_t comma = header.find(',', at);
        std::string_view item = header.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        size_t semi = item.find(';');
        std::string_view name = item.substr(0, semi);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // The first item that names the coding or `*` decides, and later ones are not read. A
        // header without either, or an empty one, means the plain form.
        if (name == coding || name == "*") {
            std::string_view params = semi == std::string_view::npos ? "" : item.substr(semi);
            // `gzip;q=0` refuses, while `gzip;q=0.5` contains `q=0.` and is taken. The weights are
            // not used to rank codings.
            bool zero = params.find("q=0") != std::string_view::npos && params.find("q=0.") == std::string_view::npos;
            return !zero;
        }
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return false;
}

// Compares identity, size and modification time down to the nanosecond, so a file replaced by
// renaming another over it shows up through its inode.
bool same(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

void addSecurityHeaders(Response& res) {
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Cross-Origin-Opener-Policy", "same-origin");
    res.set("Cross-Origin-Resource-Policy", "same-origin");
    res.set("Referrer-Policy", "no-referrer");
}

StaticSite::StaticSite(std::filesystem::path root) {
    std::error_code ec;
    root_ = std::filesystem::canonical(root, ec);
    // canonical() fails for a missing directory; the absolute path is kept so that serve() can
    // still name it in its hint.
    if (ec) root_ = std::filesystem::absolute(root);
}

std::shared_ptr<const StaticSite::File> StaticSite::load(const std::string& relative) {
    std::string candidate = (root_ / relative).string();
    struct stat info {};
    // This stat runs on each call, cached or not, since its result is what tells whether the
    // cached entry still holds. It follows links; where they lead is checked below.
    if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(relative);
        if (it != cache_.end() && same(it->second->info, info)) return it->second;
    }
    // The real path, links resolved, must stay inside the site.
    std::error_code ec;
    auto canonical = std::filesystem::canonical(candidate, ec).string();
    // The trailing slash makes the prefix test stop at a directory boundary: with root
    // `/srv/site`, the path `/srv/site-old/a` does not pass.
    std::string rootText = root_.string() + "/";
    if (ec || canonical.compare(0, rootText.size(), rootText) != 0) return nullptr;
    auto file = std::make_shared<File>();
    file->canonical = canonical;
    file->info = info;
    file->identity = readWhole(canonical);
    if (!file->identity) return nullptr;
    file->type = contentType(canonical);
    // 24 hex digits keep 96 bits of the digest. The tag depends on content alone, so touching a
    // file does not change it.
    file->etag = Crypto::sha256Hex(*file->identity).substr(0, 24);
    // Compressed forms made at build time count only when they are not older than the file.
    auto sibling = [&](const char* ext) -> std::shared_ptr<const std::string> {
        std::string p = candidate + ext;
        struct stat s {};
        // Whole seconds are compared, so a compressed form written in the same second as its
        // source counts.
        if (::stat(p.c_str(), &s) != 0 || !S_ISREG(s.st_mode) || s.st_mtim.tv_sec < info.st_mtim.tv_sec) return nullptr;
        auto real = std::filesystem::canonical(p, ec).string();
        if (ec || real.compare(0, rootText.size(), rootText) != 0) return nullptr;
        return readWhole(real);
    };
    file->gzip = sibling(".gz");
    file->brotli = sibling(".br");
    if (file->type.rfind("text/html", 0) == 0) file->csp = pagePolicy(*file->identity);
    // The lock is not held while reading from disk. Two threads may load the same file at once;
    // the later one replaces the entry and both results stay usable.
    std::lock_guard lock(mutex_);
    cache_[relative] = file;
    return file;
}

void StaticSite::serve(const Request& req, Response& res) {
    // Set before any return, so the error answers carry these headers too.
    addSecurityHeaders(res);
    if (req.method != "GET" && req.method != "HEAD") {
        res.set("Allow", "GET, HEAD");
        res.status = 405;
        res.set("Content-Type", "text/plain; charset=utf-8");
        res.body = "method not allowed\n";
        return;
    }
    auto notFound = [&] {
        res.status = 404;
        res.set("Content-Type", "text/plain; charset=utf-8");
        res.body = "not found\n";
    };
    // Encoded slashes and backslashes never name a file; nor do dot files, `.` and `..`.
    std::string_view raw = req.path;
    // This must look at the raw path: once decoded, `a%2fb` could not be told from `a/b`.
    if (raw.empty() || raw[0] != '/' || raw.find("%2f") != std::string_view::npos || raw.find("%2F") != std::string_view::npos ||
        raw.find("%5c") != std::string_view::npos || raw.find("%5C") != std::string_view::npos)
        return notFound();
    auto decoded = percentDecode(raw);
    if (!decoded || decoded->find('\\') != std::string::npos) return notFound();
    std::string relative = decoded->substr(1);
    if (relative.empty() || relative.back() == '/') relative += "index.html";
    for (size_t at = 0; at <= relative.size();) {
        size_t slash = relative.find('/', at);
        std::string_view segment = std::string_view(relative).substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        // Checked after decoding, so an encoded dot is seen as a dot. An empty segment, as in
        // `a//b`, is refused as well.
        if (segment.empty() || segment[0] == '.') return notFound();
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    auto file = load(relative);
    if (!file) {
        if (!std::filesystem::exists(root_)) {
            res.status = 404;
            res.set("Content-Type", "text/plain; charset=utf-8");
            res.body = "The web build is missing (" + root_.string() + "): run make serve, or give --site DIR.\n";
            return;
        }
        return notFound();
    }

    std::string_view range = req.header("range");
    if (!range.empty()) {
        std::string_view ifRange = req.header("if-range");
        // If-Range with another tag means the client's part belongs to other content; dropping the
        // range sends the file whole.
        if (!ifRange.empty() && ifRange != "\"" + file->etag + "\"") range = {};
    }
    std::shared_ptr<const std::string> content = file->identity;
    std::string etag = file->etag;
    // Ranges count bytes of the plain form, so an encoded form is chosen only without one. Brotli
    // is preferred when both are accepted.
    if (range.empty()) {
        std::string_view acceptEncoding = req.header("accept-encoding");
        if (file->brotli && accepts(acceptEncoding, "br")) {
            content = file->brotli;
            etag += "-br";
            res.set("Content-Encoding", "br");
        } else if (file->gzip && accepts(acceptEncoding, "gzip")) {
            content = file->gzip;
            etag += "-gz";
            res.set("Content-Encoding", "gzip");
        }
    }
    etag = "\"" + etag + "\"";
    res.set("Content-Type", file->type);
    res.set("ETag", etag);
    res.set("Cache-Control", "no-cache");
    res.set("Accept-Ranges", "bytes");
    // Set even when the plain form goes out, because a cache must know that the answer depends on
    // Accept-Encoding.
    if (file->gzip || file->brotli) res.set("Vary", "Accept-Encoding");
    if (!file->csp.empty()) res.set("Content-Security-Policy", file->csp);

    std::string_view inm = req.header("if-none-match");
    // The quotes are part of etag here, so searching for `"ab12"` finds nothing in `"ab12-gz"`: a
    // 304 needs the tag of the very form chosen above.
    if (!inm.empty() && (inm == "*" || inm.find(etag) != std::string_view::npos)) {
        res.status = 304;
        return;
    }
    res.shared = content;
    res.offset = 0;
    res.length = content->size();
    // The whole-file answer is now complete, so a range that cannot be parsed just returns and
    // leaves it as it is.
    res.status = 200;
    if (range.empty()) return;

    // One range of bytes; several, or another unit, get the whole file.
    if (range.substr(0, 6) != "bytes=" || range.find(',') != std::string_view::npos) return;
    std::string_view bounds = range.substr(6);
    size_t dash = bounds.find('-');
    if (dash == std::string_view::npos) return;
    std::string_view first = bounds.substr(0, dash), last = bounds.substr(dash + 1);
    const uint64_t size = content->size();
    uint64_t from = 0, to = 0;
    // The whole text must be digits that fit 64 bits; empty text, a sign or an overflow fails.
    auto number = [](std::string_view s, uint64_t& out) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return !s.empty() && ec == std::errc() && p == s.data() + s.size();
    };
    bool satisfiable;
    if (first.empty()) {
        uint64_t suffix = 0;
        if (!number(last, suffix)) return;
        satisfiable = suffix > 0 && size > 0;
        // For a file of 2000 bytes `bytes=-500` gives 1500 to 1999, and `bytes=-5000` gives all of
        // it.
        from = suffix >= size ? 0 : size - suffix;
        to = size - 1;
    } else {
        if (!number(first, from)) return;
        if (last.empty()) to = size ? size - 1 : 0;
        else if (!number(last, to) || to < from) return;
        satisfiable = from < size;
        // An end past the file is cut back: `bytes=100-9999` of 2000 bytes becomes 100 to 1999,
        // with a length of 1900.
        if (to >= size) to = size - 1;
    }
    if (!satisfiable) {
        res.status = 416;
        // Takes back the body set for the whole file, so the 416 carries only the size in
        // Content-Range.
        res.shared.reset();
        res.length = 0;
        res.set("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    res.status = 206;
    res.offset = from;
    res.length = to - from + 1;
    res.set("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size));
}

}  // namespace zest::server
