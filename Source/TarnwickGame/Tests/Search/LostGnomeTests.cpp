// Lost gnomes: one search area per placed location, entering one cancels the others, the found
// marker waits for the gnome's avatar, and the searches start again after a load.

#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_IdentityAvatarSpawner.h"
#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "Markers/RZ_MarkerArchetype.h"
#include "PCGPoint.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_MapManager.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "Search/RZ_LostRivivoWorldSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The asset is built on the first call and kept for the whole process. It is rooted because the
// static pointer does not hold it against the garbage collection that ends each FLostGnomeTest.
UCharacterPrimaryDataAsset* LostGnomeCharacterAsset()
{
    static UCharacterPrimaryDataAsset* Asset = [] {
        UCharacterPrimaryDataAsset* Made = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage(), FName("LostGnomeTestCharacter"));
        Made->AddToRoot();
        return Made;
    }();
    return Asset;
}
}

// The lost gnome's avatar.
class ALostGnomeTestAvatar : public ARZ_CharacterBase
{
    DECLARE_CLASS(ALostGnomeTestAvatar, ARZ_CharacterBase)

public:
    ALostGnomeTestAvatar()
    {
        // Fetched through the function, so the asset exists whenever this constructor first runs,
        // which may be for the class default object, before a test has spawned an avatar.
        CharacterDataAsset = LostGnomeCharacterAsset();
        Identity = CreateDefaultSubobject<URZ_TovelkIdentityComponent>(TEXT("Identity"));
    }
    TObjectPtr<URZ_TovelkIdentityComponent> Identity;
};
IMPLEMENT_CLASS(ALostGnomeTestAvatar).Property("Identity", &ThisClass::Identity);

// The gnome "Fern", whose avatar is the class above.
class ULostGnomeTestFernData : public URZ_BaseTovelkIdentityData
{
    DECLARE_CLASS(ULostGnomeTestFernData, URZ_BaseTovelkIdentityData)

public:
    ULostGnomeTestFernData()
    {
        IdentityName = FName("Fern");
        IdentityType = ERZ_TovelkIdentityType::Gnome;
    }
    // FinishSpawn names this same class when it spawns the avatar, so a change here has to be made
    // there too.
    UClass* GetAvatarClass() const override { return ALostGnomeTestAvatar::StaticClass(); }
};
IMPLEMENT_CLASS(ULostGnomeTestFernData);

// Counts the search areas that are cancelled.
class ULostGnomeTestCancelListener : public UObject
{
    DECLARE_CLASS(ULostGnomeTestCancelListener, UObject)

public:
    // Ids are appended without looking for duplicates, so an area cancelled twice appears twice
    // and the comparison with the expected ids fails.
    void OnCanceled(FRZ_SearchAreaHandle Handle) { Canceled.Add(Handle.Id); }
    TArray<int32> Canceled;
};
// AddDynamic binds a function by its reflected name, so OnCanceled has to be registered here
// before a test can listen with it.
IMPLEMENT_CLASS(ULostGnomeTestCancelListener).Function("OnCanceled", &ThisClass::OnCanceled, FUNC_None, {"Handle"});

