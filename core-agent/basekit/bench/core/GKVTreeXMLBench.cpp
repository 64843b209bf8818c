// Writing and parsing the XML form of a tree of 100k unsigned ids, the size
// of a large font-list message. Goal: write plus parse under 300 ms.

#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "GKVTree.h"
#include "GValue.h"

namespace
{
const unsigned int kIdCount = 100000;

// One key holding all ids as a TUInt32 list, as messages carry font ids.
GKVTree MakeIdListTree()
{
    std::vector<unsigned int> ids(kIdCount);
    for (unsigned int i = 0; i < kIdCount; ++i)
        ids[i] = 1000000u + i * 7u;
    GKVTree tree;
    tree.SetValueForKey(GValue(ids), "fontIDs");
    return tree;
}

// One key per id, each holding its id.
GKVTree MakeKeyedTree()
{
    GKVTree tree;
    for (unsigned int i = 0; i < kIdCount; ++i)
        tree.SetValueForKey(GValue(1000000u + i * 7u), "id" + std::to_string(i));
    return tree;
}

std::string Write(const GKVTree& tree)
{
    std::ostringstream stream;
    tree.WriteToXMLStream(stream, "", false, 0);
    return stream.str();
}

void WriteAndParse(benchmark::State& state, const GKVTree& tree)
{
    for (auto _ : state)
    {
        const std::string xml = Write(tree);
        GKVTree back;
        if (back.SetFromXMLBuffer(xml.data(), xml.size()) != 0)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(back);
    }
}

void BM_WriteAndParseIdList(benchmark::State& state)
{
    WriteAndParse(state, MakeIdListTree());
}

void BM_WriteIdList(benchmark::State& state)
{
    const GKVTree tree = MakeIdListTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(Write(tree));
}

void BM_ParseIdList(benchmark::State& state)
{
    const std::string xml = Write(MakeIdListTree());
    for (auto _ : state)
    {
        GKVTree back;
        if (back.SetFromXMLBuffer(xml.data(), xml.size()) != 0)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}

void BM_WriteAndParseKeyedIds(benchmark::State& state)
{
    WriteAndParse(state, MakeKeyedTree());
}
} // namespace

BENCHMARK(BM_WriteAndParseIdList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteIdList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseIdList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAndParseKeyedIds)->Unit(benchmark::kMillisecond);
