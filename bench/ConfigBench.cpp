// Loading ini text of many "+Key=Value" lines: FConfigFile against a plain parse of the same text
// into the standard containers (the entries in order, a hash set of key-value pairs for the unique
// adds), side by side in one benchmark, with the ratio printed. Two shapes: every line a new key,
// and one array key with every line a new value. Then the same text followed by a "-Key=Value" line
// for every value, against the plain parse that marks entries removed and drops them in one pass.
// Last, section edits that each touch one key of a large section, 10^5 lines of each pattern (an
// array overridden key by key with ".K=" and "!K"; "+K" twice then "K="; "-L=" then a key with two
// values set plainly), against a plain std::map build of the same keys: with each edit costing what it
// touches the ratio stays the same from 2*10^4 lines to 10^5.
#include "BenchPair.h"

#include "Misc/ConfigCacheIni.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;

// Appends one line per value, each starting with Sign ('+' adds, '-' removes).
void AppendLines(std::string& Text, int64 Lines, bool bOneArrayKey, char Sign)
{
    for (int64 I = 0; I < Lines; ++I)
    {
        const std::string Number = std::to_string(I);
        Text += Sign;
        Text += bOneArrayKey ? "Paths=/Game/Content/Item" + Number + "\n" : "Key" + Number + "=Value" + Number + "\n";
    }
}

FString MakeText(int64 Lines, bool bOneArrayKey)
{
    std::string Text = "[/Script/Bench.Settings]\n";
    Text.reserve(static_cast<size_t>(Lines) * 32);
    AppendLines(Text, Lines, bOneArrayKey, '+');
    return FString(std::move(Text));
}

// Splits the text into lines and calls Visit(Sign, Key, Value, Id) for each "+Key=Value" or
// "-Key=Value" line, Id being the lower-case key and the value joined by a zero.
template <typename FVisit>
void ForEachPlainEntry(std::string_view Text, FVisit&& Visit)
{
    size_t Start = 0;
    while (Start < Text.size())
    {
        size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos) End = Text.size();
        const std::string_view Line = Text.substr(Start, End - Start);
        Start = End + 1;
        if (Line.empty() || (Line[0] != '+' && Line[0] != '-')) continue;
        const size_t Equals = Line.find('=');
        if (Equals == std::string_view::npos) continue;
        std::string Key(Line.substr(1, Equals - 1));
        std::string Value(Line.substr(Equals + 1));
        std::string Id = Key;
        for (char& C : Id) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        Id += '\0';
        Id += Value;
        Visit(Line[0], std::move(Key), std::move(Value), std::move(Id));
    }
}

// What a user would write without the engine: split lines, skip the section header, add each
// "+Key=Value" unless the key (any case) already has that value.
size_t ParsePlain(std::string_view Text)
{
    std::vector<std::pair<std::string, std::string>> Entries;
    std::unordered_set<std::string> Pairs;
    ForEachPlainEntry(Text,
                      [&](char Sign, std::string Key, std::string Value, std::string Id)
                      {
                          if (Sign == '+' && Pairs.insert(std::move(Id)).second) Entries.emplace_back(std::move(Key), std::move(Value));
                      });
    return Entries.size();
}

// FConfigFile loading Text against Plain parsing it, side by side.
void RunAgainstPlain(benchmark::State& State, const FString& Text, size_t (*Plain)(std::string_view))
{
    RunPaired(
        State, State.range(0),
        [&](FStopwatch& Watch) {
            Watch.Start();
            FConfigFile File;
            File.ProcessInputFileContents(Text);
            benchmark::DoNotOptimize(File.FindSection("/Script/Bench.Settings")->Num());
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            benchmark::DoNotOptimize(Plain(Text.View()));
            Watch.Stop();
        });
}

void RunLoad(benchmark::State& State, bool bOneArrayKey) { RunAgainstPlain(State, MakeText(State.range(0), bOneArrayKey), ParsePlain); }

FString MakeRemovalText(int64 Lines, bool bOneArrayKey)
{
    std::string Text = MakeText(Lines, bOneArrayKey).ToStdString();
    AppendLines(Text, Lines, bOneArrayKey, '-');
    return FString(std::move(Text));
}

// The plain parse with removals: entries in order, an index of each key-value pair's positions; a
// removal marks its entries, and the survivors are copied out once at the end.
size_t ParsePlainWithRemovals(std::string_view Text)
{
    std::vector<std::pair<std::string, std::string>> Entries;
    std::vector<bool> Removed;
    std::unordered_multimap<std::string, size_t> Positions;
    ForEachPlainEntry(Text,
                      [&](char Sign, std::string Key, std::string Value, std::string Id)
                      {
                          if (Sign == '-')
                          {
                              const auto [First, Last] = Positions.equal_range(Id);
                              for (auto It = First; It != Last; ++It) Removed[It->second] = true;
                              Positions.erase(Id);
                              return;
                          }
                          if (Positions.contains(Id)) return;
                          Positions.emplace(std::move(Id), Entries.size());
                          Entries.emplace_back(std::move(Key), std::move(Value));
                          Removed.push_back(false);
                      });
    std::vector<std::pair<std::string, std::string>> Kept;
    for (size_t Index = 0; Index < Entries.size(); ++Index)
    {
        if (!Removed[Index]) Kept.push_back(std::move(Entries[Index]));
    }
    return Kept.size();
}