namespace
{
// Keeps avatar spawns waiting until the test finishes them.
class FLostGnomeTestSpawner final : public IRZ_IdentityAvatarSpawner
{
public:
    // Nothing is spawned here. The request is stored and its avatar stays pending until
    // FinishSpawn calls OnSpawned. The returned handle is the count after the add, so the first
    // request has handle 1 but sits at Requests[0].
    int32 RequestAvatarSpawn(UObject* WorldContextObject, FRZ_AvatarSpawnRequest&& Request) override
    {
        Requests.Add(MoveTemp(Request));
        return Requests.Num();
    }
    // A cancelled request stays in the list, so the indexes that tests pass to FinishSpawn do not
    // shift.
    void CancelAvatarSpawn(int32 Handle) override {}
    TArray<FRZ_AvatarSpawnRequest> Requests;
};

// The tag is added before it is looked up, because a lookup expects a tag the manager knows.
// Request() comes here on each call, so the same name is added many times in one process.
FGameplayTag QuestTag(const TCHAR* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

void AddArchetype(const TCHAR* Name, const FGameplayTag& Category)
{
    // Made once per process, known to every asset manager a test installs.
    const FString Path = FString::Printf(TEXT("/Game/LostGnomeTests/%s"), Name);
    // The object path repeats the name after the dot, as in
    // /Game/LostGnomeTests/LostGnomeHintPin.LostGnomeHintPin. An archetype found this way keeps
    // the category it was first made with, so one name must not be used for two categories.
    URZ_MarkerArchetype* Archetype = FindObject<URZ_MarkerArchetype>(nullptr, *(Path + TEXT(".") + Name));
    if (!Archetype)
    {
        UPackage* Package = CreatePackage(*Path);
        // Package and asset carry the flag of objects read from disk, although both are made in
        // memory.
        Package->SetFlags(RF_WasLoaded);
        Archetype = NewObject<URZ_MarkerArchetype>(Package, FName(Name), RF_Public | RF_WasLoaded);
        Archetype->CategoryTag = Category;
        // A hint pin shows this text when no quest supplies a name, which the three camps test
        // checks.
        Archetype->DisplayName = FText::FromString(Name);
        // Rooted and never released, so the next test's FindObject still finds it after the
        // garbage collection between tests.
        Archetype->AddToRoot();
    }
    // Outside the branch on purpose: each fixture installs an asset manager of its own, which has
    // to be told of the archetype even when an earlier test made it.
    UAssetManager::Get().AddPrimaryAsset(Archetype->GetPrimaryAssetId(), FSoftObjectPath(Archetype));
}
}

// A playing world with a map manager, the gnome Fern in a finalized identity library, a location
// type, and a player controller whose character walks about.
class FLostGnomeTest : public ::testing::Test
{
protected:
    // The order matters: the asset manager comes before the archetypes it registers, the world
    // before its subsystems, and the collection and spawner before the library is finalized and
    // Fern is created. A failed ASSERT leaves SetUp early and skips the test body, but TearDown
    // still runs.
    void SetUp() override
    {
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        AddArchetype(TEXT("LostGnomeHintPin"), TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea);
        AddArchetype(TEXT("LostGnomeFoundPin"), TarnwickGameplayTags::UI_Map_Pin_FoundGnome);
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LostGnomeTestMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("LostGnomeTestMap")));
        World->BeginPlay();
        AGameStateBase* GameState = World->SpawnActor<AGameStateBase>(AGameStateBase::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        // The warning that a later test looks for ends with this component's name. The component
        // is added and registered by hand, and the world gets the game state only once the map
        // manager is on it.
        MapManager = NewObject<URZ_MapManager>(GameState, FName(TEXT("MapManager")));
        GameState->AddOwnedComponent(MapManager);
        MapManager->RegisterComponent();
        World->SetGameState(GameState);

        Collection = NewObject<URZ_TovelkIdentityCollection>();
        // The fixture's plain pointers are invisible to the garbage collector, so the collection
        // and the camp are rooted here and released in TearDown.
        Collection->AddToRoot();
        Collection->GnomeIdentityList.Add(FName("Fern"), ULostGnomeTestFernData::StaticClass());
        Identities = URZ_TovelkIdentitySubsystem::Get(World);
        ASSERT_NE(Identities, nullptr);
        Identities->SetIdentityCollection(Collection);
        Spawner = std::make_shared<FLostGnomeTestSpawner>();
        Identities->SetAvatarSpawner(Spawner);
        ASSERT_TRUE(Identities->FinalizeIdentityLibrary());
        Fern = Identities->GetOrCreate({ERZ_TovelkIdentityType::Gnome, FName("Fern")});
        ASSERT_NE(Fern, nullptr);
        Fern->TrySetDisplayName(FText::FromString(TEXT("Fern the Lost")));

        // A unique name keeps this camp from landing on one from an earlier test that may still be
        // in the transient package.
        Camp = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), MakeUniqueObjectName(GetTransientPackage(), URZ_LocationPrimaryDataAsset::StaticClass(), FName(TEXT("LostCamp"))));
        Camp->AddToRoot();
        Camp->LevelBounds = FBox(FVector(-50.0), FVector(50.0));
        Subsystem = URZ_LostRivivoWorldSubsystem::Get(World);
        ASSERT_NE(Subsystem, nullptr);
        Areas = URZ_SearchAreaSubsystem::Get(World);
        ASSERT_NE(Areas, nullptr);
        // The controller starts without a character, so no one walks into an area until a test
        // calls WalkTo.
        Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    }
    void TearDown() override
    {
        // World, Collection and Camp are still null if SetUp stopped early, hence the checks.
        if (World && IsValid(World)) World->DestroyWorld(false);
        if (Collection) Collection->RemoveFromRoot();
        if (Camp) Camp->RemoveFromRoot();
        // The tests after this one find no asset manager, as they would in a process of their own.
        UAssetManager::UninstallAssetManager();
        // Comes last, when the world is destroyed and the collection and camp have lost their
        // roots, so that they can be collected before the next test. The archetypes and the
        // character asset stay rooted.
        CollectGarbage();
    }

    // Each call registers the same asset at one more point, which is how a single request comes to
    // have several areas. The ASSERT leaves only this helper, so the calling test runs on after a
    // failed registration.
    void PlaceCamp(double X)
    {
        FPCGPoint Point;
        Point.Transform = FTransform(FVector(X, 0.0, 0.0));
        ASSERT_NE(URZ_LocationsWorldSubsystem::Get(World)->RegisterLocation(Camp, Point), nullptr);
    }
    FRZ_LostRivivoSearchRequest Request(const TCHAR* Quest = TEXT("Quest.LostGnomeTest.Fern")) const
    {
        FRZ_LostRivivoSearchRequest Made;
        Made.LocationData = Camp;
        Made.QuestTag = QuestTag(Quest);
        Made.GnomeIdentity = FName("Fern");
        // Camps in the tests stand 20000 apart, far more than either radius. Hint circles around 0
        // and 20000 end at 3000 and 17000, so a character standing at one camp is well away from
        // the others.
        Made.SearchRadius = 1000.0f;
        Made.HintRadius = 3000.0f;
        return Made;
    }
    // The player's character, possessed, standing at X.
    ACharacter* WalkTo(double X)
    {
        if (!Walker)
        {
            // The character appears 50000 to the side, far outside a search radius of 1000, and is
            // possessed there. The move below is then what brings the player into an area, on the
            // first call as on later ones.
            Walker = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(X, 50000.0, 0.0), FRotator::ZeroRotator);
            Player->Possess(Walker);
        }
        Walker->SetActorLocation(FVector(X, 0.0, 0.0));
        return Walker;
    }
    TArray<FRZ_MapMarker> MarkersOf(const FGameplayTag& Tag) const
    {
        // The filter returns copies, so a list taken earlier does not follow later changes on the
        // map.
        return MapManager->GetMarkers().FilterByPredicate([&Tag](const FRZ_MapMarker& Marker) { return Marker.CategoryTag == Tag; });
    }
    TArray<FRZ_SearchAreaHandle> HandlesOf(const FGuid& Guid) const
    {
        TArray<FRZ_SearchAreaHandle> Handles;
        // The last argument asks for the order of insertion. With camps placed at 0, 20000 and
        // 40000, Handles[1] is therefore the area at 20000.
        Subsystem->ActiveAreaHandles.MultiFind(Guid, Handles, true);
        return Handles;
    }
    FGuid OnlyActiveGuid() const
    {
        // EXPECT is used because an ASSERT cannot leave a function that returns a value. With no
        // active request the result is an invalid GUID; with several it is whichever the map
        // yields first.
        EXPECT_EQ(Subsystem->ActiveSearchRequests.Num(), 1);
        for (const auto& Entry : Subsystem->ActiveSearchRequests) return Entry.Key;
        return FGuid();
    }
    // Begins Fern's avatar (pending until FinishSpawn) near X.
    URZ_TovelkAvatarRepresentation* BeginAvatar(double X)
    {
        AActor* Provider = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        // The avatar is to stand 200 to the side of X, so BeginAvatar(500) asks for (500, 200, 0).
        // The spawner holds the request, and the representation returned is still pending.
        return Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, FTransform(FVector(X, 200.0, 0.0)));
    }
    AActor* FinishSpawn(int32 Index)
    {
        // Index counts from zero in the order the requests came in, unlike the handles the spawner
        // gives out.
        FRZ_AvatarSpawnRequest& Spawn = Spawner->Requests[Index];
        ARZ_CharacterBase* Avatar =
            World->SpawnActor<ALostGnomeTestAvatar>(ALostGnomeTestAvatar::StaticClass(), Spawn.SpawnTransform.GetLocation(), FRotator::ZeroRotator);
        EXPECT_TRUE(Spawn.ValidateSpawnedCharacter(Avatar));
        // Handing over the avatar makes it ready. If a found marker is owed and the map accepts
        // it, the marker is on the map before this call returns.
        Spawn.OnSpawned(Avatar);
        return Avatar;
    }

    UWorld* World = nullptr;
    URZ_MapManager* MapManager = nullptr;
    URZ_TovelkIdentityCollection* Collection = nullptr;
    URZ_TovelkIdentitySubsystem* Identities = nullptr;
    // Shared with the identity subsystem, so tests can read the waiting requests and finish them.
    std::shared_ptr<FLostGnomeTestSpawner> Spawner;
    URZ_TovelkIdentityRuntimeData* Fern = nullptr;
    URZ_LocationPrimaryDataAsset* Camp = nullptr;
    URZ_LostRivivoWorldSubsystem* Subsystem = nullptr;
    URZ_SearchAreaSubsystem* Areas = nullptr;
    APlayerController* Player = nullptr;
    // Null until the first WalkTo, which spawns the character; later calls move the same one.
    ACharacter* Walker = nullptr;
};

