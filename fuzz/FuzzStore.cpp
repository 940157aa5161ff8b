// Fuzz target: the file store opens any file: a bad one is kept aside and the store starts empty.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/FileStore.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        // Memory-backed when there is one: the target writes a file per input.
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto d = base / ("zest-fuzz-store-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    std::filesystem::path file = dir / "store.json";
    for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    zest::FileStore store(file.string(), nullptr);
    if (!store.keptAside().empty()) {
        if (!store.keys().empty()) std::abort();                     // a bad file gives an empty store
        if (!std::filesystem::exists(store.keptAside())) std::abort();  // and is kept, not lost
    }
    return 0;
}
