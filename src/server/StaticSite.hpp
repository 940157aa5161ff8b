#pragma once
// The web build's files at `/`: regular files inside one directory only, kept in memory once read
// (and read again when they change on disk), with the gzip and brotli forms made at build time,
// ETags, single byte ranges, and the security headers a page of the game needs.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/Http.hpp"

namespace zest::server {

class StaticSite {
public:
    /// `root` may be missing: every request then answers 404 with a hint to build the site.
    explicit StaticSite(std::filesystem::path root);
    void serve(const Request& req, Response& res);

private:
    struct File;
    std::shared_ptr<const File> load(const std::string& relative);

    std::filesystem::path root_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const File>> cache_;
};

/// Security headers of every answer, the page's Content-Security-Policy aside.
void addSecurityHeaders(Response& res);

}  // namespace zest::server
