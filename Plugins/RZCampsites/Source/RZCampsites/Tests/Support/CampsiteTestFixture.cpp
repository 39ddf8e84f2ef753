/*
 * Builds small game worlds in which the campsite subsystem can be driven step by step. A test
 * first adds campsite data, then starts the world, then spawns anchors and advances time. Data has
 * to come first because the asset manager should know it when play begins. Test occupants write
 * their calls into the fixture's log, and optionally spawn actors at tagged sockets. Teardown
 * undoes the global state, since console variables and the asset manager outlive a single test.
 */
#include "CampsiteTestFixture.h"

#include "Components/SceneComponent.h"
#include "UObject/ReflectionBuilder.h"

URZ_TaggedSceneComponent* AddCampsiteSocket(ARZ_CampsiteAnchorActor* Anchor, FGameplayTag Tag, const FVector& Offset)
{
    URZ_TaggedSceneComponent* Socket = NewObject<URZ_TaggedSceneComponent>(Anchor);
    Socket->SocketTag = Tag;
    // Attachment and offset are set before registration, so the socket is already in place when
    // the world learns of it.
    Socket->SetupAttachment(Anchor->GetRootComponent());
    Socket->SetRelativeLocation(Offset);
    Socket->RegisterComponent();
    return Socket;
}

void URZCampsiteTestOccupant::Populate(ARZ_CampsiteAnchorActor* Anchor)
{
    if (Log) Log->Add(FString::Printf(TEXT("%s populates %s"), *GetName(), *Anchor->GetName()));
    // Without a socket tag the occupant only logs.
    if (!SpawnAtSockets.IsValid()) return;
    TArray<URZ_TaggedSceneComponent*> Sockets;
    Anchor->GetTaggedComponents(SpawnAtSockets, Sockets);
    for (URZ_TaggedSceneComponent* Socket : Sockets) Anchor->SpawnActorAtComponent(ARZCampsiteTestActor::StaticClass(), Socket, FTransform(FVector(0, 0, 10)), true);
}

void URZCampsiteTestOccupant::Depopulate(ARZ_CampsiteAnchorActor* Anchor)
{
    if (Log) Log->Add(FString::Printf(TEXT("%s depopulates %s (%d spawned)"), *GetName(), *Anchor->GetName(), Anchor->SpawnedActors.Num()));
}

void URZCampsiteTestOccupant::GatherAssetsToLoad(TArray<FSoftObjectPath>& OutAssets) const
{
    if (NeededAsset.IsValid()) OutAssets.Add(NeededAsset);
}

IMPLEMENT_CLASS(URZCampsiteTestOccupant);

ARZCampsiteTestActor::ARZCampsiteTestActor()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}
IMPLEMENT_CLASS(ARZCampsiteTestActor);

void FCampsiteTest::SetUp()
{
    // Starts from a fresh asset manager, so data added by an earlier test cannot be selected in
    // this one.
    UAssetManager::UninstallAssetManager();
    ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
    Settings = MakeSettings();
}

void FCampsiteTest::TearDown()
{
    RZ_CampsiteCVars::bForceStreaming = false;
    RZ_CampsiteCVars::StreamingUpdateInterval = 5.0f;
    // The world goes first, while the asset manager, the rooted objects and the log that occupants
    // write to still exist. Pending loads are then finished before their manager is uninstalled.
    if (World && IsValid(World)) World->DestroyWorld(false);
    World = nullptr;
    FinishLoads();
    UAssetManager::UninstallAssetManager();
    // Rooted objects survive collection, so they are released before CollectGarbage.
    for (UObject* Object : Kept) Object->RemoveFromRoot();
    Kept.Reset();
    CollectGarbage();
}

