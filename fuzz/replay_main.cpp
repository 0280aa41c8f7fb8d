// Runs a fuzz target's entry point over saved inputs, without libFuzzer: every file below the
// folders given (or the files themselves), in name order. The normal build links each target
// with this, so the targets keep compiling and every seed and saved crash input is replayed as a
// test. Exits non-zero when the first folder or file given (the seeds) holds no input: a replay
// never passes having run nothing, nor on saved crash inputs alone. A target that defines
// FuzzTargetTearDown has it called before main returns, while the exit handlers are still to run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void FuzzTargetTearDown();

namespace fs = std::filesystem;

namespace {

int replay(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    std::size_t seeds = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        std::error_code ec;
        if (fs::is_regular_file(given, ec)) {
            inputs.push_back(given);
        } else if (fs::is_directory(given, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(given, ec))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
        if (i == 1) seeds = inputs.size();
    }
    std::sort(inputs.begin(), inputs.end());
    if (seeds == 0) {
        std::fprintf(stderr, "no seed inputs found: a replay must run at least one\n");
        return 1;
    }
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s (%zu bytes)\n", p.string().c_str(), bytes.size());
        std::fflush(stdout); // a crash names the input that caused it
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    const int status = replay(argc, argv);
    if (FuzzTargetTearDown) FuzzTargetTearDown();
    return status;
}
