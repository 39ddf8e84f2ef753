// libFuzzer target over the behaviour-tree snapshot packet reader. A packet comes from a trace stream,
// outside input: whatever it holds, reading must neither crash nor hang, and a packet the reader
// accepts must be written back to the very same bytes.
//
// With TW_FUZZ_WRITE_SEEDS=<folder> in the environment, the target first writes well-formed packets
// there (the corpus kept beside this file was made so).

#include "BehaviorTree/BtSnapshot.h"
#include "CoreMinimal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
FBtTraceEvent SeedEvent(const char* Detail)
{
    FBtTraceEvent Event;
    Event.Token = {FGuid(1, 2, 3, 4), 3, 5};
    Event.TickNumber = 8;
    Event.GameTime = 0.25;
    Event.Kind = EBtTraceKind::Enter;
    Event.Result = EBtResult::Success;
    Event.Detail = Detail;
    return Event;
}

void WriteSeed(const std::string& Folder, const char* Name, const FBtDebugSnapshot& Snapshot)
{
    TArray<uint8> Bytes;
    if (!BtSnapshotPacket::WriteBounded(Snapshot, Bytes)) return;
    const std::string Path = Folder + "/" + Name;
    if (FILE* File = std::fopen(Path.c_str(), "wb"))
    {
        std::fwrite(Bytes.GetData(), 1, static_cast<size_t>(Bytes.Num()), File);
        std::fclose(File);
    }
}

void WriteSeeds(const char* Folder)
{
    FBtDebugSnapshot Empty;
    WriteSeed(Folder, "seed-empty", Empty);

    FBtDebugSnapshot Full;
    Full.Instance = FGuid(9, 8, 7, 6);
    Full.State = EBtInstanceState::Running;
    Full.OwnerName = "/Game/Map.Map:Gnome_1";
    Full.Error = "Root: a fault";
    Full.TotalNodes = 2;
    Full.bCapturedValues = true;
    for (int32 Index = 0; Index < 2; ++Index)
    {
        FBtDebugNode& Node = Full.Nodes.AddDefaulted_GetRef();
        Node.Index = Index;
        Node.Parent = Index - 1;
        Node.Path = Index == 0 ? "Root" : "Root/0:Walk";
        Node.Bindings = "Target <- BtActorSlot\n";
        Node.Values.Add({"Entry interval", "", 2.0, 1.0, 7, 1, 1.0});
        Node.Decisions.Add(SeedEvent("BtTestGuard"));
        Node.Observations.Add(SeedEvent("EBtTraceKind::Enter: Root = 1.000000"));
    }
    Full.Events.Add(SeedEvent("tick"));
    WriteSeed(Folder, "seed-full", Full);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool bSeeded = [] {
        if (const char* Folder = std::getenv("TW_FUZZ_WRITE_SEEDS")) WriteSeeds(Folder);
        return true;
    }();
    (void)bSeeded;

    FBtDebugSnapshot Snapshot;
    if (!BtSnapshotPacket::Read(Data, static_cast<int64>(Size), Snapshot)) return 0;
    TArray<uint8> Written;
    if (!BtSnapshotPacket::Write(Snapshot, Written) || Written.Num() != static_cast<int32>(Size) ||
        std::memcmp(Written.GetData(), Data, Size) != 0)
    {
        std::abort();
    }
    return 0;
}
