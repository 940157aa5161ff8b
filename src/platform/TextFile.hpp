#pragma once
// Whole files read, and files written a piece at a time, through the C library's files: the game's few files (settings,
// scenarios, recordings, traces) need nothing of the C++ streams, whose locales would be carried in
// the web build's code for them.
#include <cstdio>
#include <string>
#include <string_view>

namespace zest {

/// The file at `path` in `out`, byte for byte; false when it cannot be opened or read whole.
bool readTextFile(const std::string& path, std::string& out);

/// A file written from its start, closed when it goes. False from `open` when it cannot be made.
class TextFileWriter {
public:
    TextFileWriter() = default;
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;
    ~TextFileWriter();

    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void write(std::string_view text);
    /// What was written so far reaches the file (for a reader while it is still written).
    void flush();

private:
    std::FILE* file_ = nullptr;
};

}  // namespace zest
