// A log call that the level filter drops: the cost every disabled Debug line
// pays on hot paths (goal: under 200 ns).

#include <benchmark/benchmark.h>

#include "GLogger.h"

namespace
{

class GNullAppender : public GLogAppender
{
public:
    void Log(const std::string&) override {}
};

void BM_LogFilteredOutByLevel(benchmark::State& state)
{
    GLogger& logger = GLogger::GetSharedInstance();
    logger.ResetAllLoggingLevels();
    logger.SetAppender("bench", new GNullAppender());
    const std::string identifier = "Miscellaneous";
    int value = 0;
    for (auto _ : state)
    {
        logger.LogDebug(identifier, "value %d of %s", ++value, "bench");
    }
    logger.SetAppender("bench", nullptr);
}
BENCHMARK(BM_LogFilteredOutByLevel);

void BM_LogFilteredOutByLevelLiteralIdentifier(benchmark::State& state)
{
    GLogger& logger = GLogger::GetSharedInstance();
    logger.ResetAllLoggingLevels();
    int value = 0;
    for (auto _ : state)
    {
        logger.LogDebug("Miscellaneous", "value %d", ++value);
    }
}
BENCHMARK(BM_LogFilteredOutByLevelLiteralIdentifier);

} // namespace
