#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleStateBuilder.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <functional>

class APlayerController;
class UWorld;
class URZ_ConsoleCommandBuilder;
class URZ_ConsoleRegistry;
struct FRZ_ConsoleCVarInventory;

// The summary groups shown, one flag per category in category order.
struct FRZ_ConsoleStateCategories
{
    DECLARE_STRUCT(FRZ_ConsoleStateCategories)

    bool Gameplay = true;
    bool DebugTools = true;
    bool Rendering = true;
    bool Scalability = true;
    bool Audio = true;
    bool Networking = true;
    bool Other = true;

    bool Has(ERZ_ConsoleStateCategory Category) const;
};

namespace RZ_Console
{
// Bit c selects project states of category c, bit 7 + c engine states of category c.
uint32 MakeStateCategoryMask(const FRZ_ConsoleStateCategories& ProjectStates, const FRZ_ConsoleStateCategories& EngineStates);
// Whether the mask selects states of that origin and category.
bool MaskSelects(uint32 Mask, ERZ_ConsoleOrigin Origin, ERZ_ConsoleStateCategory Category);
// A script class, a class of a "/Game/" package, or a class of one of the project's own modules.
bool IsProjectClass(const UClass* Class);
} // namespace RZ_Console

// One row of the state summary: a state that differs from its default or could not be read.
struct FRZ_ConsoleStateEntry
{
    DECLARE_STRUCT(FRZ_ConsoleStateEntry)

    // Every text of an entry is cut to this many characters.
    static constexpr int32 MaxTextLength = 160;

    FString Id;
    FString Label;
    FString Value;
    FString DefaultValue;
    FString Detail;
    ERZ_ConsoleOrigin Origin = ERZ_ConsoleOrigin::Unreal;
    bool bServer = false;
    bool bAvailable = false;

    // The texts compare ignoring case.
    friend bool operator==(const FRZ_ConsoleStateEntry& A, const FRZ_ConsoleStateEntry& B);
};

// One state a sampler reads: a declared state or a console variable.
struct FRZ_ConsoleStateItem
{
    FString Id;
    // Console variables: the configured value and the value captured before anything set it.
    TOptional<FString> ConfiguredDefault;
    TOptional<float> ConstructorFloat;
    TWeakObjectPtr<URZ_ConsoleStateBuilder> Builder;
    ERZ_ConsoleOrigin Origin = ERZ_ConsoleOrigin::Unreal;
    bool bCVar = false;
    bool bServer = false;
    // Seconds on the sampler's clock after which the item is read again.
    TOptional<double> NextSampleTime;
    // Actor counting: where the scan is and what it found so far.
    int32 LevelCursor = 0;
    int32 ActorCursor = 0;
    int32 TrueActors = 0;
    bool bActorFailed = false;
    bool bNotYetSampled = true;
};

// Builds the list of states for one player and category mask from the registry's declarations and
// the console-variable inventory, then re-reads a few of them on each call within a small time
// budget and keeps the non-default ones as the summary's entries. Game thread only.
class FRZ_ConsoleStateSampler : public FGCObject
{
public:
    static constexpr int32 MaxEntries = 128;
    static constexpr int32 MaxBuildSteps = 128;
    static constexpr int32 MaxVisitsPerCall = 128;
    static constexpr int32 MaxActorStepsPerVisit = 1024;
    static constexpr double BuildBudgetSeconds = 0.0005;
    static constexpr double SampleBudgetSeconds = 0.001;
    static constexpr double ResampleSeconds = 1.0;

    FRZ_ConsoleStateSampler();
    ~FRZ_ConsoleStateSampler() override;
    FRZ_ConsoleStateSampler(const FRZ_ConsoleStateSampler&) = delete;
    FRZ_ConsoleStateSampler& operator=(const FRZ_ConsoleStateSampler&) = delete;

    // Builds (within its budget), samples (within its budget) and publishes; true when Entries may
    // have changed. bServer: the sampler answers a remote client and takes server states only.
    bool Sample(APlayerController* Controller, uint32 CategoryMask, bool bServer);

    // The non-default entries in item order, at most MaxEntries; Omitted counts the rest.
    const TArray<FRZ_ConsoleStateEntry>& GetEntries() const { return Entries; }
    int32 GetOmitted() const { return Omitted; }
    int32 GetNumNotYetSampled() const { return NumNotYetSampled; }
    bool IsBuilding() const { return bBuilding; }
    const TArray<FRZ_ConsoleStateItem>& GetItems() const { return Items; }

    // The clock in seconds, read for the time of a call and before every step (the platform clock
    // unless replaced).
    std::function<double()> Clock;

    void AddReferencedObjects(FReferenceCollector& Collector) override;
    FString GetReferencerName() const override { return TEXT("FRZ_ConsoleStateSampler"); }

private:
    struct FBuildKey
    {
        TWeakObjectPtr<APlayerController> Controller;
        TWeakObjectPtr<UWorld> World;
        TWeakObjectPtr<URZ_ConsoleRegistry> Registry;
    };

    void Begin(APlayerController* Controller, UWorld* World, URZ_ConsoleRegistry* Registry, uint32 Mask);
    void BuildStep(double Deadline);
    // Each phase returns true when it is done; Steps counts the shared step budget.
    bool BuildDeclaredStates(URZ_ConsoleRegistry& Registry, int32& Steps, double Deadline);
    bool BuildConsoleVariables(URZ_ConsoleRegistry& Registry, int32& Steps, double Deadline);
    bool MoveDeferred(int32& Steps, double Deadline);
    void TakeDeclaredState(const URZ_ConsoleCommandBuilder& Command, URZ_ConsoleStateBuilder& State);
    bool SamplePass(double Now, double Deadline);
    bool Visit(int32 Index, double Now, double Deadline);
    bool ReadConsoleVariable(int32 Index, double Now);
    bool ReadDeclared(int32 Index, double Now, double Deadline);
    // Runs the reader once; false when it cannot be called.
    bool CallReader(URZ_ConsoleStateBuilder& Builder, AActor* Actor);
    // Scans the world's actors from the item's cursors; true when the scan finished.
    bool CountActors(FRZ_ConsoleStateItem& Item, URZ_ConsoleStateBuilder& Builder, double Deadline);
    bool StoreEntry(int32 Index, FRZ_ConsoleStateEntry&& Entry, bool bAtDefault);
    bool RemoveEntry(int32 Index);
    void Publish();
    bool HasAuthority() const;

    bool bBuilding = false;
    int32 CommandCursor = 0;
    int32 StateCursor = 0;
    int32 RowCursor = 0;
    int32 DeferredCursor = 0;
    TSet<FString> TakenIds;
    TArray<FRZ_ConsoleStateItem> Deferred;
    TSharedPtr<FRZ_ConsoleCVarInventory> Inventory;
    FBuildKey Key;
    TArray<FRZ_ConsoleStateItem> Items;
    TMap<int32, FRZ_ConsoleStateEntry> NonDefault;
    URZ_ConsoleStateContext* Context = nullptr;
    TMap<UClass*, UObject*> ReaderInstances;
    TArray<FRZ_ConsoleStateEntry> Entries;
    TOptional<uint32> Mask;
    int32 ItemCursor = 0;
    int32 NumNotYetSampled = 0;
    int32 Omitted = 0;
    bool bForServer = false;
};
