// The font ids of a drag between the panes: 10,000 ids written and read
// back through FontsDragCodec (with its size and nesting checks), against
// the anchor of a bare GJSONUtils write and parse of the same object run
// just before it. Goals: under 5 ms and within 2x of the anchor. Figures:
// "p50_ms" and, for the codec, "ratio".

#include <benchmark/benchmark.h>

#include <numeric>
#include <string>
#include <vector>

#include "FmBenchTimed.h"
#include "FontsDragCodec.h"
#include "GJSONUtils.h"

namespace
{
constexpr size_t kFontIDs = 10000;
double gAnchorSeconds = 0;

std::vector<TUInt32> Ids()
{
    std::vector<TUInt32> ids(kFontIDs);
    std::iota(ids.begin(), ids.end(), 100000u);
    return ids;
}

void BM_FontIdsBareJSON_Anchor(benchmark::State& state)
{
    const std::vector<TUInt32> ids = Ids();
    FmBenchTimedAgainstAnchor(state, true, gAnchorSeconds,
                              [&]
                              {
                                  GJSONUtils::Parser writer;
                                  GJSONUtils::Node root = writer.root();
                                  GJSONUtils::Node array;
                                  GJSONUtils::AddArrayForKey(FontsDragCodec::kDraggedFontIdsKey, root, array);
                                  for (const TUInt32 id : ids)
                                  {
                                      GJSONUtils::Node added;
                                      GJSONUtils::AddValueToArray(id, array, added);
                                  }
                                  const std::string text = root.dump();
                                  GJSONUtils::Parser reader;
                                  GJSONUtils::Node parsed;
                                  GJSONUtils::Parse(reader, text, parsed);
                                  std::vector<unsigned int> back;
                                  GJSONUtils::GetValueForKey(parsed, FontsDragCodec::kDraggedFontIdsKey, back);
                                  benchmark::DoNotOptimize(back.data());
                                  return back.size();
                              });
}

void BM_FontIdsCodec(benchmark::State& state)
{
    const std::vector<TUInt32> ids = Ids();
    FmBenchTimedAgainstAnchor(state, false, gAnchorSeconds,
                              [&]
                              {
                                  std::string text;
                                  std::vector<TUInt32> back;
                                  if (FontsDragCodec::encode(ids, text) != 0 || FontsDragCodec::decode(text, back) != 0)
                                      state.SkipWithError("the ids did not survive the codec");
                                  benchmark::DoNotOptimize(back.data());
                                  return back.size();
                              });
}
}  // namespace

BENCHMARK(BM_FontIdsBareJSON_Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontIdsCodec)->Unit(benchmark::kMillisecond);
