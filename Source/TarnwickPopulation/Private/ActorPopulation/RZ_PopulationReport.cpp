/*
 * Builds a one-line summary of what the population systems have placed in a world, and registers
 * it as a summary line. The description joins the record and actor counts of the proximity
 * spawning subsystem with a part for encounters and a part for campsites. Each part walks the live
 * objects afresh and keeps no state between calls, so the text shows the moment of the call. A
 * missing subsystem shows up as zero counts, not as a missing part.
 */
#include "ActorPopulation/RZ_PopulationReport.h"

#include "ActorPopulation/RZ_EncounterSpawner.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Character.h"
#include "RZ_CampsiteSubsystem.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "System/TarnwickSummaryLines.h"

namespace
{
// The occupants of an active campsite: the actors it spawned and the avatars seated at its sockets.
int32 CampsiteOccupants(const ARZ_CampsiteAnchorActor& Anchor)
{
    int32 Count = 0;
    // Destroyed actors may still be in the list, so only valid ones count.
    for (const AActor* Spawned : Anchor.SpawnedActors) Count += IsValid(Spawned) ? 1 : 0;
    TArray<URZ_TaggedSceneComponent*> Sockets;
    Anchor.GetComponents(Sockets);
    for (const URZ_TaggedSceneComponent* Socket : Sockets)
    {
        for (const USceneComponent* Child : Socket->GetAttachChildren())
        {
            const AActor* Seated = Child ? Child->GetOwner() : nullptr;
            // An actor counts only through its root component, so one with several components on
            // the sockets is not counted twice. Spawned actors were counted above and are left out
            // here: two spawned actors, one of them attached to a socket, plus one seated avatar
            // make 3.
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
    // Without the subsystem the loop runs over an empty array. The conditional yields a temporary,
    // which the range-based for keeps alive until the loop ends.
    for (const ARZ_CampsiteAnchorActor* Anchor : Campsites ? Campsites->RegisteredAnchorActors : TArray<TObjectPtr<ARZ_CampsiteAnchorActor>>())
    {
        // A registered anchor without active data is an empty campsite and adds neither to the
        // total nor to the occupants.
        if (!IsValid(Anchor) || !Anchor->ActiveCampsiteData) continue;
        ++ByKind.FindOrAdd(Anchor->ActiveCampsiteData->CampsiteTag.ToString());
        ++Total;
        Occupants += CampsiteOccupants(*Anchor);
    }
    FString Part = FString::Printf(TEXT(", %d campsite%s"), Total, Total == 1 ? TEXT("") : TEXT("s"));
    if (Total == 0) return Part;
    TArray<FString> Kinds;
    ByKind.GetKeys(Kinds);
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
    if (!World) return TEXT(", 0 encounters");
    TMap<FString, int32> ByKind;
    int32 Encounters = 0;
    int32 Characters = 0;
    for (TActorIterator<ARZ_EncounterSpawner> It(World); It; ++It)
    {
        int32 Standing = 0;
        for (const TWeakObjectPtr<ACharacter>& Character : It->SpawnedCharacters)
        {
            // The spawner's weak pointers can outlive their characters, so stale ones are passed
            // over.
            if (!Character.IsValid()) continue;
            ++Standing;
            ++ByKind.FindOrAdd(URZ_CharacterFunctionLibrary::GetCharacterTag(Character.Get()).ToString());
        }
        // Spawners with 3, 0 and 2 standing characters give 2 encounters of 5 characters. Each
        // standing character also adds one to its kind, so the kinds sum to the same 5.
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

// Takes the address of the function, not a finished text, because this object is built during
// static initialisation, when no world need exist yet.
const FTarnwickSummaryLine GPopulationLine(TEXT("Population.Spawning"), {{ETarnwickReport::NewWorld, 300}, {ETarnwickReport::HostEnd, 100}},
                                           &RZPopulationReport::DescribePopulation);
}

// With 12 records, 7 actors and nothing else active this reads "Population: 12 records, 7 actors
// around players, 0 encounters, 0 campsites". The parts bring their own leading comma, so the
// format has none before them.
FString RZPopulationReport::DescribePopulation(UWorld* World)
{
    const URZ_ProximitySpawningSubsystem* Spawning = UWorld::GetSubsystem<URZ_ProximitySpawningSubsystem>(World);
    return FString::Printf(TEXT("Population: %d records, %d actors around players%s%s"), Spawning ? Spawning->GetRecordCount() : 0,
                           Spawning ? Spawning->GetSpawnedActorCount() : 0, *EncountersPart(World), *CampsitesPart(World));
}
