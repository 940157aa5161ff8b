/*
 * Reads a file block by block into a string, and writes one through a handle that is checked
 * before each use, so writing without an open file does nothing.
 */
#include "platform/TextFile.hpp"

namespace zest {

bool readTextFile(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
    // A read error ends the loop just as the end of the file does; ferror tells them apart, and
    // out changes only after a full read.
    const bool whole = !std::ferror(f);
    std::fclose(f);
    if (whole) out = std::move(text);
    return whole;
}

TextFileWriter::~TextFileWriter() {
    if (file_) std::fclose(file_);
}

bool TextFileWriter::open(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void TextFileWriter::write(std::string_view text) {
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
}

void TextFileWriter::flush() {
    if (file_) std::fflush(file_);
}

}  // namespace zest