TEST_F(FLostGnomeTest, ThreeCampsGiveThreeAreasAndEnteringOneCancelsTheOtherTwo)
{
    PlaceCamp(0.0);
    PlaceCamp(20000.0);
    PlaceCamp(40000.0);
    ULostGnomeTestCancelListener* Listener = NewObject<ULostGnomeTestCancelListener>(World);
    // Bound before the request is made, so a cancellation during placement would be counted as
    // well.
    Areas->OnSearchAreaCanceled.AddDynamic(Listener, &ULostGnomeTestCancelListener::OnCanceled);
    TArray<int32>& Canceled = Listener->Canceled;
    Subsystem->RequestLostRivivoSearchArea(Request());
    const FGuid Guid = OnlyActiveGuid();
    const TArray<FRZ_SearchAreaHandle> Handles = HandlesOf(Guid);
    ASSERT_EQ(Handles.Num(), 3);
    EXPECT_EQ(Areas->GetActiveSearchAreaCount(), 3);
    const TArray<FRZ_MapMarker> Hints = MarkersOf(TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea);
    ASSERT_EQ(Hints.Num(), 3) << "a hint pin each";
    for (const FRZ_MapMarker& Hint : Hints)
    {
        const FRZ_MarkerFeature_QuestTrackerVisibility_Payload* Visibility = Hint.FindPayload<FRZ_MarkerFeature_QuestTrackerVisibility_Payload>();
        ASSERT_NE(Visibility, nullptr);
        EXPECT_EQ(Visibility->QuestType, Request().QuestTag);
        ASSERT_NE(Hint.FindPayload<FRZ_MarkerFeature_Area_Payload>(), nullptr);
        EXPECT_FLOAT_EQ(Hint.FindPayload<FRZ_MarkerFeature_Area_Payload>()->Radius, 3000.0f);
        EXPECT_EQ(Hint.DisplayName.ToString(), TEXT("LostGnomeHintPin")) << "no quest asset loaded: no name asked, so the archetype's";
    }

    // This is the second camp, so Handles[1] is entered and the other two are cancelled. No area
    // stays active, yet only two cancellations are expected: the entered area ends without being
    // reported as cancelled.
    WalkTo(20000.0);
    EXPECT_EQ(Areas->GetActiveSearchAreaCount(), 0);
    // Sorting makes the check independent of the order of cancelling. The expected list still
    // relies on the first camp's area having a lower id than the third's.
    Canceled.Sort();
    EXPECT_EQ(Canceled, (TArray<int32>{Handles[0].Id, Handles[2].Id})) << "the two others, once each";
    EXPECT_TRUE(Subsystem->ActiveSearchRequests.IsEmpty());
    EXPECT_TRUE(Subsystem->ActiveAreaHandles.IsEmpty());
    EXPECT_TRUE(Subsystem->PendingFoundMarkers.Contains(Guid)) << "Fern has no avatar yet";
    EXPECT_TRUE(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea).IsEmpty());
}

