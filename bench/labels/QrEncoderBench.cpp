// Encoding time of CQrSymbolEncoder against libqrencode for the same text and level, automatic
// mask choice in both. Goal: at most 0.2 of libqrencode's time for every size.
#include "labels/QrSymbolEncoder.h"

#include <qrencode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Time per call in microseconds of two calls measured in alternating rounds of about 10 ms, the
// fastest round of each: other work on the machine slows rounds down, it never speeds them up.
struct Timing {
    double first = 0;
    double second = 0;
};

// Doubles the batch size from 1 until one batch takes more than 10 ms, so each later round lasts
// about that long. A call of 3 us runs 2048 calls in 6.1 ms, then 4096 in 12.3 ms, and 4096 is
// returned. After a batch of 2^24 calls still ends within 10 ms, the loop doubles once more, runs
// 2^25 and returns 2^25. The callable's result is ignored.
int CalibrateIterations(const std::function<bool()>& call)
{
    int iterations = 1;
    for (;;) {
        const auto start = Clock::now();
        for (int i = 0; i < iterations; ++i)
            call();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed > 0.01 || iterations > (1 << 24))
            return iterations;
        iterations *= 2;
    }
}

// Average microseconds per call over one batch: the batch's elapsed time divided by its count, so
// the clock's own cost is spread over many calls.
double RoundMicroseconds(const std::function<bool()>& call, int iterations)
{
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i)
        call();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / iterations;
}

Timing MeasurePair(const std::function<bool()>& first, const std::function<bool()>& second)
{
    // Each callable gets its own count, so a round of either lasts about 10 ms however different
    // their speeds.
    const int firstIterations = CalibrateIterations(first);
    const int secondIterations = CalibrateIterations(second);
    // 1e30 is above any real timing, so the first round always replaces both.
    Timing best{1e30, 1e30};
    // The 25 rounds alternate between the two, so a slow spell on the machine falls on both rather
    // than on one; only the minimum of each is kept.
    for (int round = 0; round < 25; ++round) {
        best.first = std::min(best.first, RoundMicroseconds(first, firstIterations));
        best.second = std::min(best.second, RoundMicroseconds(second, secondIterations));
    }
    return best;
}

// Builds `length` characters from `alphabet` with a linear congruential generator seeded at 7, so
// every run benchmarks the same text. The state wraps modulo 2^32, and the low 8 bits are dropped
// before picking a letter because the low bits of such a generator repeat with short periods.
std::string Filler(const char* alphabet, size_t length)
{
    std::string text;
    const std::string letters = alphabet;
    uint32_t state = 7;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        text += letters[(state >> 8) % letters.size()];
    }
    return text;
}

struct Case {
    std::string name;
    std::string text;
    int level;  // 0 L, 1 M, 2 Q, 3 H
};

// Indexed by Case::level, as kLevelNames is: level 2 gives QR_ECLEVEL_Q and the letter Q.
constexpr QRecLevel kQrencodeLevel[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
const char* const kLevelNames = "LMQH";

}  // namespace

int main()
{
    const std::string linkParameter = Filler("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-", 60);
    const std::vector<Case> cases = {
        {"short capitals", "HELLO WORLD", 2},
        {"device QR link", "http://app.quorvel.net/client/goappurl.php?g_f=136065&q.php?s=" + linkParameter, 2},
        {"label link",
         "http://app.quorvel.net/o/simple.jsp?pkgname=com.quorvel.app.quorvel&g_f=136065&q.php?s=" + linkParameter, 2},
        {"40 digits", Filler("0123456789", 40), 1},
        {"300 bytes", Filler("abcdefghijklmnopqrstuvwxyz/.:?=&", 300), 2},
        {"800 bytes", Filler("abcdefghijklmnopqrstuvwxyz/.:?=&", 800), 1},
        {"1500 bytes", Filler("abcdefghijklmnopqrstuvwxyz/.:?=&", 1500), 0},
        {"2900 bytes", Filler("abcdefghijklmnopqrstuvwxyz/.:?=&", 2900), 0},
    };

    // One encoder serves every case and every timed call.
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    std::printf("%-16s %5s %5s %4s %12s %12s %7s %s\n", "text", "chars", "level", "ver", "ours (us)",
                "qrencode(us)", "ratio", "goal <= 0.20");
    bool allMet = true;
    for (const Case& c : cases) {
        const char* text = c.text.c_str();
        const int length = static_cast<int>(c.text.size());
        // One untimed encode comes first: a case this encoder cannot encode is reported and
        // skipped, and the version printed below comes from this call.
        if (!encoder->Encode(c.level, 0, 1, -1, text, length)) {
            std::printf("%-16s encoding failed\n", c.name.c_str());
            allMet = false;
            continue;
        }
        const int version = encoder->Version();
        // Version 0 lets libqrencode pick the smallest version; this untimed call only supplies
        // the reference version for the ver column, printed as ours/theirs, with 0 when it failed.
        QRcode* reference = QRcode_encodeString(text, 0, kQrencodeLevel[c.level], QR_MODE_8, 1);
        const int referenceVersion = reference != nullptr ? reference->version : 0;
        QRcode_free(reference);

        // The lambdas capture text, length, c and the encoder by reference; they are only called
        // inside MeasurePair, while all of these still live.
        const Timing timing = MeasurePair([&] { return encoder->Encode(c.level, 0, 1, -1, text, length); },
                                          [&] {
                                              QRcode* code = QRcode_encodeString(text, 0, kQrencodeLevel[c.level],
                                                                                 QR_MODE_8, 1);
                                              const bool ok = code != nullptr;
                                              QRcode_free(code);
                                              return ok;
                                          });
        const double ours = timing.first;
        const double theirs = timing.second;
        // Below 1 means ours is faster. The goal needs at most 0.2: 4 us against 25 us gives 0.16,
        // met.
        const double ratio = ours / theirs;
        const bool met = ratio <= 0.2;
        // One missed or failed case makes the closing line report the goal missed.
        allMet = allMet && met;
        std::printf("%-16s %5d %5c %2d/%-2d %11.2f %12.2f %7.3f %s\n", c.name.c_str(), length,
                    kLevelNames[c.level], version, referenceVersion, ours, theirs, ratio, met ? "met" : "missed");
    }
    std::printf("%s\n", allMet ? "all sizes within 0.2 of libqrencode's time" : "goal missed for some size");
    return 0;
}