void RunRemovals(benchmark::State& State, bool bOneArrayKey)
{
    RunAgainstPlain(State, MakeRemovalText(State.range(0), bOneArrayKey), ParsePlainWithRemovals);
}

// The three edit patterns, each of about Lines lines in one section.
enum class EEditPattern
{
    // "!K<i>" then ".K<i>=" twice: every key of an array overridden in turn.
    OverrideKeyByKey,
    // "+K<i>=a", "+K<i>=b", then "K<i>=c": two values replaced by one.
    AddTwiceThenSet,
    // Keys with two values first; then "-L=<i>" and "K<i>=c" for each.
    RemoveThenSetTwoValued,
};

FString MakeEditText(int64 Lines, EEditPattern Pattern)
{
    std::string Text = "[/Script/Bench.Settings]\n";
    Text.reserve(static_cast<size_t>(Lines) * 24);
    const int64 Keys = Pattern == EEditPattern::AddTwiceThenSet ? Lines / 3 : Lines / 4;
    for (int64 I = 0; I < Keys; ++I)
    {
        const std::string Key = "K" + std::to_string(I);
        switch (Pattern)
        {
        case EEditPattern::OverrideKeyByKey: Text += "!" + Key + "\n." + Key + "=a\n." + Key + "=b\n+Other=" + Key + "\n"; break;
        case EEditPattern::AddTwiceThenSet: Text += "+" + Key + "=a\n+" + Key + "=b\n" + Key + "=c\n"; break;
        case EEditPattern::RemoveThenSetTwoValued: Text += "+" + Key + "=a\n+" + Key + "=b\n"; break;
        }
    }
    if (Pattern == EEditPattern::RemoveThenSetTwoValued)
    {
        for (int64 I = 0; I < Keys; ++I) Text += "-L=" + std::to_string(I) + "\nK" + std::to_string(I) + "=c\n";
    }
    return FString(std::move(Text));
}

// The same edits into a std::map from key to its values, each key's values in order with a hash set of
// them for the unique adds (no order across keys kept, no case folding of keys): what a user would write
// for these lines alone.
struct FPlainValues
{
    std::vector<std::string> Values;
    std::unordered_set<std::string> Unique;
};

size_t EditPlain(std::string_view Text)
{
    std::map<std::string, FPlainValues> Keys;
    size_t Start = 0;
    while (Start < Text.size())
    {
        size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos) End = Text.size();
        const std::string_view Line = Text.substr(Start, End - Start);
        Start = End + 1;
        if (Line.empty() || Line[0] == '[') continue;
        const char Op = Line[0] == '+' || Line[0] == '-' || Line[0] == '.' || Line[0] == '!' ? Line[0] : 0;
        const std::string_view Rest = Op ? Line.substr(1) : Line;
        const size_t Equals = Rest.find('=');
        std::string Key(Rest.substr(0, Equals));
        if (Op == '!')
        {
            Keys.erase(Key);
            continue;
        }
        std::string Value(Rest.substr(Equals + 1));
        FPlainValues& Entry = Keys[std::move(Key)];
        switch (Op)
        {
        case '+':
            if (Entry.Unique.insert(Value).second) Entry.Values.push_back(std::move(Value));
            break;
        case '.':
            Entry.Unique.insert(Value);
            Entry.Values.push_back(std::move(Value));
            break;
        case '-':
            if (Entry.Unique.erase(Value) > 0) std::erase(Entry.Values, Value);
            break;
        default:
            Entry.Unique = {Value};
            Entry.Values.assign(1, std::move(Value));
            break;
        }
    }
    return Keys.size();
}

void RunEdits(benchmark::State& State, EEditPattern Pattern) { RunAgainstPlain(State, MakeEditText(State.range(0), Pattern), EditPlain); }

void BM_ConfigEdits_OverrideKeyByKey(benchmark::State& State) { RunEdits(State, EEditPattern::OverrideKeyByKey); }
void BM_ConfigEdits_AddTwiceThenSet(benchmark::State& State) { RunEdits(State, EEditPattern::AddTwiceThenSet); }
void BM_ConfigEdits_RemoveThenSetTwoValued(benchmark::State& State) { RunEdits(State, EEditPattern::RemoveThenSetTwoValued); }

void BM_ConfigLoad_DistinctKeys(benchmark::State& State) { RunLoad(State, false); }
void BM_ConfigRemovals_DistinctKeys(benchmark::State& State) { RunRemovals(State, false); }
void BM_ConfigRemovals_OneArrayKey(benchmark::State& State) { RunRemovals(State, true); }
void BM_ConfigLoad_OneArrayKey(benchmark::State& State) { RunLoad(State, true); }
}

BENCHMARK(BM_ConfigLoad_DistinctKeys)->Arg(5000)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigLoad_OneArrayKey)->Arg(5000)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigRemovals_DistinctKeys)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigRemovals_OneArrayKey)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ConfigEdits_OverrideKeyByKey)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigEdits_AddTwiceThenSet)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigEdits_RemoveThenSetTwoValued)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
