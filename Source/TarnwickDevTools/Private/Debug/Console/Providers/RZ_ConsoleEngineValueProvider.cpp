/*
 * Builds console suggestion lists from live engine data, with Source choosing where the values
 * come from. Class and actor lists are walked in small steps over repeated calls, with the
 * progress kept per world in Scans; the other sources are gathered afresh within one call.
 * CompleteShared chooses between the two ways and adds the player's granted abilities on top of
 * the ability class scan. A scan advances only when completions are requested again, and IsPending
 * tells whether one is still under way.
 */
#include "Debug/Console/Providers/RZ_ConsoleEngineValueProvider.h"

#include "AbilitySystemComponent.h"
#include "ActiveGameplayEffect.h"
#include "Engine/Level.h"
#include "Engine/LevelStreaming.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameplayAbility.h"
#include "GameplayAbilityTypes.h"
#include "GameplayEffect.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformTime.h"
#include "InputCoreTypes.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_ConsoleEngineValueSource)
    .Value("Classes", ERZ_ConsoleEngineValueSource::Classes)
    .Value("ActorNames", ERZ_ConsoleEngineValueSource::ActorNames)
    .Value("ActorClasses", ERZ_ConsoleEngineValueSource::ActorClasses)
    .Value("AbilityActivation", ERZ_ConsoleEngineValueSource::AbilityActivation)
    .Value("ActiveAbilities", ERZ_ConsoleEngineValueSource::ActiveAbilities)
    .Value("ActiveEffects", ERZ_ConsoleEngineValueSource::ActiveEffects)
    .Value("Maps", ERZ_ConsoleEngineValueSource::Maps)
    .Value("StreamingLevels", ERZ_ConsoleEngineValueSource::StreamingLevels)
    .Value("Keys", ERZ_ConsoleEngineValueSource::Keys)
    .Value("AxisKeys", ERZ_ConsoleEngineValueSource::AxisKeys)
    .Value("Axes", ERZ_ConsoleEngineValueSource::Axes)
    .Value("CheatScripts", ERZ_ConsoleEngineValueSource::CheatScripts);

IMPLEMENT_CLASS(URZ_ConsoleEngineValueProvider)
    .Property("Source", &ThisClass::Source, CPF_Edit)
    .Property("ClassConstraint", &ThisClass::ClassConstraint, CPF_Edit)
    .Property("bConcreteClassesOnly", &ThisClass::bConcreteClassesOnly, CPF_Edit)
    .Property("bClassNameOnly", &ThisClass::bClassNameOnly, CPF_Edit);

namespace
{
using ESource = ERZ_ConsoleEngineValueSource;

// Appends (Value, Detail) unless the value is empty or already there ignoring letter case.
void AddValue(TArray<FRZ_ConsoleOption>& Options, TSet<FString>& Seen, const FString& Value, const FString& Detail)
{
    if (Value.IsEmpty()) return;
    bool bAlready = false;
    // The lower-case key decides what counts as a duplicate, while the option keeps the spelling
    // that came first: after "Door_1", a later "door_1" is dropped along with its detail.
    Seen.Add(Value.ToLower(), &bAlready);
    if (bAlready) return;
    FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
    Option.Value = Value;
    Option.Label = Value;
    Option.Detail = Detail;
    Option.Identity = FName(*Value);
}

// Sources named here go through Scan. AbilityActivation is also handled in the switch of
// CompleteShared, since its list is a scan plus the player's own abilities.
bool IsScanned(ESource Source)
{
    return Source == ESource::Classes || Source == ESource::ActorNames || Source == ESource::ActorClasses || Source == ESource::AbilityActivation;
}

// Looks on the possessed pawn alone. Without a pawn, or with the component on some other actor,
// the result is null and the ability and effect sources add nothing.
const UAbilitySystemComponent* AbilitySystemOf(const APlayerController& Player)
{
    const APawn* Pawn = Player.GetPawn();
    return Pawn ? Pawn->FindComponentByClass<UAbilitySystemComponent>() : nullptr;
}
}

URZ_ConsoleEngineValueProvider::URZ_ConsoleEngineValueProvider()
{
    RefreshSeconds = 1.0f;
}

