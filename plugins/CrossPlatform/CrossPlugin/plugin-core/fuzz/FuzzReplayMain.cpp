// Without libFuzzer (a GCC build) a fuzz target replays its corpus: every
// file of the folders and files named, once each. Of libFuzzer's options
// (those starting with "-") it follows three, so that one test command runs
// under either: -max_total_time=S then feeds mutations of the corpus for S
// seconds (flipped, inserted, erased and repeated bytes, and splices: a
// repeated run is the shape that makes a reader slow); -timeout=S fails the
// run on an input that takes longer than S seconds; -rss_limit_mb=M fails
// it once the process has used more than M MB. Exit 0 when all ran.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// A mutation never grows an input past this: the readers' caps, not the
// machine's memory, are what a run is to find.
constexpr std::size_t kMaxMutatedBytes = 1 << 20;

struct SLimits
{
    double totalSeconds = 0;
    double inputSeconds = 0;  // 0: none
    long rssMegabytes = 0;    // 0: none
};

long PeakRssMegabytes()
{
    rusage usage = {};
    (void)getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Runs one input; false (after saying why) when it broke a limit.
bool Run(const Bytes& input, const SLimits& limits, const std::string& what)
{
    const Clock::time_point start = Clock::now();
    LLVMFuzzerTestOneInput(input.data(), input.size());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (limits.inputSeconds > 0 && seconds > limits.inputSeconds)
    {
        std::fprintf(stderr, "%s (%zu bytes) took %.2f s\n", what.c_str(), input.size(), seconds);
        return false;
    }
    if (limits.rssMegabytes > 0 && PeakRssMegabytes() > limits.rssMegabytes)
    {
        std::fprintf(stderr, "%s (%zu bytes) took the process to %ld MB\n", what.c_str(), input.size(),
                     PeakRssMegabytes());
        return false;
    }
    return true;
}

Bytes ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes Mutate(const std::vector<Bytes>& corpus, std::mt19937_64& random)
{
    auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    Bytes input = corpus[below(corpus.size())];
    for (int step = 0, steps = 1 + static_cast<int>(below(4)); step < steps; ++step)
    {
        const std::size_t at = below(input.size() + 1);
        const std::size_t length = 1 + below(std::min<std::size_t>(input.size() - at, 64) + 1);
        switch (below(5))
        {
            case 0:
                if (at < input.size())
                    input[at] ^= static_cast<std::uint8_t>(1u << below(8));
                break;
            case 1:
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
                break;
            case 2:
                input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                            input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + length)));
                break;
            case 3:
            {
                // One run of the input repeated many times over.
                const Bytes run(input.begin() + static_cast<std::ptrdiff_t>(at),
                                input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + length)));
                for (std::size_t times = 1 + below(4096); times > 0 && input.size() + run.size() <= kMaxMutatedBytes;
                     --times)
                    input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
                break;
            }
            default:
            {
                const Bytes& other = corpus[below(corpus.size())];
                const std::size_t from = below(other.size());
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                             other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
        }
        if (input.size() > kMaxMutatedBytes)
            input.resize(kMaxMutatedBytes);
    }
    return input;
}
}  // namespace

int main(int argc, char** argv)
{
    SLimits limits;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto option = [&](const char* name, auto& value)
        {
            const std::string prefix = std::string(name) + "=";
            if (arg.compare(0, prefix.size(), prefix) != 0)
                return false;
            value = static_cast<std::remove_reference_t<decltype(value)>>(std::atof(arg.c_str() + prefix.size()));
            return true;
        };
        if (option("-max_total_time", limits.totalSeconds) || option("-timeout", limits.inputSeconds) ||
            option("-rss_limit_mb", limits.rssMegabytes) || arg.empty() || arg[0] == '-')
            continue;
        if (std::filesystem::is_directory(arg))
        {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    corpus.push_back(ReadFile(entry.path()));
        }
        else
            corpus.push_back(ReadFile(arg));
    }
    for (const Bytes& input : corpus)
        if (!Run(input, limits, "a corpus input"))
            return 1;
    std::printf("replayed %zu inputs\n", corpus.size());
    if (corpus.empty())
        return 1;
    // The same mutations each run, so that a failure repeats.
    std::mt19937_64 random(20261231);
    std::size_t mutated = 0;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.totalSeconds));
    while (Clock::now() < end)
    {
        const Bytes input = Mutate(corpus, random);
        if (!Run(input, limits, "mutation " + std::to_string(mutated)))
        {
            const std::string kept = "fuzz-slow-input-" + std::to_string(mutated);
            std::ofstream(kept, std::ios::binary).write(reinterpret_cast<const char*>(input.data()),
                                                        static_cast<std::streamsize>(input.size()));
            std::fprintf(stderr, "kept as %s\n", kept.c_str());
            return 1;
        }
        ++mutated;
    }
    if (mutated > 0)
        std::printf("ran %zu mutations\n", mutated);
    return 0;
}
