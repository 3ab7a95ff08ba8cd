// How long the method codec takes over large maps and lists, where a search per key would
// make decoding quadratic.
//
//   DecodeMap/N   a map of N string keys to integers
//   DecodeList/N  a list of N integers, for the cost of the elements alone
//   EncodeMap/N   the same map written

#include <benchmark/benchmark.h>

#include "kds/engine/standard_method_codec.h"

#include <string>

namespace {

using kds::engine::StandardMethodCodec;
using kds::engine::Value;
using kds::engine::ValueList;
using kds::engine::ValueMap;

Value largeMap(int n) {
    std::vector<ValueMap::Entry> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        entries.emplace_back("key " + std::to_string(i), i);
    }
    return ValueMap::fromDistinctEntries(std::move(entries));
}

Value largeList(int n) {
    ValueList list;
    list.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        list.emplace_back(i);
    }
    return list;
}

void decode(benchmark::State& state, const Value& value) {
    const auto bytes = StandardMethodCodec::encodeValue(value);
    for (auto _ : state) {
        auto decoded = StandardMethodCodec::decodeValue(bytes);
        if (!decoded) {
            state.SkipWithError(decoded.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void DecodeMap(benchmark::State& state) {
    decode(state, largeMap(static_cast<int>(state.range(0))));
}
void DecodeList(benchmark::State& state) {
    decode(state, largeList(static_cast<int>(state.range(0))));
}

void EncodeMap(benchmark::State& state) {
    const Value map = largeMap(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(StandardMethodCodec::encodeValue(map));
    }
}

BENCHMARK(DecodeMap)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeList)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeMap)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