// Filters one class into the list being built. A null class or null filter is rejected here, so
// callers may pass a weak pointer's result unchecked. State.Building must be set, which holds
// while a scan is running.
void URZ_ConsoleEngineValueProvider::AddClass(FRZ_EngineValueScanState& State, const UClass* Class, const UClass* Filter) const
{
    if (!Class || Class->IsGarbage() || !Filter || !Class->IsChildOf(Filter)) return;
    if (Class->HasAnyClassFlags(CLASS_Deprecated | CLASS_NewerVersionExists)) return;
    if (bConcreteClassesOnly && Class->HasAnyClassFlags(CLASS_Abstract)) return;
    // With bClassNameOnly, two classes of the same short name in different packages collapse into
    // one option, because AddValue compares this value.
    AddValue(*State.Building, State.Seen, bClassNameOnly ? Class->GetName() : Class->GetPathName(), Class->GetName());
}

// Advances the scan for this world by one bounded slice and returns the best list available. The
// state lives in Scans between calls, so the method changes it although it is const.
TSharedRef<const TArray<FRZ_ConsoleOption>> URZ_ConsoleEngineValueProvider::Scan(UWorld& World, UClass* Filter) const
{
    // Entries of worlds that no longer exist are dropped here, before FindOrAdd, because the
    // reference taken below must not be disturbed by later changes to the map.
    for (auto It = Scans.CreateIterator(); It; ++It)
    {
        if (!It.Key().IsValid()) It.RemoveCurrent();
    }
    Scans.Compact();
    FRZ_EngineValueScanState& State = Scans.FindOrAdd(&World);
    // Results belong to one filter. A different filter throws away the published list and any
    // half-done scan, so options of the old class are not shown for the new one.
    if (State.Filter.Get() != Filter)
    {
        State = FRZ_EngineValueScanState();
        State.Filter = Filter;
    }
    const bool bClassScan = Source == ESource::Classes || Source == ESource::AbilityActivation;

    const double Start = FPlatformTime::Seconds();
    // A new scan starts when nothing has been published yet or the refresh time has come, and not
    // while another scan is running.
    if (!State.bScanning && (!State.Published || (State.NextRefresh.IsSet() && Start >= *State.NextRefresh)))
    {
        State.LevelIndex = 0;
        State.Index = 0;
        State.Seen.Reset();
        State.Building = MakeShared<TArray<FRZ_ConsoleOption>>();
        State.ClassesToVisit.Reset();
        State.bScanning = true;
        if (bClassScan && Filter)
        {
            TArray<UClass*> Derived;
            // The derived classes are collected recursively and the filter class itself is added
            // after them, so it is a candidate too. With a null filter the queue stays empty and a
            // class scan ends at once with an empty list.
            GetDerivedClasses(Filter, Derived, true);
            for (UClass* Class : Derived) State.ClassesToVisit.Add(Class);
            State.ClassesToVisit.Add(Filter);
        }
        // Room for a value per element up front: a list grown call by call would otherwise move all it
        // holds within one call each time it fills.
        int32 Elements = State.ClassesToVisit.Num();
        if (Source == ESource::ActorNames)
        {
            for (const ULevel* Level : World.GetLevels()) Elements += Level ? Level->Actors.Num() : 0;
        }
        State.Building->Reserve(Elements);
        State.Seen.Reserve(Elements);
    }

    // A caller still holding the list gathered so far keeps it as it was handed out.
    if (State.bScanning && State.Building.use_count() > 1) State.Building = MakeShared<TArray<FRZ_ConsoleOption>>(*State.Building);
    bool bEnded = false;
    const TArray<TObjectPtr<ULevel>>& Levels = World.GetLevels();
    // The first step runs whatever the clock says, so a call that spent its time on the copy above still moves the scan on.
    for (int32 Step = 0; State.bScanning && Step < ScanStepsPerCall && (Step == 0 || FPlatformTime::Seconds() < Start + ScanSecondsPerCall); ++Step)
    {
        if (bClassScan)
        {
            if (!State.ClassesToVisit.IsValidIndex(State.Index))
            {
                bEnded = true;
                break;
            }
            // The index moves on before the class is checked, so a class unloaded since the queue
            // was filled is passed over and cannot stall the scan.
            AddClass(State, State.ClassesToVisit[State.Index++].Get(), Filter);
            continue;
        }
        if (!Levels.IsValidIndex(State.LevelIndex))
        {
            bEnded = true;
            break;
        }
        const ULevel* Level = Levels[State.LevelIndex];
        // Levels and actors are read live on each call, so the position is tested against the
        // current count. With levels of 2 and 0 actors the scan takes two actor steps and two
        // level steps, then finds LevelIndex 2 out of range and ends.
        if (!Level || State.Index >= Level->Actors.Num())
        {
            State.Index = 0;
            ++State.LevelIndex;
            continue;
        }
        const AActor* Actor = Level->Actors[State.Index++];
        // A null filter lets every live actor through here. That gives a full list for ActorNames,
        // but none for ActorClasses, whose loop below requires a filter.
        if (!Actor || Actor->IsGarbage() || (Filter && !Actor->GetClass()->IsChildOf(Filter))) continue;
        if (Source == ESource::ActorNames)
        {
            AddValue(*State.Building, State.Seen, Actor->GetName(), Actor->GetClass()->GetName());
            continue;
        }
        // The actor's class and its parents while they still derive from the filter.
        for (const UClass* Class = Actor->GetClass(); Filter && Class && Class->IsChildOf(Filter); Class = Class->GetSuperClass())
        {
            AddClass(State, Class, Filter);
        }
    }
    // A scan whose steps ran out just as its last element was read ends on the next call.
    if (State.bScanning && !bEnded)
    {
        // Lets a class scan of 3 classes with 3 steps finish within this call. An actor scan is
        // finished here only if its last step moved past the last level; reading the last actor is
        // not enough.
        bEnded = bClassScan ? !State.ClassesToVisit.IsValidIndex(State.Index) : !Levels.IsValidIndex(State.LevelIndex);
    }
    if (State.bScanning && bEnded)
    {
        State.bScanning = false;
        // The finished list replaces the old one in a single step, so callers holding the previous
        // list keep it unchanged.
        State.Published = std::move(State.Building);
        State.Building.reset();
        State.NextRefresh.Reset();
        // The interval counts from the start of the call that finished the scan. Without
        // RefreshSeconds, NextRefresh stays unset and the list is kept until the filter changes.
        if (RefreshSeconds.IsSet()) State.NextRefresh = Start + *RefreshSeconds;
    }
    // During a refresh the previous complete list is still served, so options do not vanish and
    // return. Only the first scan for a filter exposes its partial list.
    if (State.Published) return ToSharedRef(State.Published);
    if (State.Building) return TSharedRef<const TArray<FRZ_ConsoleOption>>(State.Building);
    return MakeShared<const TArray<FRZ_ConsoleOption>>();
}

