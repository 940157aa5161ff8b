// A driver for the fuzz targets when they are built without libFuzzer: it runs every file given
// (or every file of the directories given) through the target, then a number of mutations of them,
// so the normal test build checks the targets and their corpora.
//   zest-fuzz-<name> [--mutations N] FILE|DIR...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    long mutations = 2000;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
            mutations = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) inputs.push_back(e.path().string());
        } else {
            inputs.push_back(p.string());
        }
    }
    std::vector<std::string> seeds;
    for (auto& f : inputs) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            return 2;
        }
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) seeds.emplace_back("{}");
    for (auto& s : seeds) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());

    // Simple mutations: flip, insert, delete and splice bytes of the seeds.
    std::mt19937 rng(20241223);
    const char tokens[] = "{}[]\":,0123456789-.eEtruefalsn \\/\x00\xff";
    for (long m = 0; m < mutations; ++m) {
        std::string s = seeds[rng() % seeds.size()];
        int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
            switch (rng() % 4) {
                case 0: if (!s.empty() && at < s.size()) s[at] = tokens[rng() % (sizeof tokens - 1)]; break;
                case 1: s.insert(s.begin() + long(at), tokens[rng() % (sizeof tokens - 1)]); break;
                case 2: if (at < s.size()) s.erase(at, 1 + rng() % 4); break;
                case 3: {
                    const std::string& o = seeds[rng() % seeds.size()];
                    if (!o.empty()) s.insert(at, o.substr(rng() % o.size(), 1 + rng() % 16));
                    break;
                }
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    std::printf("%zu inputs and %ld mutations ran\n", seeds.size(), mutations);
    return 0;
}
