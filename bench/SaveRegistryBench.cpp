// The save subsystem's registry: object creation with the creation and deletion listeners
// registered (a class the save settings list, one they do not), and the GUID look-ups the save and
// load paths make per object. Creation should cost the same with and without a listed class
// table beyond one hashed look-up per class of the hierarchy, so a listed class's creation runs side by
// side with an unlisted one's ("ratio" is listed / unlisted). The GUID look-ups run beside the two
// hash maps a user would keep instead (object to GUID, GUID to object).
#include "BenchPair.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

class URZBenchSaved : public UObject
{
    DECLARE_CLASS(URZBenchSaved, UObject)
};
IMPLEMENT_CLASS(URZBenchSaved);

class URZBenchSavedChild : public URZBenchSaved
{
    DECLARE_CLASS(URZBenchSavedChild, URZBenchSaved)
};
IMPLEMENT_CLASS(URZBenchSavedChild);

class URZBenchUnsaved : public UObject
{
    DECLARE_CLASS(URZBenchUnsaved, UObject)
};
IMPLEMENT_CLASS(URZBenchUnsaved);

namespace
{
// One engine for the whole run, with URZBenchSaved listed; main shuts it down while the task queues
// and the object tables it needs at exit are still there.
FEngineLoop& BenchLoop()
{
    static FEngineLoop Instance;
    return Instance;
}

URZ_SaveSubsystem* BenchSubsystem()
{
    static FEngineLoop* Loop = []
    {
        FEngineLoop& Instance = BenchLoop();
        Instance.Init({});
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        FSaveLoadHandlerInfo Info;
        Info.Class = URZBenchSaved::StaticClass();
        Settings->ClassesToSave.Add(Info);
        Settings->RebuildHandlerTable();
        return &Instance;
    }();
    return Loop->IsRunning() ? URZ_SaveSubsystem::Get() : nullptr;
}

using TW::Bench::FStopwatch;

// Makes Count objects of T inside the watch, then throws them away untimed.
template <typename T>
void CreateAndCollect(FStopwatch& Watch, int32 Count, std::vector<UObject*>& Made)
{
    Watch.Start();
    for (int32 I = 0; I < Count; ++I) Made.push_back(NewObject<T>(GetTransientPackage()));
    Watch.Stop();
    for (UObject* Object : Made) Object->MarkAsGarbage();
    Made.clear();
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
}
}

static void BM_CreateListedObjectsVsUnlisted(benchmark::State& State)
{
    if (!BenchSubsystem())
    {
        State.SkipWithError("no engine");
        return;
    }
    const int32 Batch = static_cast<int32>(State.range(0));
    std::vector<UObject*> Made;
    Made.reserve(static_cast<size_t>(Batch));
    TW::Bench::RunPaired(
        State, Batch, [&](FStopwatch& Watch) { CreateAndCollect<URZBenchSavedChild>(Watch, Batch, Made); },
        [&](FStopwatch& Watch) { CreateAndCollect<URZBenchUnsaved>(Watch, Batch, Made); });
}
BENCHMARK(BM_CreateListedObjectsVsUnlisted)->Arg(1000)->UseManualTime();

static void BM_FindOrAddAndResolveGuids(benchmark::State& State)
{
    URZ_SaveSubsystem* Subsystem = BenchSubsystem();
    if (!Subsystem)
    {
        State.SkipWithError("no engine");
        return;
    }
    std::vector<UObject*> Objects;
    for (int32 I = 0; I < State.range(0); ++I)
    {
        UObject* Object = NewObject<URZBenchUnsaved>(GetTransientPackage());
        Object->AddToRoot();
        Objects.push_back(Object);
    }
    std::unordered_map<const UObject*, FGuid> GuidByObject;
    std::unordered_map<FGuid, UObject*> ObjectByGuid;
    TW::Bench::RunPaired(
        State, State.range(0),
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (UObject* Object : Objects)
            {
                const FGuid Guid = Subsystem->FindOrAddGuidByObject(Object);
                benchmark::DoNotOptimize(Subsystem->GetObjectByGuid(Guid));
            }
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (UObject* Object : Objects)
            {
                auto [Found, bAdded] = GuidByObject.try_emplace(Object);
                if (bAdded)
                {
                    Found->second = FGuid::NewGuid();
                    ObjectByGuid.emplace(Found->second, Object);
                }
                const auto Back = ObjectByGuid.find(Found->second);
                benchmark::DoNotOptimize(Back != ObjectByGuid.end() && !Back->second->IsGarbage() ? Back->second : nullptr);
            }
            Watch.Stop();
        });
    for (UObject* Object : Objects)
    {
        Object->RemoveFromRoot();
        Object->MarkAsGarbage();
    }
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
}
BENCHMARK(BM_FindOrAddAndResolveGuids)->Arg(10000)->UseManualTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (BenchLoop().IsRunning()) BenchLoop().Exit();
    return 0;
}
