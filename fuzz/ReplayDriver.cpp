// Stand-in for libFuzzer's main when the targets are built without clang:
// replays every file named on the command line, then feeds pseudo-random
// inputs (-runs=N, default 10000) built from a fixed seed, so a run is
// repeatable. Real fuzzing uses fuzz/run-fuzzers.sh.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void ReplayFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

// Random inputs lean towards the bytes that frame and mark things (STX, ETX,
// receipts, high-bit bytes) so that short runs still reach deep paths.
std::vector<uint8_t> RandomInput(std::mt19937& rng) {
    static const uint8_t kInteresting[] = {0x00, 0x02, 0x03, 0x06, 0x7F, 0x80, 0x81, 0xE1, 0xE8, 0xFF};
    std::vector<uint8_t> bytes(rng() % 1024);
    for (auto& b : bytes)
        b = (rng() % 4 == 0) ? kInteresting[rng() % sizeof kInteresting] : static_cast<uint8_t>(rng());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 10000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0)
            runs = std::stol(argv[i] + 6);
        else if (argv[i][0] != '-')
            ReplayFile(argv[i]);
    }
    std::mt19937 rng(12345);
    for (long i = 0; i < runs; ++i) {
        auto input = RandomInput(rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("replayed %ld random inputs\n", runs);
    return 0;
}
