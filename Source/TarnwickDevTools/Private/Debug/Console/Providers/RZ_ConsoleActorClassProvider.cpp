/*
 * Offers the class names of the actors in the player's world as console values and previews the
 * instances of a chosen class. Walking a large world in one go would stall the frame, so
 * Complete_Implementation advances a scan kept per world in Scans by a limited amount on each
 * call, and IsPending tells whether that scan is unfinished. The preview does its own walk under
 * separate limits and uses the names only to find the class again.
 */
#include "Debug/Console/Providers/RZ_ConsoleActorClassProvider.h"

#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleActorClassProvider);

URZ_ConsoleActorClassProvider::URZ_ConsoleActorClassProvider()
{
    TypeId = TEXT("ActorClass");
    Title = TEXT("ACTORCLASS PREVIEW");
    RefreshSeconds = 1.0f;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleActorClassProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    const APlayerController* Player = Query.Player.Get();
    UWorld* World = Player ? Player->GetWorld() : nullptr;
    if (!World) return Options;

    // Scans is keyed by weak world pointers, so entries of destroyed worlds are removed here. This
    // comes before FindOrAdd because the reference taken there must not be disturbed by later
    // changes to the map.
    for (auto It = Scans.CreateIterator(); It; ++It)
    {
        if (!It.Key().IsValid()) It.RemoveCurrent();
    }
    Scans.Compact();
    FRZ_ActorClassScanState& Scan = Scans.FindOrAdd(World);

    const double Start = FPlatformTime::Seconds();
    // A new scan starts when none is running and either nothing was published yet or the refresh
    // time has come. If a scan finished in a call that began at 100.0 with RefreshSeconds at 1.0,
    // the next one starts with the first call at or after 101.0.
    if (!Scan.bScanning && (!Scan.Published.IsSet() || (Scan.NextRefresh.IsSet() && Start >= *Scan.NextRefresh)))
    {
        Scan.LevelIndex = 0;
        Scan.ActorIndex = 0;
        Scan.Building.Reset();
        Scan.bScanning = true;
    }
    const TArray<TObjectPtr<ULevel>>& Levels = World->GetLevels();
    // A call stops at the step limit or the time limit, whichever comes first, and the next call
    // resumes from LevelIndex and ActorIndex. Moving to the next level costs a step too: a level
    // with 3 actors takes 4 steps.
    for (int32 Step = 0; Scan.bScanning && Step < ScanStepsPerCall && FPlatformTime::Seconds() < Start + ScanSecondsPerCall; ++Step)
    {
        // Running past the last level is how the scan ends. The indices are checked afresh at each
        // step because levels and actors may have changed since the previous call.
        if (!Levels.IsValidIndex(Scan.LevelIndex)) break;
        const ULevel* Level = Levels[Scan.LevelIndex];
        if (Level && Scan.ActorIndex < Level->Actors.Num())
        {
            const AActor* Actor = Level->Actors[Scan.ActorIndex++];
            // Only the class name is kept, in a set, so a hundred actors of one class give one
            // option.
            if (Actor && !Actor->IsGarbage()) Scan.Building.Add(Actor->GetClass()->GetName());
            continue;
        }
        Scan.ActorIndex = 0;
        ++Scan.LevelIndex;
    }
    if (Scan.bScanning && !Levels.IsValidIndex(Scan.LevelIndex))
    {
        // The finished set replaces the published one in a single move, so readers never get a
        // half-built refresh.
        Scan.Published = MoveTemp(Scan.Building);
        Scan.Building.Reset();
        Scan.bScanning = false;
        Scan.NextRefresh.Reset();
        if (RefreshSeconds.IsSet()) Scan.NextRefresh = Start + *RefreshSeconds;
    }

    // During the first scan the partial set is shown, so the list grows from call to call. In
    // later scans the previous full list stays visible until the new one is done.
    const TSet<FString>& Names = Scan.Published.IsSet() ? *Scan.Published : Scan.Building;
    Options.Reserve(Names.Num());
    for (const FString& Name : Names)
    {
        FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
        Option.Value = Name;
        Option.Label = Name;
        Option.Detail = TEXT("ActorClass:") + Name;
        Option.Identity = FName(*Name);
    }
    return Options;
}

// Just reads the state and does not advance the scan; that happens only in
// Complete_Implementation.
bool URZ_ConsoleActorClassProvider::IsPending(const FRZ_ConsoleValueContext& Query) const
{
    const APlayerController* Player = Query.Player.Get();
    const FRZ_ActorClassScanState* Scan = Player && Player->GetWorld() ? Scans.Find(Player->GetWorld()) : nullptr;
    return Scan && Scan->bScanning;
}

UClass* URZ_ConsoleActorClassProvider::FindClassByName(const FString& Name)
{
    if (Name.IsEmpty()) return nullptr;
    if (UClass* Class = FindFirstObject<UClass>(*Name)) return Class;
    // Classes generated from blueprints carry the suffix _C, so "BP_Crate" is tried as typed and
    // then as "BP_Crate_C". Both lookups find loaded classes only.
    return Name.StartsWith(TEXT("BP_"), ESearchCase::IgnoreCase) ? FindFirstObject<UClass>(*(Name + TEXT("_C"))) : nullptr;
}

void URZ_ConsoleActorClassProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    BuildWorldPreview(Context, Option.Value, [&](UWorld& World, APlayerController& Player) {
        UClass* Class = FindClassByName(Option.Value);
        if (!Class || !Class->IsChildOf(AActor::StaticClass())) return;

        const APawn* Pawn = Player.GetPawn();
        const FVector From = Pawn ? ActorPosition(*Pawn) : FVector::ZeroVector;
        const double Start = FPlatformTime::Seconds();
        int32 Visited = 0;
        int32 Count = 0;
        const AActor* Nearest = nullptr;
        double NearestDistance = 0.0;
        for (const ULevel* Level : World.GetLevels())
        {
            if (!Level || bLimited) continue;
            for (const AActor* Actor : Level->Actors)
            {
                // The limits are tested before an actor is read, so bLimited is set only when at
                // least one more entry was left unread. The outer loop then skips the remaining
                // levels.
                if (Visited >= PreviewActorLimit || Count >= PreviewMatchLimit || FPlatformTime::Seconds() > Start + PreviewSeconds)
                {
                    bLimited = true;
                    break;
                }
                ++Visited;
                if (!Actor || Actor->IsGarbage() || !Actor->GetClass()->IsChildOf(Class)) continue;
                ++Count;
                // Squared distance is enough for comparing. Without a pawn every distance is 0, so
                // the first match stays as the nearest.
                const double Distance = Pawn ? FVector::DistSquared(From, ActorPosition(*Actor)) : 0.0;
                if (!Nearest || Distance < NearestDistance)
                {
                    Nearest = Actor;
                    NearestDistance = Distance;
                }
            }
        }
        // With 12 matches the row reads "12 instances including subclasses", or "12+ inspected
        // instances including subclasses" when the walk was cut short.
        Add(Class->GetName(), FString::Printf(TEXT("%d%s instances including subclasses"), Count, bLimited ? TEXT("+ inspected") : TEXT("")), 0);
        if (Nearest) Add(bLimited ? TEXT("Nearest inspected") : TEXT("Nearest"), Nearest->GetName() + TEXT(" | ") + PositionText(ActorPosition(*Nearest)), 0);
        Add(TEXT("Random teleport"), TEXT("Chooses from matching instances. Previewing does not consume a random roll."), 0);
    });
}
