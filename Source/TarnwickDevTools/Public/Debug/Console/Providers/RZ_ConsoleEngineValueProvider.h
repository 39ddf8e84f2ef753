#pragma once

#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleValueProvider.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtrTemplates.h"

// Which engine values an engine value provider offers.
enum class ERZ_ConsoleEngineValueSource : uint8
{
    Classes = 0,
    ActorNames = 1,
    ActorClasses = 2,
    AbilityActivation = 3,
    ActiveAbilities = 4,
    ActiveEffects = 5,
    Maps = 6,
    StreamingLevels = 7,
    Keys = 8,
    AxisKeys = 9,
    Axes = 10,
    CheatScripts = 11,
};
DECLARE_ENUM(ERZ_ConsoleEngineValueSource)

// Where a world's class or actor scan stands. Moving a default-made state over an entry resets it.
struct FRZ_EngineValueScanState
{
    int32 LevelIndex = 0;
    int32 Index = 0;
    bool bScanning = false;
    TOptional<double> NextRefresh;
    TArray<TWeakObjectPtr<UClass>> ClassesToVisit;
    TWeakObjectPtr<UClass> Filter;
    TSet<FString> Seen;
    // The list being gathered; copied before it grows only while a caller still holds it.
    TSharedPtr<TArray<FRZ_ConsoleOption>> Building;
    // The last finished list, handed out as it is.
    TSharedPtr<const TArray<FRZ_ConsoleOption>> Published;
};

// The console's general provider of engine values, chosen by Source on a subclass's defaults: class
// names or paths, actor names and classes (gathered by a scan of the world spread over calls, at most
// 1024 steps and about 1 ms a call, the last finished list standing meanwhile), the pawn's abilities
// and active effects, maps, streaming levels, input keys and cheat script sections. Values are unique
// ignoring letter case; the first detail wins.
class URZ_ConsoleEngineValueProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(URZ_ConsoleEngineValueProvider, URZ_ConsoleValueProvider)

public:
    static constexpr int32 ScanStepsPerCall = 1024;
    static constexpr double ScanSecondsPerCall = 0.001;

    URZ_ConsoleEngineValueProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    // The class and actor sources hand out the scan's list itself: a call costs the steps it scans.
    TSharedRef<const TArray<FRZ_ConsoleOption>> CompleteShared_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    bool IsPending(const FRZ_ConsoleValueContext& Query) const override;

    ERZ_ConsoleEngineValueSource Source = ERZ_ConsoleEngineValueSource::Classes;
    // The class filter when the query names no parameter class.
    TSubclassOf<UObject> ClassConstraint;
    // Skips abstract classes (and abilities of abstract classes).
    bool bConcreteClassesOnly = false;
    // Class values are bare class names instead of class path names.
    bool bClassNameOnly = false;

private:
    // One call's share of the scan of the player's world; the options it stands on.
    TSharedRef<const TArray<FRZ_ConsoleOption>> Scan(UWorld& World, UClass* Filter) const;
    void AddClass(FRZ_EngineValueScanState& State, const UClass* Class, const UClass* Filter) const;

    mutable TMap<TWeakObjectPtr<UWorld>, FRZ_EngineValueScanState> Scans;
};
