/*
 * Turns the state of a running world into single lines of text on standard output.
 * PlayerCharacters and GroundUnder gather facts that several reports share; the functions named
 * ...Line build a string and leave the printing to their caller, while the Print functions send
 * theirs through PrintLine, which the file-wide flag GDetailLinesShown can silence. Not everything
 * here only reads: StandNewPlayersOnGround moves characters, GivePlayersSaveComponents adds
 * components and PrintLocations ticks the engine loop before it counts.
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
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "Engine/Texture2D.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "Misc/Crc.h"
#include "PCGVolume.h"
#include "Rendering/SceneCaptureComponent2D.h"
#include "VoxelStampComponent.h"
#include "RZ_CampsiteSubsystem.h"
#include "ActorPopulation/RZ_EncounterSpawner.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "UObject/UObjectIterator.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"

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

// Puts the count in front of the names, in the order given: A and B under the title Modules print
// as "Modules (2): A, B", and an empty list as "Modules (0):".
void PrintList(const char* Title, const std::vector<std::string>& Names)
{
    std::string Line;
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        // The first separator carries the space after the colon, since the format below has none;
        // that keeps an empty list free of a trailing blank.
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

// Consumes Args, so each caller starts and ends its own list and must not read it afterwards. The
// newline is added here, so formats come without one.
void PrintFormatted(const char* Format, va_list Args)
{
    std::vprintf(Format, Args);
    std::fputc('\n', stdout);
    // The C library buffers a pipe or file in blocks; without the flush a line could sit there
    // long after it was printed.
    std::fflush(stdout);
}
}

void PrintLine(const char* Format, ...)
{
    // Leaves before va_start, so no va_end is owed. The caller's arguments are evaluated all the
    // same: a silenced PrintPlayers still sweeps for the ground.
    if (!GDetailLinesShown) return;
    va_list Args;
    va_start(Args, Format);
    PrintFormatted(Format, Args);
    va_end(Args);
}

// Does not look at GDetailLinesShown, so it prints inside a scope that silences PrintLine too.
void PrintSummaryLine(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    PrintFormatted(Format, Args);
    va_end(Args);
}

// bPrevious takes the old flag in the initializer list, before the body overwrites it. Scopes
// therefore nest: a shown scope inside a hidden one prints, and its end hides the lines again.
// They must end in reverse order of creation, as local objects do.
FScopedDetailLines::FScopedDetailLines(bool bShown) : bPrevious(GDetailLinesShown)
{
    GDetailLinesShown = bShown;
}

FScopedDetailLines::~FScopedDetailLines()
{
    GDetailLinesShown = bPrevious;
}

int32 WorldSeedOf(UWorld* World)
{
    ARZ_WorldSeedSubsystemActor* Actor = World ? URZ_WorldSeedSubsystem::GetWorldSeedActor(World) : nullptr;
    // -1 stands for both a null world and a world that has no seed actor yet.
    return Actor ? Actor->WorldSeed : -1;
}

// The player state is what tells a player's character from a creature; PrintCreatures applies the
// opposite test. The array holds raw pointers that keep nothing alive, so use it at once instead
// of storing it across frames.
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

// Character is dereferenced before any check and must not be null; a null World gives an unset
// result. The answer is where the centre of the capsule comes to rest, not the point of contact,
// so it compares directly with the actor's location. With Height 2.4 and a character at Z=100 the
// sweep runs from 102.4 down to 97.6.
std::optional<FVector> GroundUnder(UWorld* World, const ACharacter* Character, double Height)
{
    const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    if (!World || !Capsule) return std::nullopt;
    const FVector At = Character->GetActorLocation();
    FCollisionQueryParams Params(FName(TEXT("StandOnGround")), false, Character);
    // The sweep runs on the pawn channel, where another player's capsule could stop it and pass
    // for a floor. Creatures are not ignored.
    for (ACharacter* Other : PlayerCharacters(World)) Params.AddIgnoredActor(Other);
    const FCollisionShape Shape = FCollisionShape::MakeCapsule(Capsule->GetScaledCapsuleRadius(), Capsule->GetScaledCapsuleHalfHeight());
    FHitResult Hit;
    // A valid blocking hit also excludes a sweep that begins inside geometry, so a start buried in
    // rock counts as no ground.
    if (!World->SweepSingleByChannel(Hit, At + FVector(0.0, 0.0, Height), At - FVector(0.0, 0.0, Height), FQuat::Identity, ECC_Pawn, Shape, Params) ||
        !Hit.IsValidBlockingHit())
    {
        return std::nullopt;
    }
    return Hit.Location;
}

// Meant to be called repeatedly: a character enters Placed only once ground was found, so one
// whose terrain is not there yet is tried again on the next call. The keys are weak, so a
// destroyed character is not kept alive and its successor is placed anew.
void FPlayerGrounding::StandNewPlayersOnGround(UWorld* World)
{
    for (ACharacter* Character : PlayerCharacters(World))
    {
        const bool bMovedHere = Character->GetLocalRole() == ROLE_Authority || Character->GetLocalRole() == ROLE_AutonomousProxy;
        // Simulated copies of other players are left alone, since their position comes from the
        // server and a local move would be overwritten.
        if (!bMovedHere || Placed.Contains(Character)) continue;
        if (const std::optional<FVector> Ground = GroundUnder(World, Character, 100000.0))
        {
            // Where walking keeps a capsule: over the floor by its hover distance, not touching it (a
            // capsule that touches starts every move inside the floor).
            const double Hover = 0.5 * (UCharacterMovementComponent::MIN_FLOOR_DIST + UCharacterMovementComponent::MAX_FLOOR_DIST);
            // With the engine's usual floor distances of 1.9 and 2.4 the hover is 2.15, within the
            // 2.4 that PlayersLine accepts as standing. The move is not swept, so nothing between
            // the start and the ground stops it.
            Character->SetActorLocation(*Ground + FVector(0.0, 0.0, Hover));
            Placed.Add(Character);
        }
    }
}

// Does nothing while there is no game state, and skips players already served, so it can be called
// again whenever players may have joined.
void GivePlayersSaveComponents(UWorld* World)
{
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    if (!GameState) return;
    for (APlayerState* PlayerState : GameState->PlayerArray)
    {
        if (!IsValid(PlayerState) || PlayerState->FindComponentByClass<URZ_PlayerSaveComponent>()) continue;
        URZ_PlayerSaveComponent* Component = NewObject<URZ_PlayerSaveComponent>(PlayerState, TEXT("PlayerSaveComponent"));
        // A component made at run time takes no part in the world until it is registered.
        Component->RegisterComponent();
    }
}

// The two numbers have different sources: the first counts player states, the second characters.
// "Players: 2, pawns on ground: 1" can mean that one player is in the air or has no character yet.
FString PlayersLine(UWorld* World)
{
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    const int32 Players = GameState ? GameState->PlayerArray.Num() : 0;
    int32 OnGround = 0;
    for (ACharacter* Character : PlayerCharacters(World))
    {
        const std::optional<FVector> Floor = GroundUnder(World, Character, 2.4);
        // The sweep starts 2.4 above the character and ends 2.4 below it. A capsule hovering 2.15
        // over the floor comes to rest 2.15 lower and counts; the small tolerance absorbs rounding
        // at the limit.
        if (Floor && FVector::Dist(*Floor, Character->GetActorLocation()) <= 2.4 + UE_KINDA_SMALL_NUMBER) ++OnGround;
    }
    return FString::Printf(TEXT("Players: %d, pawns on ground: %d"), Players, OnGround);
}

// The occupants of an active campsite: the actors it spawned and the avatars seated at its sockets.
int32 CampsiteOccupants(const ARZ_CampsiteAnchorActor& Anchor)
{
    int32 Count = 0;
    // Entries whose actor has been destroyed are passed over.
    for (const AActor* Spawned : Anchor.SpawnedActors) Count += IsValid(Spawned) ? 1 : 0;
    TArray<URZ_TaggedSceneComponent*> Sockets;
    Anchor.GetComponents(Sockets);
    for (const URZ_TaggedSceneComponent* Socket : Sockets)
    {
        for (const USceneComponent* Child : Socket->GetAttachChildren())
        {
            const AActor* Seated = Child ? Child->GetOwner() : nullptr;
            // Three tests keep the count honest: the anchor's own components are no occupants, a
            // spawned actor attached to a socket was already counted above, and only the root
            // component speaks for its actor. Two spawned actors, one of them at a socket, plus
            // one seated avatar make 3.
            Count += Seated && Seated != &Anchor && !Anchor.SpawnedActors.Contains(Seated) && Seated->GetRootComponent() == Child ? 1 : 0;
        }
    }
    return Count;
}

// ", N campsites" with the active campsites by kind ("(Campsite.Kind.A 1, ...)", kinds by name) and
// their occupants.
FString CampsitesPart(UWorld* World)
{
    const URZ_CampsiteSubsystem* Campsites = UWorld::GetSubsystem<URZ_CampsiteSubsystem>(World);
    TMap<FString, int32> ByKind;
    int32 Total = 0;
    int32 Occupants = 0;
    // Without the subsystem the loop runs over an empty array, and the result is ", 0 campsites".
    for (const ARZ_CampsiteAnchorActor* Anchor : Campsites ? Campsites->RegisteredAnchorActors : TArray<TObjectPtr<ARZ_CampsiteAnchorActor>>())
    {
        // An anchor can be registered with no active campsite; such an anchor adds to none of the
        // totals.
        if (!IsValid(Anchor) || !Anchor->ActiveCampsiteData) continue;
        ++ByKind.FindOrAdd(Anchor->ActiveCampsiteData->CampsiteTag.ToString());
        ++Total;
        Occupants += CampsiteOccupants(*Anchor);
    }
    FString Part = FString::Printf(TEXT(", %d campsite%s"), Total, Total == 1 ? TEXT("") : TEXT("s"));
    if (Total == 0) return Part;
    TArray<FString> Kinds;
    ByKind.GetKeys(Kinds);
    // A map promises no order by key, so the kinds are sorted to make equal worlds give equal
    // lines.
    Kinds.Sort();
    FString List;
    for (const FString& Kind : Kinds) List += FString::Printf(TEXT("%s%s %d"), List.IsEmpty() ? TEXT("") : TEXT(", "), *Kind, ByKind[Kind]);
    return Part + FString::Printf(TEXT(" (%s) with %d occupant%s"), *List, Occupants, Occupants == 1 ? TEXT("") : TEXT("s"));
}

// ", N encounters of M characters" with the characters the encounter spawners spawned by kind (their
// character tags, "(Character.A 1, ...)", kinds by name); an encounter counts once one of its
// characters stands.
FString EncountersPart(UWorld* World)
{
    // The same text the count of zero gives further down, so callers see no difference.
    if (!World) return TEXT(", 0 encounters");
    TMap<FString, int32> ByKind;
    int32 Encounters = 0;
    int32 Characters = 0;
    for (TActorIterator<ARZ_EncounterSpawner> It(World); It; ++It)
    {
        int32 Standing = 0;
        for (const TWeakObjectPtr<ACharacter>& Character : It->SpawnedCharacters)
        {
            // The list holds weak pointers, which go stale when a character is destroyed. Spawners
            // with 2, 0 and 1 characters left give "2 encounters of 3 characters".
            if (!Character.IsValid()) continue;
            ++Standing;
            ++ByKind.FindOrAdd(URZ_CharacterFunctionLibrary::GetCharacterTag(Character.Get()).ToString());
        }
        Encounters += Standing > 0 ? 1 : 0;
        Characters += Standing;
    }
    FString Part = FString::Printf(TEXT(", %d encounter%s"), Encounters, Encounters == 1 ? TEXT("") : TEXT("s"));
    if (Encounters == 0) return Part;
    TArray<FString> Kinds;
    ByKind.GetKeys(Kinds);
    Kinds.Sort();
    FString List;
    for (const FString& Kind : Kinds) List += FString::Printf(TEXT("%s%s %d"), List.IsEmpty() ? TEXT("") : TEXT(", "), *Kind, ByKind[Kind]);
    return Part + FString::Printf(TEXT(" of %d character%s (%s)"), Characters, Characters == 1 ? TEXT("") : TEXT("s"), *List);
}

// Both appended parts bring their own leading comma, so they follow the actor count directly. With
// nothing present the line ends in "0 actors around players, 0 encounters, 0 campsites".
FString PopulationLine(UWorld* World)
{
    const URZ_ProximitySpawningSubsystem* Spawning = UWorld::GetSubsystem<URZ_ProximitySpawningSubsystem>(World);
    return FString::Printf(TEXT("Population: %d records, %d actors around players%s%s"), Spawning ? Spawning->GetRecordCount() : 0,
                           Spawning ? Spawning->GetSpawnedActorCount() : 0, *EncountersPart(World), *CampsitesPart(World));
}

FString InteractableFoliageLine(UWorld* World)
{
    int32 Instances = 0;
    int32 Components = 0;
    for (const URZ_InteractableFoliageStaticMeshComponent* Foliage : TObjectRange<URZ_InteractableFoliageStaticMeshComponent>())
    {
        // The object range covers the whole process, so templates and components of other worlds
        // turn up in it. Those that have not begun play are left out as well.
        if (!IsValid(Foliage) || Foliage->IsTemplate() || Foliage->GetWorld() != World || !Foliage->HasBegunPlay()) continue;
        Instances += Foliage->GetInstanceCount();
        ++Components;
    }
    int32 Replaced = 0;
    if (const URZ_FoliageReplacementWorldSubsystem* Replacement = UWorld::GetSubsystem<URZ_FoliageReplacementWorldSubsystem>(World))
    {
        for (const auto& [Cell, PartitionActor] : Replacement->GetFoliagePartitionActors())
        {
            if (IsValid(PartitionActor.Get())) Replaced += PartitionActor->ReplacedInstances.ReplacedInstanceList.Num();
        }
    }
    return FString::Printf(TEXT("Interactable foliage: %d instances in %d components, %d replaced"), Instances, Components, Replaced);
}

namespace
{
// Null and other texture types end as "missing". The checksum covers the raw memory, so it changes
// with the layout of the texels as well as with their colours.
FString TexturePart(const UTexture* Texture)
{
    if (const UTextureRenderTarget2D* Target = Cast<UTextureRenderTarget2D>(Texture))
    {
        const TArray<FLinearColor>& Texels = Target->GetTexels();
        // The length is in bytes: a 2x2 target has 4 texels of four floats each, 64 bytes.
        return FString::Printf(TEXT("%dx%d (CRC %08X)"), Target->SizeX, Target->SizeY,
                               FCrc::MemCrc32(Texels.GetData(), Texels.Num() * static_cast<int32>(sizeof(FLinearColor))));
    }
    if (const UTexture2D* Painted = Cast<UTexture2D>(Texture))
    {
        // 8-bit BGRA: a pixel that is not opaque black carries a micro-biome's colour.
        const TArray<uint8>& Bytes = Painted->GetResourceBytes();
        int32 Coloured = 0;
        // The bound skips an incomplete pixel at the end, and an empty array yields 0.
        for (int32 Offset = 0; Offset + 3 < Bytes.Num(); Offset += 4)
        {
            // The conditional binds last, so the whole "or" decides. Bytes 0,0,0,255 are not
            // counted; 10,0,0,255 is, and so is 0,0,0,0 because its alpha is not 255.
            Coloured += (Bytes[Offset] | Bytes[Offset + 1] | Bytes[Offset + 2]) != 0 || Bytes[Offset + 3] != 255 ? 1 : 0;
        }
        return FString::Printf(TEXT("%dx%d (CRC %08X, %d pixels painted)"), Painted->GetSizeX(), Painted->GetSizeY(),
                               FCrc::MemCrc32(Bytes.GetData(), Bytes.Num()), Coloured);
    }
    return FString(TEXT("missing"));
}

int32 StepTerrainStampCount(UWorld* World)
{
    for (TActorIterator<APCGVolume> It(World); It; ++It)
    {
        // The first volume with the tag settles the answer, even when it has no stamp component;
        // later ones are not looked at.
        if (!It->ActorHasTag(FName(TEXT("StepTerrain")))) continue;
        const UVoxelInstancedStampComponent* Stamps = It->FindComponentByClass<UVoxelInstancedStampComponent>();
        return Stamps ? Stamps->GetNumStamps() : 0;
    }
    return 0;
}
}

FString WorldMapLine(UWorld* World)
{
    const AGameStateBase* State = World ? World->GetGameState() : nullptr;
    const URZ_GeneratedWorldMapManager* Map = State ? State->FindComponentByClass<URZ_GeneratedWorldMapManager>() : nullptr;
    // A missing game state, a missing manager and a map still in the making all give this one
    // text.
    if (!IsValid(Map) || !Map->IsGenerated()) return FString(TEXT("World map: not generated"));
    return FString::Printf(TEXT("World map: biome layer %s, micro-biome layer %s, %d stamps"), *TexturePart(Map->GetLayerTexture(FName(TEXT("BiomeTexture")))),
                           *TexturePart(Map->GetLayerTexture(FName(TEXT("MicroBiomeTexture")))), StepTerrainStampCount(World));
}

void PrintPlayers(UWorld* World)
{
    // The text is passed as an argument and not as the format, so a percent sign in it prints
    // unchanged.
    PrintLine("%s", *PlayersLine(World));
}

void PrintOtherPlayers(UWorld* World)
{
    for (ACharacter* Character : PlayerCharacters(World))
    {
        if (Character->IsLocallyControlled()) continue;
        const FVector At = Character->GetActorLocation();
        PrintLine("Other player at X=%.0f Y=%.0f Z=%.0f", At.X, At.Y, At.Z);
    }
}

void PrintCreatures(UWorld* World)
{
    std::vector<std::string> Lines;
    // A null world prints nothing at all, not even the final count.
    if (!World) return;
    for (TActorIterator<ACharacter> It(World); It; ++It)
    {
        if (!IsValid(*It) || It->GetPlayerState()) continue;
        const FVector At = It->GetActorLocation();
        Lines.push_back(FString::Printf(TEXT("Creature %s at X=%.0f Y=%.0f Z=%.0f"), *It->GetClass()->GetName(), At.X, At.Y, At.Z).ToStdString());
    }
    // The order is that of text, not of numbers: within a class, X=10 comes before X=9.
    std::sort(Lines.begin(), Lines.end());
    for (const std::string& Line : Lines) PrintLine("%s", Line.c_str());
    PrintLine("Creatures seen: %zu", Lines.size());
}

void PrintOwnPawn(const APawn& Pawn)
{
    const FVector At = Pawn.GetActorLocation();
    PrintLine("Own gnome at X=%.0f Y=%.0f Z=%.0f", At.X, At.Y, At.Z);
}

void PrintOwnPlayer(UWorld* World)
{
    for (ACharacter* Character : PlayerCharacters(World))
    {
        if (Character->IsLocallyControlled()) PrintOwnPawn(*Character);
    }
}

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
            // Without an ability system component the array stays empty and the line says
            // "attributes: none". A character that is no ARZ_CharacterBase shows its position
            // alone.
            if (const UAbilitySystemComponent* Abilities = Base->GetTarnwickAbilitySystemComponent()) Abilities->GetAllAttributes(Attributes);
            Line += FString::Printf(TEXT(", attributes:%s"), Attributes.IsEmpty() ? TEXT(" none") : TEXT(""));
            for (const FGameplayAttribute& Attribute : Attributes)
            {
                // Reached only when the array was filled, so the component is known to exist here.
                // Base values leave out what active effects add for a time.
                Line += FString::Printf(TEXT(" %s=%g"), *Attribute.GetName(),
                                        static_cast<double>(Base->GetTarnwickAbilitySystemComponent()->GetNumericAttributeBase(Attribute)));
            }
        }
        PrintLine("%s", *Line);
    }
}

void PrintWorldClock(UWorld* World)
{
    int32 Clocks = 0;
    // Stays -1 when there is no clock actor; with several, the last one visited gives the time,
    // and the count in the line reveals it.
    double Time = -1.0;
    for (TActorIterator<ARZ_TimeOfDaySubsystemActor> It(World); It; ++It)
    {
        ++Clocks;
        Time = It->GameTimeOfDay.CurrentTime;
    }
    PrintLine("World clock: %.6f of the day (clock actors: %d)", Time, Clocks);
}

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
    // Finds or adds the entry for a name. The reference points into the vector and a later call
    // may move its storage, so use it at once.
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
    // Enters each known type with 0 first, so types without a placed location are printed too.
    // With types A and B and three A placed, the lines read "A 3" and "B 0".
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
    // Kept as its own statement: arguments of one call are evaluated in no fixed order, so inside
    // PrintLine the value of Records could be read before the call had set it.
    const uint32 Crc = Locations->ComputePlacementCrc(Records);
    PrintLine("Location placement CRC: %08X (%d records)", Crc, Records);

    TArray<URZ_Location*> Active;
    Locations->GetActiveLocations(Active);
    const int32 Shown =
        static_cast<int32>(std::count_if(Active.begin(), Active.end(), [](const URZ_Location* Location) { return Location && Location->IsLoaded(); }));
    // The number shown stays below the active one when the frame limit above ran out before all
    // content was loaded.
    PrintLine("Locations streamed in around the start: %d of %d (%d shown)", Active.Num(), Placed.Num(), Shown);
}

FString HeightCrcOf(const FString& Line)
{
    const FString Key = TEXT("height CRC ");
    const int32 At = Line.Find(Key);
    // The key is 11 characters long, so a key found at 10 yields characters 21 to 28. Without the
    // key the result is empty, and a line that ends early gives fewer than eight.
    return At == INDEX_NONE ? FString() : Line.Mid(At + Key.Len(), 8);
}

// Despite its name it prints through PrintLine, so a scope that hides the detail lines hides this
// too. The lists keep the order in which the registries hand them out.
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
    // Whatever does not present itself as a variable is listed as a command.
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
