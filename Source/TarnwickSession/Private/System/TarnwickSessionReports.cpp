/*
 * Turns the state of a running game session into report lines on stdout, and readies its players
 * by standing them on the ground and giving them save components. PlayerCharacters is the shared
 * filter: a character with a player state is a player, and one without is a creature. Detail
 * output goes through PrintLine, which a scoped game-thread switch can silence, while
 * PrintSummaryLine ignores that switch. The functions that return strings print nothing
 * themselves; four of them are handed to the summary line objects at the end, which tie them to
 * the run, host and client reports.
 */
#include "System/TarnwickSessionReports.h"

#include "AbilitySystemComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "Components/CapsuleComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagsManager.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCategoryRegistry.h"
#include "Misc/App.h"
#include "Modules/ModuleManager.h"
#include "Physics/CollisionShape.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "System/TarnwickSummaryLines.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace TarnwickSession
{
namespace
{
// How many frames the content levels of the locations streamed in around the start may take to
// be shown once world creation has finished.
constexpr int32 LocationStreamingFrames = 300;

// The separator goes before each name, so an empty list ends at the colon with no trailing space:
// two names give "Modules (2): A, B" and none gives "Modules (0):".
void PrintList(const char* Title, const std::vector<std::string>& Names)
{
    std::string Line;
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        Line += (Index == 0 ? " " : ", ");
        Line += Names[Index];
    }
    PrintLine("%s (%zu):%s", Title, Names.size(), Line.c_str());
}
}