URZ_CampsiteData* FCampsiteTest::AddData(const TCHAR* Name, FGameplayTag Tag, float Weight, URZ_CampsiteOccupantSpec* Occupant)
{
    // A name of its own per fixture: other tests of the run may still hold theirs.
    static int32 GDataSerial = 0;
    const FString Unique = FString::Printf(TEXT("%s_%d"), Name, GDataSerial++);
    const FString Path = FString(TEXT("/Game/CampsiteTest/")) + Unique;
    URZ_CampsiteData* Data = NewObject<URZ_CampsiteData>(CreatePackage(*Path), FName(*Unique), RF_Public);
    Keep(Data);
    Data->CampsiteTag = Tag;
    Data->SelectionWeight = Weight;
    if (Occupant) Data->Occupants.Add(Occupant);
    UAssetManager::Get().AddPrimaryAsset(Data->GetPrimaryAssetId(), FSoftObjectPath(Data));
    return Data;
}

URZCampsiteTestOccupant* FCampsiteTest::MakeOccupant(const TCHAR* Name)
{
    // The transient package is shared, and creating an object under a taken name would reuse the
    // existing one, hence the unique name.
    URZCampsiteTestOccupant* Occupant = NewObject<URZCampsiteTestOccupant>(GetTransientPackage(), MakeUniqueObjectName(GetTransientPackage(), URZCampsiteTestOccupant::StaticClass(), FName(Name)));
    Keep(Occupant);
    Occupant->Log = &Log;
    return Occupant;
}

URZ_CampsiteStreamingSettings* FCampsiteTest::MakeSettings(float Dormancy, bool bCanGoDormant)
{
    URZ_CampsiteStreamingSettings* Made = NewObject<URZ_CampsiteStreamingSettings>(GetTransientPackage());
    Keep(Made);
    Made->DormancyDuration = Dormancy;
    Made->CanGoDormant = bCanGoDormant;
    return Made;
}

void FCampsiteTest::StartWorld(ENetMode NetMode)
{
    World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("CampsiteMap")));
    ASSERT_NE(World, nullptr);
    World->SetNetMode(NetMode);
    World->InitWorld();
    World->InitializeActorsForPlay(FURL());
    Campsites = URZ_CampsiteSubsystem::Get(World);
    // Bound before BeginPlay so the locations are there from the first check. Players is read at
    // each call, so a test moves players by changing the array.
    if (Campsites && bFeedPlayers) Campsites->PlayerLocationsProvider.BindLambda([this](TArray<FVector>& Out) { Out = Players; });
    World->BeginPlay();
}

ARZ_CampsiteAnchorActor* FCampsiteTest::AddAnchor(const FVector& Location, std::initializer_list<FGameplayTag> Tags, URZ_CampsiteStreamingSettings* AnchorSettings)
{
    const FTransform Transform(Location);
    FActorSpawnParameters Parameters;
    Parameters.Name = FName(*FString::Printf(TEXT("Anchor%d"), NextName++));
    // Construction is held back until FinishSpawning, so the tags and settings below are in place
    // when the anchor starts up.
    Parameters.bDeferConstruction = true;
    ARZ_CampsiteAnchorActor* Anchor = World->SpawnActor<ARZ_CampsiteAnchorActor>(ARZ_CampsiteAnchorActor::StaticClass(), Transform, Parameters);
    if (!Anchor) return nullptr;
    for (const FGameplayTag& Tag : Tags) Anchor->SupportedCampsiteTags.AddTag(Tag);
    Anchor->StreamingSettings = AnchorSettings;
    Anchor->FinishSpawning(Transform);
    return Anchor;
}

void FCampsiteTest::Advance(float Seconds, float Step)
{
    // Time moves in whole steps: 2.5 seconds in steps of 1 gives three ticks, at Done 0, 1 and 2.
    // The 0.001 margin keeps rounding in the sum from adding a tick. Step must be above zero for
    // the loop to end.
    for (float Done = 0.0f; Done < Seconds - 0.001f; Done += Step) World->Tick(LEVELTICK_All, Step);
}

int32 FCampsiteTest::ActiveCount(FGameplayTag Tag) const
{
    // Needs a started world that has a campsite subsystem. Anchors without active data count as 0.
    int32 Count = 0;
    for (const ARZ_CampsiteAnchorActor* Anchor : Campsites->RegisteredAnchorActors)
    {
        Count += Anchor->ActiveCampsiteData && Anchor->ActiveCampsiteData->CampsiteTag == Tag ? 1 : 0;
    }
    return Count;
}