TEST_F(FLostGnomeTest, ARepeatedRequestPlacesNothingAndAnotherQuestPlacesItsOwnAreas)
{
    PlaceCamp(0.0);
    Subsystem->RequestLostRivivoSearchArea(Request());
    Subsystem->RequestLostRivivoSearchArea(Request());
    EXPECT_EQ(Subsystem->ActiveSearchRequests.Num(), 1);
    EXPECT_EQ(Areas->GetActiveSearchAreaCount(), 1);
    // Only the quest tag differs, with the same camp, gnome and radii, so the tag alone is enough
    // to make this a separate request with an area of its own.
    Subsystem->RequestLostRivivoSearchArea(Request(TEXT("Quest.LostGnomeTest.Other")));
    EXPECT_EQ(Subsystem->ActiveSearchRequests.Num(), 2);
    EXPECT_EQ(Areas->GetActiveSearchAreaCount(), 2);
}

TEST_F(FLostGnomeTest, TheHintPinTakesTheLoadedQuestsName)
{
    PlaceCamp(0.0);
    URZ_QuestAsset* Quest = NewObject<URZ_QuestAsset>(GetTransientPackage(), FName(TEXT("LostGnomeTestQuest")));
    // The same tag on quest and request is what links them.
    Quest->QuestTag = Request().QuestTag;
    Quest->QuestName = FText::FromString(TEXT("Find Fern"));
    Quest->CompilationState = ERZ_CompilationState::Compiled;
    URZ_QuestStateSubsystem* Quests = URZ_QuestStateSubsystem::Get(World);
    ASSERT_NE(Quests, nullptr);
    // The quest has to be known before the request is made, because the pin is expected to carry
    // its name as soon as it is placed.
    ASSERT_TRUE(Quests->RegisterQuest(Quest));
    Subsystem->RequestLostRivivoSearchArea(Request());
    const TArray<FRZ_MapMarker> Hints = MarkersOf(TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea);
    ASSERT_EQ(Hints.Num(), 1);
    EXPECT_EQ(Hints[0].DisplayName.ToString(), TEXT("Find Fern"));
}

