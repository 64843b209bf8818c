// SHA-256 of a 1 GiB file through the project, and as the anchor
// `openssl dgst -sha256` as a child process on the same file in the same run.
// Both report their peak resident memory above what the process held before.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GChecksum.h"
#include "GFile.h"
#include "GFileSystemSpec.h"

namespace {

// Digests one generated temporary file in two ways, first through GChecksumUtils and then through
// a child openssl process. The two benchmarks share state: the project run leaves its digest as
// hex in a function-local static, and the anchor compares the tool's output with it. Registration
// order therefore matters, because an anchor that runs alone finds that string empty and skips the
// comparison.
const size_t kFileBytes = 1024u * 1024 * 1024;

const std::string& BigFile()
{
    // Built on first use and kept for the process, so both benchmarks read the same file. The
    // generator state runs on across the 1,024 blocks of 1 MiB, so no block repeats an earlier
    // one.
    static const std::string path = [] {
        FmTestSandboxInstall();
        const std::string p = FmTestMakeTempFolder("digest") + "/big.bin";
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char> block(1024 * 1024);
        unsigned int x = 12345;
        for (size_t written = 0; fd >= 0 && written < kFileBytes; written += block.size()) {
            for (char& c : block)
                c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                break;
        }
        if (fd >= 0)
            ::close(fd);
        return p;
    }();
    return path;
}

std::string Hex(const std::vector<TByte>& bytes)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    for (TByte b : bytes) {
        // High half first, in lower case, to match the tool's text: 0xAF becomes "af".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string& ProjectDigest()
{
    static std::string digest;
    return digest;
}

void BM_SHA256Of1GiBFile(benchmark::State& state)
{
    const GFileSystemSpec file(BigFile());
    // Taken after BigFile() has run, so writing the file is not counted as memory growth of the
    // digest.
    const long rssBefore = FmBenchStatusKiB("VmRSS:");
    FmBenchResetPeakRss();
    std::vector<TByte> hash;
    for (auto _ : state) {
        if (GChecksumUtils::GetSHA256(file, hash) != 0) {
            state.SkipWithError("digest failed");
            break;
        }
    }
    ProjectDigest() = Hex(hash);
    state.counters["peak_rss_above_start_MiB"] = double(FmBenchStatusKiB("VmHWM:") - rssBefore) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_SHA256Of1GiBFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SHA256Of1GiBFile_AnchorOpenssl(benchmark::State& state)
{
    if (!FmBenchHasTool("openssl")) {
        state.SkipWithError("openssl is not installed");
        return;
    }
    SFmChildRun run;
    for (auto _ : state) {
        if (!FmBenchRunChild({"openssl", "dgst", "-sha256", "-r", BigFile()}, run, true) || run.exitCode != 0) {
            state.SkipWithError("openssl failed");
            break;
        }
    }
    // "-r" prints the digest first: both must agree.
    if (!ProjectDigest().empty() && run.output.compare(0, ProjectDigest().size(), ProjectDigest()) != 0)
        state.SkipWithError("digests differ");
    state.counters["peak_rss_MiB"] = double(run.maxRssKiB) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
// Wall time, because the hashing happens in a child whose CPU time is not this process's own.
BENCHMARK(BM_SHA256Of1GiBFile_AnchorOpenssl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
