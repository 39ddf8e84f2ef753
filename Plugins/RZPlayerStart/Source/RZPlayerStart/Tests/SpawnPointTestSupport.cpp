/*
 * Builds the world in which the spawn-point tests run and takes it down again. SetUp first points
 * the project at a temporary folder and writes an empty level there, then starts an engine loop
 * with the test game mode, whose game state carries the registry. The helpers place points,
 * assets, listeners and streamed levels in that world, and rooted objects are collected in Rooted.
 * TearDown releases those, stops the loop and deletes the folder last.
 */
#include "SpawnPointTestSupport.h"

#include "UObject/ReflectionBuilder.h"

ASpawnPointTestGameState::ASpawnPointTestGameState()
{
    SpawnPointRegistryComponent = CreateDefaultSubobject<URZ_SpawnPointRegistryComponent>(TEXT("SpawnPointRegistryComponent"));
}
IMPLEMENT_CLASS(ASpawnPointTestGameState).Property("SpawnPointRegistryComponent", &ThisClass::SpawnPointRegistryComponent);

ASpawnPointTestGameMode::ASpawnPointTestGameMode()
{
    GameStateClass = ASpawnPointTestGameState::StaticClass();
}
IMPLEMENT_CLASS(ASpawnPointTestGameMode);
IMPLEMENT_CLASS(USpawnPointTestOwner);

void USpawnPointTestListener::HandleList(const TArray<FRZ_SpawnPointEntry>& SpawnPointList)
{
    ++ListUpdates;
    EntryCounts.Add(SpawnPointList.Num());
}
IMPLEMENT_CLASS(USpawnPointTestListener)
    .Function("HandleList", &ThisClass::HandleList, FUNC_None, {"SpawnPointList"})
    .Function("HandleState", &ThisClass::HandleState, FUNC_None);

