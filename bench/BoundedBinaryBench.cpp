// The bounded binary reader and writer (Core, Serialization/BoundedBinary.h) against plain pointer loops
// over the same bytes, side by side ("ratio" is the engine's time over the reference's), per record of an
// int32, an int64, a double, an enum byte, a uint32 flag and a 16-byte string:
// - reading 4,096 records with every check (string as a view, so neither side allocates) against
//   memcpy-ing each field out of the bytes with no check at all;
// - writing them into an empty array (grown as it goes) with a limit against memcpy-ing each field into a
//   buffer of the right size.
#include "BenchPair.h"

#include "Containers/Array.h"
#include "Serialization/BoundedBinary.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;

enum class EBenchKind : uint8
{
    A,
    B,
    C,
};

constexpr int32 Records = 4096;
constexpr std::string_view Name = "record name 0123";

struct FRecord
{
    int32 Index = 0;
    int64 Tick = 0;
    double Time = 0.0;
    EBenchKind Kind = EBenchKind::A;
    bool bFlag = false;
    std::string_view Name;
};

TArray<uint8> MakeRecords()
{
    TArray<uint8> Bytes;
    FBoundedBinaryWriter Writer(Bytes);
    for (int32 Index = 0; Index < Records; ++Index)
    {
        Writer.WriteInt32(Index);
        Writer.WriteInt64(Index * 3);
        Writer.WriteDouble(Index * 0.5);
        Writer.WriteEnum(static_cast<EBenchKind>(Index % 3), EBenchKind::C);
        Writer.WriteBool32(Index % 2 == 1);
        Writer.WriteString(Name, 64);
    }
    return Bytes;
}

void BM_ReadRecords(benchmark::State& State)
{
    const TArray<uint8> Bytes = MakeRecords();
    std::vector<FRecord> Read(Records);
    bool bOk = true;
    RunPaired(
        State, Records,
        [&](FStopwatch& Watch) {
            Watch.Start();
            FBinaryDecodeBudget Budget(int64{1} << 30);
            FBoundedBinaryReader Reader(Bytes, &Budget);
            for (FRecord& Record : Read)
            {
                Record.Index = Reader.ReadInt32();
                Record.Tick = Reader.ReadInt64();
                Record.Time = Reader.ReadDouble();
                Record.Kind = Reader.ReadEnum(EBenchKind::C);
                Record.bFlag = Reader.ReadBool32();
                Record.Name = Reader.ReadStringView(64);
            }
            bOk = Reader.Finish() && bOk;
            Watch.Stop();
            benchmark::DoNotOptimize(Read.data());
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            const uint8* At = Bytes.GetData();
            for (FRecord& Record : Read)
            {
                std::memcpy(&Record.Index, At, 4);
                std::memcpy(&Record.Tick, At + 4, 8);
                std::memcpy(&Record.Time, At + 12, 8);
                Record.Kind = static_cast<EBenchKind>(At[20]);
                uint32 Flag;
                std::memcpy(&Flag, At + 21, 4);
                Record.bFlag = Flag != 0;
                uint32 Length;
                std::memcpy(&Length, At + 25, 4);
                Record.Name = std::string_view(reinterpret_cast<const char*>(At + 29), Length);
                At += 29 + Length;
            }
            Watch.Stop();
            benchmark::DoNotOptimize(Read.data());
        });
    State.counters["ok"] = bOk ? 1.0 : 0.0;
}
BENCHMARK(BM_ReadRecords)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WriteRecords(benchmark::State& State)
{
    const int64 Size = MakeRecords().Num();
    std::vector<uint8> Plain(static_cast<size_t>(Size));
    RunPaired(
        State, Records,
        [&](FStopwatch& Watch) {
            TArray<uint8> Bytes;
            Watch.Start();
            FBoundedBinaryWriter Writer(Bytes, Size);
            for (int32 Index = 0; Index < Records; ++Index)
            {
                Writer.WriteInt32(Index);
                Writer.WriteInt64(Index * 3);
                Writer.WriteDouble(Index * 0.5);
                Writer.WriteEnum(static_cast<EBenchKind>(Index % 3), EBenchKind::C);
                Writer.WriteBool32(Index % 2 == 1);
                Writer.WriteString(Name, 64);
            }
            Watch.Stop();
            benchmark::DoNotOptimize(Bytes.GetData());
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            uint8* At = Plain.data();
            for (int32 Index = 0; Index < Records; ++Index)
            {
                const int64 Tick = Index * 3;
                const double Time = Index * 0.5;
                const uint32 Flag = Index % 2;
                const uint32 Length = static_cast<uint32>(Name.size());
                std::memcpy(At, &Index, 4);
                std::memcpy(At + 4, &Tick, 8);
                std::memcpy(At + 12, &Time, 8);
                At[20] = static_cast<uint8>(Index % 3);
                std::memcpy(At + 21, &Flag, 4);
                std::memcpy(At + 25, &Length, 4);
                std::memcpy(At + 29, Name.data(), Length);
                At += 29 + Length;
            }
            Watch.Stop();
            benchmark::DoNotOptimize(Plain.data());
        });
}
BENCHMARK(BM_WriteRecords)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