namespace
{
// Game thread only, as every session is.
bool GDetailLinesShown = true;

// Adds the newline itself, so formats are passed without one. The flush makes each line visible at
// once even when stdout is a pipe or file, where it would otherwise sit in a buffer. Args is used
// up here, but the caller still has to end it.
void PrintFormatted(const char* Format, va_list Args)
{
    std::vprintf(Format, Args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}

void PrintLine(const char* Format, ...)
{
    // Tested before va_start, so the early return leaves no argument list open. Callers still
    // evaluate their arguments when the line is hidden.
    if (!GDetailLinesShown) return;
    va_list Args;
    va_start(Args, Format);
    PrintFormatted(Format, Args);
    va_end(Args);
}

void PrintSummaryLine(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    PrintFormatted(Format, Args);
    va_end(Args);
}

// Keeps the earlier value rather than assuming true, so scopes can nest: an inner scope that shows
// lines inside an outer one that hides them goes back to hidden when it ends.
FScopedDetailLines::FScopedDetailLines(bool bShown) : bPrevious(GDetailLinesShown)
{
    GDetailLinesShown = bShown;
}

FScopedDetailLines::~FScopedDetailLines()
{
    GDetailLinesShown = bPrevious;
}

// Gives -1 both for a null world and for a world without a seed actor, so callers can't tell these
// apart, nor either of them from a stored seed of -1.
int32 WorldSeedOf(UWorld* World)
{
    ARZ_WorldSeedSubsystemActor* Actor = World ? URZ_WorldSeedSubsystem::GetWorldSeedActor(World) : nullptr;
    return Actor ? Actor->WorldSeed : -1;
}

// Also finds characters controlled from other machines, since it asks for a player state and not
// for a local controller. The order is that of the actor iterator, and a null world gives an empty
// array.
TArray<ACharacter*> PlayerCharacters(UWorld* World)
{
    TArray<ACharacter*> Characters;
    if (!World) return Characters;
    for (TActorIterator<ACharacter> It(World); It; ++It)
    {
        if (IsValid(*It) && It->GetPlayerState()) Characters.Add(*It);
    }
    return Characters;
}

// Sweeps the character's own capsule, upright, from Height above it to Height below. The result is
// where the capsule's centre comes to rest, not the point on the floor, so it can be compared with
// or used as an actor location directly. Character must not be null.
std::optional<FVector> GroundUnder(UWorld* World, const ACharacter* Character, double Height)
{
    const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    if (!World || !Capsule) return std::nullopt;
    const FVector At = Character->GetActorLocation();
    FCollisionQueryParams Params(FName(TEXT("StandOnGround")), false, Character);
    // Without this, players who start on the same spot would be found as ground and stood on top
    // of each other.
    for (ACharacter* Other : PlayerCharacters(World)) Params.AddIgnoredActor(Other);
    const FCollisionShape Shape = FCollisionShape::MakeCapsule(Capsule->GetScaledCapsuleRadius(), Capsule->GetScaledCapsuleHalfHeight());
    FHitResult Hit;
    // IsValidBlockingHit also rejects a sweep that starts inside something solid, because such a
    // hit gives no usable resting place.
    if (!World->SweepSingleByChannel(Hit, At + FVector(0.0, 0.0, Height), At - FVector(0.0, 0.0, Height), FQuat::Identity, ECC_Pawn, Shape, Params) ||
        !Hit.IsValidBlockingHit())
    {
        return std::nullopt;
    }
    return Hit.Location;
}

// Places each character once and then leaves it alone, so repeated calls pick up late joiners
// without pulling back players who have walked off. A character with no ground under it yet is not
// recorded and is tried again on the next call.
void FPlayerGrounding::StandNewPlayersOnGround(UWorld* World)
{
    for (ACharacter* Character : PlayerCharacters(World))
    {
        // Only the server's copy or the player's own copy may be moved here. A simulated copy
        // takes its position from the server.
        const bool bMovedHere = Character->GetLocalRole() == ROLE_Authority || Character->GetLocalRole() == ROLE_AutonomousProxy;
        if (!bMovedHere || Placed.Contains(Character)) continue;
        // The sweep comes down from far above, so the first blocking surface met from the top
        // counts as ground, even if it lies above the character.
        if (const std::optional<FVector> Ground = GroundUnder(World, Character, 100000.0))
        {
            // Where walking keeps a capsule: over the floor by its hover distance, not touching it (a
            // capsule that touches starts every move inside the floor).
            const double Hover = 0.5 * (UCharacterMovementComponent::MIN_FLOOR_DIST + UCharacterMovementComponent::MAX_FLOOR_DIST);
            // The engine's floor distances are 1.9 and 2.4, so the capsule ends up 2.15 above its
            // contact position.
            Character->SetActorLocation(*Ground + FVector(0.0, 0.0, Hover));
            Placed.Add(Character);
        }
    }
}

// Can be called repeatedly: a player state that already has the component is skipped. The player
// state is the component's outer, and a component created at run time takes no part in the world
// until it is registered.
void GivePlayersSaveComponents(UWorld* World)
{
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    if (!GameState) return;
    for (APlayerState* PlayerState : GameState->PlayerArray)
    {
        if (!IsValid(PlayerState) || PlayerState->FindComponentByClass<URZ_PlayerSaveComponent>()) continue;
        URZ_PlayerSaveComponent* Component = NewObject<URZ_PlayerSaveComponent>(PlayerState, TEXT("PlayerSaveComponent"));
        Component->RegisterComponent();
    }
}

// The two numbers have different sources: player states in the game state, and characters that
// have a player state. A player without a character therefore counts only in the first.
FString PlayersLine(UWorld* World)
{
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    const int32 Players = GameState ? GameState->PlayerArray.Num() : 0;
    int32 OnGround = 0;
    for (ACharacter* Character : PlayerCharacters(World))
    {
        // The short reach is what makes this a standing test. A pawn hovering at 2.15 finds its
        // floor within 2.4 and counts; one that is 10 above the floor finds nothing.
        const std::optional<FVector> Floor = GroundUnder(World, Character, 2.4);
        if (Floor && FVector::Dist(*Floor, Character->GetActorLocation()) <= 2.4 + UE_KINDA_SMALL_NUMBER) ++OnGround;
    }
    return FString::Printf(TEXT("Players: %d, pawns on ground: %d"), Players, OnGround);
}

// Complements OwnPlayerLines: the local control test sends each player character to exactly one of
// the two.
TArray<FString> OtherPlayerLines(UWorld* World)
{
    TArray<FString> Lines;
    for (ACharacter* Character : PlayerCharacters(World))
    {
        if (Character->IsLocallyControlled()) continue;
        const FVector At = Character->GetActorLocation();
        Lines.Add(FString::Printf(TEXT("Other player at X=%.0f Y=%.0f Z=%.0f"), At.X, At.Y, At.Z));
    }
    return Lines;
}

void PrintOtherPlayers(UWorld* World)
{
    for (const FString& Line : OtherPlayerLines(World)) PrintLine("%s", *Line);
}

// A null world gives no lines at all, while a world without creatures still gives "Creatures seen:
// 0".
TArray<FString> CreatureLines(UWorld* World)
{
    TArray<FString> Lines;
    if (!World) return Lines;
    std::vector<std::string> Creatures;
    for (TActorIterator<ACharacter> It(World); It; ++It)
    {
        if (!IsValid(*It) || It->GetPlayerState()) continue;
        const FVector At = It->GetActorLocation();
        Creatures.push_back(FString::Printf(TEXT("Creature %s at X=%.0f Y=%.0f Z=%.0f"), *It->GetClass()->GetName(), At.X, At.Y, At.Z).ToStdString());
    }
    // Sorted as text, so the lines don't depend on the order in which actors are iterated. The
    // total is added afterwards to keep it last.
    std::sort(Creatures.begin(), Creatures.end());
    for (const std::string& Line : Creatures) Lines.Add(FString(Line.c_str()));
    Lines.Add(FString::Printf(TEXT("Creatures seen: %zu"), Creatures.size()));
    return Lines;
}

FString OwnPawnLine(const APawn& Pawn)
{
    const FVector At = Pawn.GetActorLocation();
    return FString::Printf(TEXT("Own gnome at X=%.0f Y=%.0f Z=%.0f"), At.X, At.Y, At.Z);
}

TArray<FString> OwnPlayerLines(UWorld* World)
{
    TArray<FString> Lines;
    for (ACharacter* Character : PlayerCharacters(World))
    {
        if (Character->IsLocallyControlled()) Lines.Add(OwnPawnLine(*Character));
    }
    return Lines;
}

// Characters not derived from ARZ_CharacterBase get their position only. Attribute values are base
// values, without temporary modifiers.
void PrintPlayerCharacters(UWorld* World)
{
    for (ACharacter* Character : PlayerCharacters(World))
    {
        const FVector At = Character->GetActorLocation();
        FString Line = FString::Printf(TEXT("Player character at X=%.1f Y=%.1f Z=%.1f"), At.X, At.Y, At.Z);
        if (const ARZ_CharacterBase* Base = Cast<ARZ_CharacterBase>(Character))
        {
            Line += FString::Printf(TEXT(", start equipment %s"), Base->HasInitializedStartEquipment ? TEXT("given") : TEXT("not given"));
            TArray<FGameplayAttribute> Attributes;
            // Without an ability component the array stays empty, so the loop below, which fetches
            // the component again unchecked, doesn't run.
            if (const UAbilitySystemComponent* Abilities = Base->GetTarnwickAbilitySystemComponent()) Abilities->GetAllAttributes(Attributes);
            Line += FString::Printf(TEXT(", attributes:%s"), Attributes.IsEmpty() ? TEXT(" none") : TEXT(""));
            for (const FGameplayAttribute& Attribute : Attributes)
            {
                Line += FString::Printf(TEXT(" %s=%g"), *Attribute.GetName(),
                                        static_cast<double>(Base->GetTarnwickAbilitySystemComponent()->GetNumericAttributeBase(Attribute)));
            }
        }
        PrintLine("%s", *Line);
    }
}

// With no clock actor the time prints as -1.000000; with several, the last one iterated supplies
// it. World must not be null.
void PrintWorldClock(UWorld* World)
{
    int32 Clocks = 0;
    double Time = -1.0;
    for (TActorIterator<ARZ_TimeOfDaySubsystemActor> It(World); It; ++It)
    {
        ++Clocks;
        Time = It->GameTimeOfDay.CurrentTime;
    }
    PrintLine("World clock: %.6f of the day (clock actors: %d)", Time, Clocks);
}

// This report advances the engine: it ticks until no location is loading or the frame limit is
// reached, then reports whatever state it finds.
void PrintLocations(FEngineLoop& Loop, UWorld* World, float StepSeconds)
{
    URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World);
    if (!Locations)
    {
        PrintLine("Locations placed: none (the world has no locations registry)");
        return;
    }
    // The content levels of the active locations come in over frames.
    for (int32 Frame = 0; Frame < LocationStreamingFrames && !Locations->LoadingLocations.IsEmpty(); ++Frame)
    {
        Loop.Tick(StepSeconds);
    }

    std::vector<std::pair<std::string, int32>> Counts;
    // Finds or adds the row for a name. The reference points into the vector, and a later call
    // that adds a row may move the storage, so use it at once and don't keep it.
    auto CountOf = [&Counts](const std::string& Name) -> int32& {
        for (auto& Entry : Counts)
        {
            if (Entry.first == Name) return Entry.second;
        }
        return Counts.emplace_back(Name, 0).second;
    };
    TArray<FPrimaryAssetId> TypeIds;
    if (UAssetManager* Assets = UAssetManager::GetIfInitialized())
    {
        Assets->GetPrimaryAssetIdList(URZ_LocationPrimaryDataAsset::LocationAssetType, TypeIds);
    }
    // Called only to create a row at zero, so that types with no placement are listed too. With
    // types A and B and two placed B, the output is "A 0" and "B 2". This relies on the asset id
    // name matching the asset's object name used below.
    for (const FPrimaryAssetId& Id : TypeIds) CountOf(Id.PrimaryAssetName.ToString().ToStdString());
    TArray<URZ_Location*> Placed;
    Locations->GetAllLocations(Placed);
    for (const URZ_Location* Location : Placed)
    {
        if (const URZ_LocationPrimaryDataAsset* Type = Location ? Location->GetLocationAsset() : nullptr) ++CountOf(Type->GetName().ToStdString());
    }
    std::sort(Counts.begin(), Counts.end());
    for (const auto& [Name, Count] : Counts) PrintLine("Locations placed: %s %d", Name.c_str(), Count);

    int32 Records = 0;
    const uint32 Crc = Locations->ComputePlacementCrc(Records);
    PrintLine("Location placement CRC: %08X (%d records)", Crc, Records);

    TArray<URZ_Location*> Active;
    Locations->GetActiveLocations(Active);
    // Active locations may still be loading, for instance when the frame limit ran out, so the
    // shown count can be lower than the active one.
    const int32 Shown =
        static_cast<int32>(std::count_if(Active.begin(), Active.end(), [](const URZ_Location* Location) { return Location && Location->IsLoaded(); }));
    PrintLine("Locations streamed in around the start: %d of %d (%d shown)", Active.Num(), Placed.Num(), Shown);
}

// Returns the eight characters after the key, so "height CRC 1A2B3C4D, done" gives "1A2B3C4D". A
// line without the key gives an empty string, and one that ends early gives fewer characters.
FString HeightCrcOf(const FString& Line)
{
    const FString Key = TEXT("height CRC ");
    const int32 At = Line.Find(Key);
    return At == INDEX_NONE ? FString() : Line.Mid(At + Key.Len(), 8);
}

// Everything here goes through PrintLine, so the whole listing vanishes while detail lines are
// hidden.
void PrintSummary()
{
    PrintLine("%s", FApp::GetProjectName());

    std::vector<std::string> Modules;
    for (const FName& Name : FModuleManager::Get().GetRegisteredModuleNames())
    {
        Modules.push_back(Name.ToString().ToStdString());
    }
    PrintList("Modules", Modules);

    std::vector<std::string> Categories;
    FLogCategoryRegistry::Get().ForEach([&](FLogCategoryBase& Category) { Categories.push_back(Category.GetCategoryNameText()); });
    PrintList("Log categories", Categories);

    std::vector<std::string> Variables;
    std::vector<std::string> Commands;
    // AsVariable returns null for a console command, which is what sorts each object into one of
    // the two lists.
    IConsoleManager::Get().ForEachConsoleObjectThatStartsWith(
        FConsoleObjectVisitor::CreateLambda([&](const TCHAR* Name, IConsoleObject* Object) { (Object->AsVariable() ? Variables : Commands).push_back(Name); }));
    PrintList("Console variables", Variables);
    PrintList("Console commands", Commands);

    std::vector<std::string> Tags;
    for (const FGameplayTag& Tag : UGameplayTagsManager::Get().GetAllTags())
    {
        Tags.push_back(Tag.ToString().ToStdString());
    }
    PrintList("Gameplay tags", Tags);
}
}

