// Replays a fuzz target's seed corpus, then a bounded number of deterministic mutations of
// it, so that every ordinary build runs each fuzz target briefly (CTest). The real,
// coverage-guided fuzzing runs in the clang build (`make fuzz`).
//
// Like a libFuzzer run, it flags an input that takes longer than --timeout seconds (written to
// slow-input.bin in the working directory) and a peak memory above --rss-limit-mb, so that a
// parse with a cost growing out of proportion or an unbounded queue fails here too.
//
// usage: fuzz_x [--runs N] [--seed S] [--timeout S] [--rss-limit-mb M] [corpus-dir-or-file ...]
#include <csignal>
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

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run, for the alarm handler (which may only make async-signal-safe calls).
const uint8_t* volatile g_input = nullptr;
volatile size_t g_inputSize = 0;

void onSlowInput(int)
{
    static const char message[] = "fuzz smoke: an input ran past --timeout; written to slow-input.bin\n";
    [[maybe_unused]] ssize_t n = write(2, message, sizeof message - 1);
    const int fd = open("slow-input.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        n = write(fd, g_input, g_inputSize);
        close(fd);
    }
    _exit(1);
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Runs one input under the alarm; false when the peak memory has passed the limit.
bool runOne(const Bytes& input, unsigned timeoutSeconds, long rssLimitMb)
{
    // As libFuzzer does, an empty input still comes with a valid pointer (an empty vector's
    // data() may be null, and a target may hand it to memcpy with size 0).
    static const uint8_t emptyInput = 0;
    const uint8_t* data = input.empty() ? &emptyInput : input.data();
    g_input = data;
    g_inputSize = input.size();
    alarm(timeoutSeconds);
    LLVMFuzzerTestOneInput(data, input.size());
    alarm(0);
    if (rssLimitMb > 0 && peakRssMb() > rssLimitMb) {
        std::fprintf(stderr, "fuzz smoke: peak memory %ld MB above --rss-limit-mb %ld (input of %zu bytes)\n",
                     peakRssMb(), rssLimitMb, input.size());
        return false;
    }
    return true;
}

void loadInput(const std::filesystem::path& path, std::vector<Bytes>& out)
{
    std::ifstream in(path, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void loadCorpus(const std::filesystem::path& path, std::vector<Bytes>& out)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(path, ec))
            if (entry.is_regular_file())
                loadInput(entry.path(), out);
    } else if (std::filesystem::is_regular_file(path, ec)) {
        loadInput(path, out);
    }
}

Bytes mutate(Bytes b, std::mt19937_64& rng)
{
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
    const int steps = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < steps; ++i) {
        switch (rng() % 7) {
        case 0: if (!b.empty()) b[pick(b.size())] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: if (!b.empty()) b[pick(b.size())] = static_cast<uint8_t>(rng()); break;
        case 2: if (!b.empty()) b.resize(pick(b.size())); break;
        case 3: b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), static_cast<uint8_t>(rng())); break;
        case 4: { // an "interesting" 32-bit value at a random offset (sizes, counts)
            static const uint32_t values[] = {0, 1, 0x7f, 0x80, 0xff, 0xffff, 0x7fffffff, 0x80000000u, 0xffffffffu};
            uint32_t v = values[rng() % std::size(values)];
            if (b.size() >= 4) std::memcpy(&b[pick(b.size() - 3)], &v, 4);
            break;
        }
        case 5: { size_t n = pick(64); for (size_t k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(rng())); break; }
        case 6: if (b.size() > 1) { size_t a = pick(b.size()), c = pick(b.size()); std::swap(b[a], b[c]); } break;
        }
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    long runs = 10000;
    unsigned long long seed = 12345;
    unsigned timeoutSeconds = 0; // 0: no limit
    long rssLimitMb = 0;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) timeoutSeconds = static_cast<unsigned>(std::atol(argv[++i]));
        else if (!std::strcmp(argv[i], "--rss-limit-mb") && i + 1 < argc) rssLimitMb = std::atol(argv[++i]);
        else loadCorpus(argv[i], corpus);
    }
    std::signal(SIGALRM, onSlowInput);
    for (const Bytes& input : corpus)
        if (!runOne(input, timeoutSeconds, rssLimitMb))
            return 1;
    if (corpus.empty())
        corpus.emplace_back();

    std::mt19937_64 rng(seed);
    for (long r = 0; r < runs; ++r) {
        Bytes input = mutate(corpus[static_cast<size_t>(rng() % corpus.size())], rng);
        if (!runOne(input, timeoutSeconds, rssLimitMb))
            return 1;
    }
    std::printf("%zu seed inputs, %ld mutated inputs: no fault\n", corpus.size(), runs);
    return 0;
}