TEST_F(FLostGnomeTest, APlayerAlreadyAtTheSecondCampResolvesTheRequestAsItIsMade)
{
    PlaceCamp(0.0);
    PlaceCamp(20000.0);
    PlaceCamp(40000.0);
    // The character stands in the second area before it exists, so no later movement can trigger
    // the entry. The request call itself has to notice the player.
    WalkTo(20000.0);
    Subsystem->RequestLostRivivoSearchArea(Request());
    EXPECT_TRUE(Subsystem->ActiveSearchRequests.IsEmpty());
    EXPECT_TRUE(Subsystem->ActiveAreaHandles.IsEmpty());
    // Counted instead of looked up by GUID, because the request has already left the active list
    // when the call returns.
    EXPECT_EQ(Subsystem->PendingFoundMarkers.Num(), 1);
    EXPECT_EQ(Areas->GetActiveSearchAreaCount(), 0) << "the first camp's area is cancelled, the third gets none";
    EXPECT_TRUE(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea).IsEmpty());
}

TEST_F(FLostGnomeTest, TheFoundMarkerWaitsForTheAvatarAndStandsWhereItWasReady)
{
    PlaceCamp(0.0);
    Subsystem->RequestLostRivivoSearchArea(Request());
    const FGuid Guid = OnlyActiveGuid();
    URZ_TovelkAvatarRepresentation* Representation = BeginAvatar(500.0);
    ASSERT_NE(Representation, nullptr);
    ASSERT_TRUE(Representation->IsPending());
    WalkTo(0.0);
    ASSERT_TRUE(Subsystem->PendingFoundMarkers.Contains(Guid));
    EXPECT_TRUE(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_FoundGnome).IsEmpty());
    // While the marker is owed, both Fern's identity and the pending representation are listened
    // to. Both entries have to go once the marker is placed.
    EXPECT_EQ(Subsystem->ObservedIdentities.Num(), 1);
    EXPECT_EQ(Subsystem->ObservedRepresentations.Num(), 1);

    ASSERT_EQ(Spawner->Requests.Num(), 1);
    AActor* Avatar = FinishSpawn(0);
    const TArray<FRZ_MapMarker> Found = MarkersOf(TarnwickGameplayTags::UI_Map_Pin_FoundGnome);
    ASSERT_EQ(Found.Num(), 1) << "placed on the avatar's OnAvatarReady";
    // The marker belongs at the avatar, near (500, 200, 0), and not at the camp, which is at the
    // origin.
    EXPECT_TRUE(Found[0].Location.Equals(Avatar->GetActorLocation(), 0.01));
    EXPECT_EQ(Found[0].DisplayName.ToString(), TEXT("Fern the Lost"));
    EXPECT_TRUE(MapManager->PersistentMarkers.Contains(Found[0].Handle)) << "the found marker outlives a save and load";
    EXPECT_TRUE(Subsystem->PendingFoundMarkers.IsEmpty());
    EXPECT_TRUE(Subsystem->ObservedIdentities.IsEmpty());
    EXPECT_TRUE(Subsystem->ObservedRepresentations.IsEmpty());

    // Placed once: the avatar moving on and later refreshes leave it where it was.
    Avatar->SetActorLocation(FVector(9000.0, 0.0, 0.0));
    // The avatar is now about 8500 away from its marker. A refresh that placed the marker again
    // would either raise the count to 2 or bring it within the tolerance of 1.
    Subsystem->RefreshPendingMarkers();
    ASSERT_EQ(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_FoundGnome).Num(), 1);
    EXPECT_FALSE(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_FoundGnome)[0].Location.Equals(Avatar->GetActorLocation(), 1.0));
}