TArray<FRZ_ConsoleOption> URZ_ConsoleEngineValueProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    return *CompleteShared_Implementation(Query);
}

TSharedRef<const TArray<FRZ_ConsoleOption>> URZ_ConsoleEngineValueProvider::CompleteShared_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    APlayerController* Player = Query.Player.Get();
    UWorld* World = Player ? Player->GetWorld() : nullptr;
    if (!World) return MakeShared<const TArray<FRZ_ConsoleOption>>();
    // The class of the command's parameter takes precedence over the one set on the provider; both
    // may be null.
    UClass* Filter = Query.ParameterClass ? Query.ParameterClass.Get() : ClassConstraint.Get();

    TArray<FRZ_ConsoleOption> Options;
    TSet<FString> Seen;
    if (IsScanned(Source))
    {
        TSharedRef<const TArray<FRZ_ConsoleOption>> Scanned = Scan(*World, Filter);
        // The class and actor sources are the scan's list alone; only the ability source adds values
        // of its own after the scan's, to a copy.
        if (Source != ESource::AbilityActivation) return Scanned;
        Options = *Scanned;
        // Seeding Seen with the scanned values keeps a granted ability from being listed twice.
        // This matches only when the scan used short class names, since a full path is a different
        // value.
        for (const FRZ_ConsoleOption& Option : Options) Seen.Add(Option.Value.ToLower());
    }

    switch (Source)
    {
    case ESource::Classes:
    case ESource::ActorNames:
    case ESource::ActorClasses:
        break;
    case ESource::AbilityActivation:
    case ESource::ActiveAbilities:
        if (const UAbilitySystemComponent* Abilities = AbilitySystemOf(*Player))
        {
            for (const FGameplayAbilitySpec& Spec : Abilities->GetActivatableAbilities())
            {
                const UGameplayAbility* Ability = Spec.Ability;
                if (!Ability || (bConcreteClassesOnly && Ability->GetClass()->HasAnyClassFlags(CLASS_Abstract))) continue;
                if (Source == ESource::ActiveAbilities)
                {
                    // Running abilities are offered by the name of the ability object, whereas the
                    // activation source below offers its class name and asset tags.
                    if (Spec.IsActive()) AddValue(Options, Seen, Ability->GetName(), TEXT("Active ability"));
                    continue;
                }
                AddValue(Options, Seen, Ability->GetClass()->GetName(), TEXT("Granted ability"));
                for (const FGameplayTag& Tag : Ability->GetAssetTags()) AddValue(Options, Seen, Tag.ToString(), TEXT("Granted ability tag"));
            }
        }
        break;
    case ESource::ActiveEffects:
        if (const UAbilitySystemComponent* Abilities = AbilitySystemOf(*Player))
        {
            for (const FActiveGameplayEffect& Effect : Abilities->GetActiveGameplayEffects().Effects)
            {
                const UGameplayEffect* Definition = Effect.Spec.GetDef();
                if (!Definition) continue;
                // Two active effects of one definition share this name and give a single option,
                // but each still gets its own handle below.
                AddValue(Options, Seen, Definition->GetName(), TEXT("Active effect name"));
                // Handles are this machine's own: a run on the server knows only names.
                if (!Query.bRemoteValues) AddValue(Options, Seen, FString::Printf(TEXT("%u"), static_cast<uint32>(Effect.Handle.Handle)), Definition->GetName());
            }
        }
        break;
    case ESource::Maps:
    {
        // The map documents of the content folder are the game's world assets.
        TArray<FString> Files;
        IFileManager::Get().FindFiles(Files, *FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Maps")), TEXT(".json"));
        Files.Sort();
        for (const FString& File : Files)
        {
            const FString Name = FPaths::GetBaseFilename(File);
            // The package path is made from the file name alone: "Harbor.json" becomes
            // "/Game/Maps/Harbor".
            AddValue(Options, Seen, TEXT("/Game/Maps/") + Name, Name);
        }
        break;
    }
    case ESource::StreamingLevels:
        AddValue(Options, Seen, TEXT("All"), TEXT("All streaming levels"));
        for (const ULevelStreaming* Level : World->GetStreamingLevels())
        {
            if (Level && !Level->IsGarbage()) AddValue(Options, Seen, Level->GetWorldAssetPackageName(), TEXT("Streaming level in this world"));
        }
        break;
    case ESource::Keys:
    {
        // A chord is completed one key at a time: what is typed up to its last plus sign stays.
        int32 Plus = INDEX_NONE;
        // The prefix includes the plus sign, so the input "Ctrl+Sh" gives "Ctrl+" and options such
        // as "Ctrl+A". Without a plus sign it is empty and plain key names are offered.
        const FString Prefix = Query.Input.FindLastChar(TEXT('+'), Plus) ? Query.Input.Left(Plus + 1) : FString();
        TArray<FKey> Keys;
        EKeys::GetAllKeys(Keys);
        for (const FKey& Key : Keys)
        {
            if (Key.IsValid()) AddValue(Options, Seen, Prefix + Key.ToString(), Key.GetDisplayName(true).ToString());
        }
        break;
    }
    case ESource::AxisKeys:
    case ESource::Axes:
        // The engine here has no axis configuration or axis mappings (input is enhanced input only).
        break;
    case ESource::CheatScripts:
    {
        TArray<FString> Sections;
        if (GConfig) GConfig->GetSectionNames(GGameIni, Sections);
        for (const FString& Section : Sections)
        {
            if (Section.StartsWith(TEXT("CheatScript."), ESearchCase::IgnoreCase)) AddValue(Options, Seen, Section, TEXT("Game config cheat script"));
        }
        break;
    }
    }
    return MakeShared<const TArray<FRZ_ConsoleOption>>(std::move(Options));
}

// Reads the state without creating or advancing it. The answer is false before the first
// completion in this world, and for sources that do not scan.
bool URZ_ConsoleEngineValueProvider::IsPending(const FRZ_ConsoleValueContext& Query) const
{
    const APlayerController* Player = Query.Player.Get();
    const FRZ_EngineValueScanState* State = Player && Player->GetWorld() ? Scans.Find(Player->GetWorld()) : nullptr;
    return State && State->bScanning;
}