namespace TarnwickSession
{
namespace
{
// The session's own lines of the reports, among the areas' lines: the players at every end, what a
// host and a client see of the other players and the creatures, and a client's own gnome.
const FTarnwickSummaryLine GPlayersLine(TEXT("Session.Players"),
                                        {{ETarnwickReport::RunEnd, 100}, {ETarnwickReport::HostEnd, 700}, {ETarnwickReport::ClientEnd, 600}},
                                        &PlayersLine);
// Passes the function's address, so the lines are built when a report asks for them and not during
// static initialisation, when there is no world yet.
const FTarnwickSummaryLine GOtherPlayersLines(TEXT("Session.OtherPlayers"), {{ETarnwickReport::HostEnd, 400}, {ETarnwickReport::ClientEnd, 200}},
                                              &OtherPlayerLines);
const FTarnwickSummaryLine GCreatureLines(TEXT("Session.Creatures"), {{ETarnwickReport::HostEnd, 500}, {ETarnwickReport::ClientEnd, 300}},
                                          &CreatureLines);
// Tied to the client report alone; a host's own pawn shows up only in the counts of the players
// line.
const FTarnwickSummaryLine GOwnGnomeLines(TEXT("Session.OwnGnome"), {{ETarnwickReport::ClientEnd, 100}}, &OwnPlayerLines);
}
}