TEST_F(FLostGnomeTest, AFoundMarkerTheMapRefusesStaysOwed)
{
    PlaceCamp(0.0);
    Subsystem->RequestLostRivivoSearchArea(Request());
    const FGuid Guid = OnlyActiveGuid();
    ASSERT_NE(BeginAvatar(500.0), nullptr);
    // The avatar is ready before the player arrives, so the missing map manager is the one thing
    // that holds the marker back.
    FinishSpawn(0);
    // No map manager on the game state: nothing can take the marker.
    MapManager->DestroyComponent();
    WalkTo(0.0);
    EXPECT_TRUE(Subsystem->PendingFoundMarkers.Contains(Guid)) << "still owed";
    EXPECT_EQ(Subsystem->ObservedIdentities.Num(), 1) << "and listened for";
}

TEST_F(FLostGnomeTest, AFoundMarkerTheMapRefusesStaysOwedUntilTheMapTakesIt)
{
    PlaceCamp(0.0);
    Subsystem->RequestLostRivivoSearchArea(Request());
    const FGuid Guid = OnlyActiveGuid();
    ASSERT_NE(BeginAvatar(500.0), nullptr);
    // The player arrives while the avatar is still pending, so the marker is owed and the avatar's
    // becoming ready is what triggers the attempt to place it.
    WalkTo(0.0);
    ASSERT_TRUE(Subsystem->PendingFoundMarkers.Contains(Guid)) << "owed: the avatar is not ready";
    ASSERT_EQ(Spawner->Requests.Num(), 1);

    // The avatar becomes ready while the map runs the hooks of another marker's add, so the
    // map refuses the found marker (handle 0).
    bool bSpawned = false;
    const FDelegateHandle Listener = MapManager->Markers.OnMarkerEvent.AddLambda([&](ERZ_MarkerEventType Type, const FRZ_MapMarker&, URZ_MapManager*) {
        // FinishSpawn must run once for request 0, so further add events are ignored. The flag is
        // set before the spawn because an add during the spawn would come back into this lambda.
        if (Type != ERZ_MarkerEventType::Added || bSpawned) return;
        bSpawned = true;
        FinishSpawn(0);
    });
    FRZ_MarkerSpec Other;
    // A hint pin is used for the other marker so that it does not count among the found pins
    // checked below.
    Other.ArchetypeTag = TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea;
    FLogCapture Capture;
    ASSERT_TRUE(MapManager->AddMarker(Other).IsValid());
    // Removed before the refresh adds the found marker, which would otherwise run this listener
    // again. The lambda also refers to locals of this test and must not outlive them.
    MapManager->Markers.OnMarkerEvent.Remove(Listener);
    // Without this check the test could pass with no avatar spawned and so no marker ever refused.
    ASSERT_TRUE(bSpawned);
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_MapManager::AddMarker refused inside the add hooks of another marker on MapManager"), ELogVerbosity::Warning));
    EXPECT_TRUE(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_FoundGnome).IsEmpty());
    EXPECT_TRUE(Subsystem->PendingFoundMarkers.Contains(Guid)) << "a refused marker is still owed";
    EXPECT_EQ(Subsystem->ObservedIdentities.Num(), 1) << "and listened for";

    // The next refresh places it, once.
    Subsystem->RefreshPendingMarkers();
    EXPECT_EQ(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_FoundGnome).Num(), 1);
    EXPECT_TRUE(Subsystem->PendingFoundMarkers.IsEmpty());
    EXPECT_TRUE(Subsystem->ObservedIdentities.IsEmpty());
    // With nothing owed any more, a second refresh must not add a second marker.
    Subsystem->RefreshPendingMarkers();
    EXPECT_EQ(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_FoundGnome).Num(), 1);
}