namespace SpawnPointTesting
{
FGameplayTag Tag(const TCHAR* Name)
{
    // Registered first, because the request below is told to treat an unknown tag as an error.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name), true);
}

FScopedLevelContent::FScopedLevelContent()
{
    static int32 Counter = 0;
    // The process ID separates test processes running at once, the counter separates folders
    // within one: the second folder of process 4711 ends in 4711_2.
    Root = std::filesystem::temp_directory_path() /
           ("tw_spawnpoints_" + std::to_string(static_cast<long long>(::getpid())) + "_" + std::to_string(++Counter));
    // Process IDs are reused, so a folder left by an earlier run may have this name.
    std::filesystem::remove_all(Root);
    std::filesystem::create_directories(Root / "Content");
    PreviousProjectDir = FPaths::ProjectDir();
    FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
}

FScopedLevelContent::~FScopedLevelContent()
{
    // Restored before the deletion, so the project path does not name a folder that is already
    // gone.
    FPaths::SetProjectDir(PreviousProjectDir);
    std::error_code Ignored;
    // The overload with an error code does not throw on a file-system error; an exception leaving
    // a destructor would end the process.
    std::filesystem::remove_all(Root, Ignored);
}

bool FScopedLevelContent::WriteLevel(const FString& RelativeName, const FString& Text) const
{
    return FFileHelper::SaveStringToFile(Text, *FPaths::Combine(FPaths::ProjectContentDir(), RelativeName + TEXT(".json")));
}

void FSpawnPointWorldTest::SetUp()
{
    Content = MakeUnique<FScopedLevelContent>();
    ASSERT_TRUE(Content->WriteLevel(TEXT("Maps/SpawnPointCamp"), TEXT(R"({ "Actors": [] })")));
    FEngineLoop::FInitParams Params;
    Params.GameModeClass = ASpawnPointTestGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    ASSERT_NE(Registry(), nullptr);
}

void FSpawnPointWorldTest::TearDown()
{
    for (UObject* Object : Rooted) Object->RemoveFromRoot();
    Rooted.Reset();
    // SetUp can stop at a failed assertion before the loop runs, so this is checked first.
    if (Loop.IsRunning()) Loop.Exit();
    Content = nullptr;
}

URZ_SpawnPointRegistryComponent* FSpawnPointWorldTest::Registry() const
{
    const ASpawnPointTestGameState* State = World() ? World()->GetGameState<ASpawnPointTestGameState>() : nullptr;
    return State ? State->SpawnPointRegistryComponent.Get() : nullptr;
}

ARZ_SpawnPointProviderActor* FSpawnPointWorldTest::SpawnPoint(const FGameplayTag& Type, const FVector& Location, ULevel* Level)
{
    FActorSpawnParameters Parameters;
    Parameters.bDeferConstruction = true;
    Parameters.OverrideLevel = Level;
    ARZ_SpawnPointProviderActor* Actor =
        World()->SpawnActor<ARZ_SpawnPointProviderActor>(ARZ_SpawnPointProviderActor::StaticClass(), Location, FRotator::ZeroRotator, Parameters);
    EXPECT_NE(Actor, nullptr);
    if (!Actor) return nullptr;
    // Set between spawning and finishing, so the component has its type when it begins play.
    Actor->SpawnPointComponent->DefaultSpawnPointTag = Type;
    Actor->FinishSpawning(FTransform(Location));
    return Actor;
}

URZ_SpawnPointPrimaryDataAsset* FSpawnPointWorldTest::AddDataAsset(const FGameplayTag& Type, bool bHasRespawnAmount, int32 RespawnAmount)
{
    static int32 Counter = 0;
    // A fresh name per call keeps assets of earlier tests in this process from sharing a package
    // path.
    const FString Name = FString::Printf(TEXT("SP_Test%d_%d"), static_cast<int32>(::getpid()), ++Counter);
    const FString Path = FString(TEXT("/Game/SpawnPoints/")) + Name;
    URZ_SpawnPointPrimaryDataAsset* Asset = NewObject<URZ_SpawnPointPrimaryDataAsset>(CreatePackage(*Path), FName(*Name));
    Asset->SpawnPointTag = Type;
    Asset->HasRespawnAmount = bHasRespawnAmount;
    Asset->RespawnAmount = RespawnAmount;
    Asset->AddToRoot();
    Rooted.Add(Asset);
    UAssetManager::Get().AddPrimaryAsset(Asset->GetPrimaryAssetId(), FSoftObjectPath(Asset));
    return Asset;
}

USpawnPointTestListener* FSpawnPointWorldTest::Listen()
{
    USpawnPointTestListener* Listener = NewObject<USpawnPointTestListener>(GetTransientPackage());
    Listener->AddToRoot();
    Rooted.Add(Listener);
    FRZ_OnSpawnPointListUpdatedDynamic Delegate;
    Delegate.BindDynamic(Listener, &USpawnPointTestListener::HandleList);
    Registry()->ListenForSpawnPointListUpdates(Delegate);
    return Listener;
}

ULevelStreamingDynamic* FSpawnPointWorldTest::StreamLevel(const FString& Name)
{
    FLoadLevelInstanceParams Params(World(), TEXT("SpawnPointCamp"), FTransform::Identity);
    // Holds a pointer, so Name has to stay alive until the load call returns.
    Params.OptionalLevelNameOverride = &Name;
    bool bSuccess = false;
    ULevelStreamingDynamic* Streaming = ULevelStreamingDynamic::LoadLevelInstance(Params, bSuccess);
    EXPECT_TRUE(bSuccess && Streaming);
    if (!Streaming) return nullptr;
    // At most 16 frames of 1/30 second, about half a second of game time; a level that does not
    // become visible fails the next check instead of hanging the test.
    for (int32 Frame = 0; Frame < 16 && Streaming->GetLevelStreamingState() != ELevelStreamingState::LoadedVisible; ++Frame) Tick();
    EXPECT_EQ(Streaming->GetLevelStreamingState(), ELevelStreamingState::LoadedVisible);
    return Streaming->GetLoadedLevel() ? Streaming : nullptr;
}

void FSpawnPointWorldTest::Tick(int32 Frames)
{
    for (int32 Frame = 0; Frame < Frames; ++Frame) Loop.Tick(1.0f / 30.0f);
}
}