TEST_F(FLostGnomeTest, WhileALoadRunsNothingIsPlacedAndAfterItTheSearchStartsAgainUnderTheSameGuid)
{
    PlaceCamp(0.0);
    PlaceCamp(20000.0);
    Subsystem->RequestLostRivivoSearchArea(Request());
    const FGuid Guid = OnlyActiveGuid();
    const TArray<FRZ_SearchAreaHandle> Before = HandlesOf(Guid);
    ASSERT_EQ(Before.Num(), 2);

    // A load of this world begins: the areas go and a restart does nothing.
    URZ_SaveLoadObject::OnActiveLoadCountChanged().Broadcast(World, 1);
    EXPECT_TRUE(Subsystem->ActiveAreaHandles.IsEmpty());
    EXPECT_EQ(Areas->GetActiveSearchAreaCount(), 0);
    EXPECT_TRUE(Subsystem->ActiveSearchRequests.Contains(Guid)) << "the request itself stays";
    // Another world's load changes nothing here.
    URZ_SaveLoadObject::OnActiveLoadCountChanged().Broadcast(nullptr, 0);
    EXPECT_EQ(Areas->GetActiveSearchAreaCount(), 0);

    // The saved lists come back and the handler runs: fresh areas, same GUID.
    URZ_LostRivivoWorldSubsystem_SaveLoadHandler* Handler = NewObject<URZ_LostRivivoWorldSubsystem_SaveLoadHandler>();
    // The JSON is empty because the request never left ActiveSearchRequests. This world's count is
    // not sent back to 0 either, so the new areas come from OnLoaded alone.
    Handler->OnLoaded(Subsystem, MakeShared<FJsonObject>());
    const TArray<FRZ_SearchAreaHandle> After = HandlesOf(Guid);
    ASSERT_EQ(After.Num(), 2);
    for (const FRZ_SearchAreaHandle& Handle : After)
    {
        EXPECT_FALSE(Before.Contains(Handle)) << "a new handle";
        EXPECT_TRUE(Areas->IsSearchAreaActive(Handle));
    }
    EXPECT_EQ(OnlyActiveGuid(), Guid);
    // A count of 4 would mean that the pins of the cancelled areas had stayed on the map.
    EXPECT_EQ(MarkersOf(TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea).Num(), 2);
}

TEST_F(FLostGnomeTest, NoPlacedLocationIsAnErrorAndTheRequestWaitsForTheNextRestart)
{
    FLogCapture Log;
    Subsystem->RequestLostRivivoSearchArea(Request());
    EXPECT_TRUE(Log.Contains(FName(TEXT("LogRZ_LostRivivoWorldSubsystem")), ELogVerbosity::Error,
                             FString::Printf(TEXT("Failed to find locations from asset %s"), *Camp->GetName())));
    // The request is kept in spite of the error, and its GUID is noted so the area found later can
    // be tied to it.
    const FGuid Guid = OnlyActiveGuid();
    PlaceCamp(0.0);
    // A restart goes through the stored requests again, and this time the location is there to be
    // found.
    Subsystem->RestartSearchRequests();
    EXPECT_EQ(HandlesOf(Guid).Num(), 1);
}

// A running game whose world save lists the lost gnomes' subsystem with its handler.
class FLostGnomeSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made before the engine loop starts and dropped after it exits, so everything the loop
        // does falls within the folder's lifetime.
        Saved = MakeUnique<FTempSavedFolder>("tw-lostgnome");
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        // The settings object is shared by the whole process, so its list is copied before it is
        // emptied and put back in TearDown.
        SavedClasses = Settings->ClassesToSave;
        Settings->ClassesToSave.Empty();
        FSaveLoadHandlerInfo Listed;
        Listed.Class = URZ_LostRivivoWorldSubsystem::StaticClass();
        Listed.Handler = URZ_LostRivivoWorldSubsystem_SaveLoadHandler::StaticClass();
        Settings->ClassesToSave.Add(Listed);
        // The handler table is built from the list, so it has to be rebuilt after each change.
        // This is done before the loop starts.
        Settings->RebuildHandlerTable();
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        AddArchetype(TEXT("LostGnomeHintPin"), TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea);
        // A loaded asset, so the saved request can name it.
        if (!(Camp = FindObject<URZ_LocationPrimaryDataAsset>(nullptr, TEXT("/Game/LostGnomeSaveTests/SaveCamp.SaveCamp"))))
        {
            // A package path of its own lets the asset be found by name, which an object in the
            // transient package could not offer a save. It stays rooted, so a later SetUp finds it
            // instead of making it again.
            UPackage* Package = CreatePackage(TEXT("/Game/LostGnomeSaveTests/SaveCamp"));
            Package->SetFlags(RF_WasLoaded);
            Camp = NewObject<URZ_LocationPrimaryDataAsset>(Package, FName(TEXT("SaveCamp")), RF_Public | RF_WasLoaded);
            Camp->LevelBounds = FBox(FVector(-50.0), FVector(50.0));
            Camp->AddToRoot();
        }
        AGameStateBase* GameState = World->GetGameState();
        ASSERT_NE(GameState, nullptr);
        if (!GameState->FindComponentByClass<URZ_MapManager>())
        {
            // The engine loop's world brings its own game state, so a map manager is added only if
            // that has none.
            URZ_MapManager* MapManager = NewObject<URZ_MapManager>(GameState, FName(TEXT("MapManager")));
            GameState->AddOwnedComponent(MapManager);
            MapManager->RegisterComponent();
        }
        for (const double X : {0.0, 20000.0})
        {
            FPCGPoint Point;
            Point.Transform = FTransform(FVector(X, 0.0, 0.0));
            ASSERT_NE(URZ_LocationsWorldSubsystem::Get(World)->RegisterLocation(Camp, Point), nullptr);
        }
        Subsystem = URZ_LostRivivoWorldSubsystem::Get(World);
        ASSERT_NE(Subsystem, nullptr);
        WorldSave = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
        WorldSave->Initialize(World, TEXT("LostGnomeWorld"), nullptr, FString());
    }
    void TearDown() override
    {
        // The loop ends first, while the settings and the folder it was started with are still in
        // place.
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        Settings->ClassesToSave = SavedClasses;
        Settings->RebuildHandlerTable();
        Saved = nullptr;
    }
    static void FinishWrites()
    {
        // The worker threads finish first, since their work may queue tasks for the game thread.
        // Draining the game thread before them could miss those tasks.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    TUniquePtr<FTempSavedFolder> Saved;
    TSet<FSaveLoadHandlerInfo> SavedClasses;
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_LocationPrimaryDataAsset* Camp = nullptr;
    URZ_LostRivivoWorldSubsystem* Subsystem = nullptr;
    URZ_LevelSaveLoadObject* WorldSave = nullptr;
};

TEST_F(FLostGnomeSaveTest, ALoadedRequestSearchesAgainWithNewAreasUnderItsOldGuid)
{
    FRZ_LostRivivoSearchRequest Asked;
    Asked.LocationData = Camp;
    Asked.QuestTag = QuestTag(TEXT("Quest.LostGnomeTest.Saved"));
    Asked.GnomeIdentity = FName("Fern");
    Asked.SearchRadius = 900.0f;
    Asked.HintRadius = 2500.0f;
    Subsystem->RequestLostRivivoSearchArea(Asked);
    ASSERT_EQ(Subsystem->ActiveSearchRequests.Num(), 1);
    const FGuid Guid = Subsystem->ActiveSearchRequests.begin()->Key;
    FRZ_LostRivivoSearchRequest Owed = Asked;
    // A different gnome lets the check after loading tell the owed entry from the active one. It
    // is put straight into the pending list, so both saved lists are covered without anyone
    // walking into an area.
    Owed.GnomeIdentity = FName("Moss");
    const FGuid OwedGuid = FGuid::NewGuid();
    Subsystem->PendingFoundMarkers.Add(OwedGuid, Owed);
    TArray<FRZ_SearchAreaHandle> Before;
    Subsystem->ActiveAreaHandles.MultiFind(Guid, Before);
    ASSERT_EQ(Before.Num(), 2);

    WorldSave->Save();
    // The result is asked for only after the background work is done, because the save may still
    // be writing when Save returns.
    FinishWrites();
    ASSERT_TRUE(WorldSave->DidSaveSucceed()) << *WorldSave->GetOperationError();

    // The running world forgets everything, then the save is loaded into it.
    Subsystem->CancelAllSearchAreas();
    Subsystem->ActiveSearchRequests.Empty();
    Subsystem->PendingFoundMarkers.Empty();
    WorldSave->Load();
    ASSERT_TRUE(WorldSave->DidLoadSucceed()) << *WorldSave->GetOperationError();

    // An ASSERT, because indexing the map with a missing key would stop the whole test process.
    ASSERT_TRUE(Subsystem->ActiveSearchRequests.Contains(Guid));
    const FRZ_LostRivivoSearchRequest& Back = Subsystem->ActiveSearchRequests[Guid];
    EXPECT_EQ(Back.LocationData, Camp);
    EXPECT_EQ(Back.QuestTag, Asked.QuestTag);
    EXPECT_EQ(Back.GnomeIdentity, Asked.GnomeIdentity);
    EXPECT_FLOAT_EQ(Back.SearchRadius, 900.0f);
    EXPECT_FLOAT_EQ(Back.HintRadius, 2500.0f);
    ASSERT_TRUE(Subsystem->PendingFoundMarkers.Contains(OwedGuid));
    EXPECT_EQ(Subsystem->PendingFoundMarkers[OwedGuid].GnomeIdentity, FName("Moss"));

    TArray<FRZ_SearchAreaHandle> After;
    Subsystem->ActiveAreaHandles.MultiFind(Guid, After);
    ASSERT_EQ(After.Num(), 2) << "searching again";
    for (const FRZ_SearchAreaHandle& Handle : After)
    {
        // The GUID survives the save but the handles do not: the two areas belong to the same
        // request and are newly placed.
        EXPECT_FALSE(Before.Contains(Handle));
        EXPECT_TRUE(URZ_SearchAreaSubsystem::Get(World)->IsSearchAreaActive(Handle));
    }
}
