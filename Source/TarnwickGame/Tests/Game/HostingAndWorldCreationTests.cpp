/*
 * Checks what happens between asking the game instance to host and having a created world: travel
 * options, session state, the hold on a world's lock file, seed choice, mutators and the headless
 * host. Most tests run on a fixture that boots a real engine loop over a temporary project, with
 * sessions on an in-process network. Hosting is only requested by a call; travel and world
 * creation happen while frames are ticked, so a test hosts, ticks a few frames and then looks at
 * the current world. A world finishes creation only if its map has a voxel world and the task
 * collection is in memory, which a test arranges by calling ProvideCollection first. The two
 * HostingNet tests use a server and client session instead, to see what replicates.
 */
#include "CommonMessagingSubsystem.h"
#include "CommonSessionSubsystem.h"
#include "Compendium/RZ_LoreComponent.h"
#include "ConfigDefaultObjects.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "Game/TarnwickGameState.h"
#include "Logging/LogCapture.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "MeshBlendActivatorSubsystem.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Net/LoopbackTransport.h"
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"
#include "RZ_GameStateSubsystem.h"
#include "RZ_SaveSessionComponent.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_Task.h"
#include "RZ_TasksCollection.h"
#include "RZ_VoxelWorldSettings.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "System/TarnwickGameInstance.h"
#include "System/TarnwickHeadlessHost.h"
#include "TarnwickGameLog.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "World/RZ_MutatorSubsystem.h"
#include "World/RZ_MutatorSyncActor.h"
#include "World/RZ_WorldCreationSubsystem.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include "GameFramework/GameSession.h"
#include "Game/TarnwickGameMode.h"

#include "TempSavedFolder.h"

#include <gtest/gtest.h>

#include <set>

#include <filesystem>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// A world-creation step that is done as soon as it starts.
class URZHostTestInstantTask : public URZ_Task
{
    DECLARE_CLASS(URZHostTestInstantTask, URZ_Task)

public:
    URZHostTestInstantTask() = default;
    // Finishing inside the start call means the collection needs no frames of its own, so the two
    // or three frames the tests tick are enough for the whole creation to end.
    void OnStartTask() override { FinishTask(); }
};
// The class needs this registration because the collection creates the task through NewObject,
// which works from the reflected class.
IMPLEMENT_CLASS(URZHostTestInstantTask);

namespace
{
namespace fs = std::filesystem;

// The name must stay equal to that of the object made in ProvideCollection and to the text
// 'TasksCollection:HostTestCreation' that later tests look for in errors.
const FPrimaryAssetId GCollectionId(FPrimaryAssetType(TEXT("TasksCollection")), FName(TEXT("HostTestCreation")));
// The names of both map ids are also the names of the JSON files SetUp writes under Content/Maps,
// and GetMapName returns them after travel. Renaming one means renaming it in all these places.
const FPrimaryAssetId GVoxelMap(FPrimaryAssetType(TEXT("Map")), FName(TEXT("HostTestVoxelMap")));
const FPrimaryAssetId GPlainMap(FPrimaryAssetType(TEXT("Map")), FName(TEXT("HostTestPlainMap")));

// An engine with the game's game instance over a project folder of its own, whose content holds a
// map with a voxel world and one without; sessions listen on an in-process network.
class FHostingFixture : public ::testing::Test
{
protected:
    fs::path Root;
    // The worlds these tests make go to a saved-data folder of their own, not the project's.
    FTempSavedFolder Saved{"tw-hosting"};
    FString PreviousProjectDir;
    FPrimaryAssetId PreviousCollectionId;
    // The transport is built on this network, so the network is declared first: members are
    // destroyed in reverse order, and the transport must go before what it refers to.
    FLoopbackNetwork Network;
    std::unique_ptr<FLoopbackTransport> Transport;
    FEngineLoop Loop;
    // Owned by the engine loop, so it is valid only between Loop.Init in SetUp and Loop.Exit in
    // TearDown.
    UTarnwickGameInstance* GameInstance = nullptr;
    // Stays null in tests that never call ProvideCollection, which is how they get a world without
    // its creation tasks; TearDown checks for that.
    URZ_TasksCollection* Collection = nullptr;

    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart. A folder left by an
        // earlier process with the same id is removed first, so its maps can't leak into this run.
        Root = fs::temp_directory_path() / ("tw_hosting_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "Content" / "Maps");
        WriteMap("HostTestVoxelMap", TEXT("[{\"Class\": \"/Script/Voxel.VoxelWorld\", \"Name\": \"VoxelWorld_1\", "
                                          "\"Properties\": {\"bCreateRuntimeOnBeginPlay\": false}}]"));
        WriteMap("HostTestPlainMap", TEXT("[]"));
        MakeConfigDefaultObjects();
        // The project folder and the collection id are global to the process, so both are
        // remembered before they are replaced. This happens before the first assertion in SetUp:
        // googletest still calls TearDown after a failed SetUp, and TearDown then has valid values
        // to put back.
        PreviousProjectDir = FPaths::ProjectDir();
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
        PreviousCollectionId = GetDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId;
        GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId = GCollectionId;

        Transport = std::make_unique<FLoopbackTransport>(Network);
        ASSERT_TRUE(Loop.Init({.GameInstanceClass = UTarnwickGameInstance::StaticClass()}));
        GameInstance = Cast<UTarnwickGameInstance>(Loop.GetGameInstance());
        ASSERT_NE(GameInstance, nullptr);
        // Hosting from a save is given no map and travels to MainMap, so the voxel map is set here
        // to let such a world be created.
        GameInstance->MainMap = GVoxelMap;
        // The session subsystem gets a plain pointer and the fixture keeps ownership. The
        // transport must therefore outlive the engine loop's use of it.
        Sessions()->SetNetTransport(Transport.get());
    }

    void TearDown() override
    {
        // The collection was rooted to survive garbage collection. The root is dropped while the
        // engine still runs, so that the object doesn't stay alive into the next test.
        if (Collection) Collection->RemoveFromRoot();
        // The loop exits before the transport is destroyed, because the sessions it shuts down
        // still point at that transport.
        Loop.Exit();
        Transport.reset();
        GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId = PreviousCollectionId;
        FPaths::SetProjectDir(PreviousProjectDir);
        // The overload with an error code doesn't throw, so a folder that can't be removed doesn't
        // fail a test that has already passed.
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    void WriteMap(const char* Name, const TCHAR* Actors) const
    {
        const fs::path File = Root / "Content" / "Maps" / (std::string(Name) + ".json");
        // A failed assertion returns from WriteMap only, and SetUp carries on. The failure is
        // still recorded as fatal, so googletest skips the test body.
        ASSERT_TRUE(FFileHelper::SaveStringToFile(FString::Printf(TEXT("{\"Actors\": %s}"), Actors), File.string().c_str()));
    }

    // Puts the creation collection in memory, with one instant task.
    void ProvideCollection()
    {
        Collection = NewObject<URZ_TasksCollection>(GetTransientPackage(), FName(TEXT("HostTestCreation")));
        // Only a raw pointer in the fixture refers to the collection, and the garbage collector
        // doesn't see that. Rooting it keeps it alive, and the task it is the outer of is made for
        // it here too.
        Collection->AddToRoot();
        Collection->Tasks.Add(NewObject<URZHostTestInstantTask>(Collection));
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(GCollectionId, FSoftObjectPath(Collection)));
    }

    UCommonSessionSubsystem* Sessions() const { return GameInstance->GetSessionSubsystem(); }
    // The messaging of a local player (without a controller) added to the game instance: the game's
    // system messages are shown to the first local player.
    UCommonMessagingSubsystem* PlayerMessaging() const
    {
        FString Error;
        // This adds a player to the game instance, so a test calls it once, before the hosting
        // that should show messages, and keeps the returned subsystem.
        const ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(GameInstance, 0, Error, false);
        return Player ? Player->GetSubsystem<UCommonMessagingSubsystem>() : nullptr;
    }
    URZ_WorldLifecycleSubsystem* Lifecycle() const { return GameInstance->GetSubsystem<URZ_WorldLifecycleSubsystem>(); }
    URZ_WorldCreationSubsystem* Creation() const
    {
        // World subsystems live and die with their world, and hosting replaces the world. Looking
        // the subsystem up afresh on each call avoids keeping a pointer into a world that travel
        // has ended.
        UWorld* World = GameInstance->GetWorld();
        return World ? World->GetSubsystem<URZ_WorldCreationSubsystem>() : nullptr;
    }
    int32 WorldSeed() const
    {
        ARZ_WorldSeedSubsystemActor* Actor = URZ_WorldSeedSubsystem::GetWorldSeedActor(GameInstance->GetWorld());
        // The result -1 covers two states: there is no seed actor, or there is one whose seed was
        // never set. Tests that need to tell them apart ask for the actor itself.
        return Actor ? Actor->WorldSeed : -1;
    }
    void TickFrames(int32 Frames)
    {
        // The step is fixed at a thirtieth of a second, so results depend on the number of frames
        // and not on the speed of the machine: 30 frames are one second of game time.
        for (int32 Index = 0; Index < Frames; ++Index) Loop.Tick(1.0f / 30.0f);
    }
    bool HasOption(const TCHAR* Option) const { return GameInstance->GetWorld()->URL.HasOption(Option); }
};
}

TEST(WorldCreationSeed, SeedChoiceTable)
{
    struct FCase
    {
        int32 Stored, Mutator, Random, Expected;
    };
    // The rows fix the order of precedence. A mutator seed of 0 or more wins, even over a stored
    // seed: (12345, 0, 5) gives 0. With -1 for the mutator, a stored seed other than 0 is used:
    // (12345, -1, 999) gives 12345. With neither, the random number is brought into 1 to 32767: 0
    // gives 1, 32766 gives 32767, 32767 stays at the upper end instead of becoming 32768, and
    // 0x12345 keeps its low 15 bits, 0x2345, plus one.
    const FCase Cases[] = {
        {0, -1, 0, 1},          {0, -1, 32766, 32767},   {0, -1, 32767, 32767}, {0, -1, 0x12345, 0x2345 + 1},
        {12345, -1, 999, 12345}, {12345, 77, 999, 77},    {0, 77, 5, 77},        {12345, 0, 5, 0},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(URZ_WorldCreationSubsystem::ChooseSeed(Case.Stored, Case.Mutator, Case.Random), Case.Expected)
            << Case.Stored << " " << Case.Mutator << " " << Case.Random;
    }
}

TEST(WorldCreationSeed, DrawnSeedsComeFromEntropyInTheSeedRange)
{
    std::set<int32> Seen;
    for (int32 Draw = 0; Draw < 64; ++Draw)
    {
        const int32 Seed = URZ_WorldCreationSubsystem::DrawRandomSeed();
        EXPECT_GE(Seed, 1);
        EXPECT_LE(Seed, 32767);
        Seen.insert(Seed);
    }
    // Repeats are allowed, since independent draws from 32767 values may collide. More than 32
    // different values in 64 draws is far below what real randomness gives, yet a constant or a
    // short cycle fails it.
    EXPECT_GT(Seen.size(), 32u);
}

TEST_F(FHostingFixture, HostingSendsTheTravelOptionsOfEachWay)
{
    struct FCase
    {
        const char* Name;
        std::function<void()> Host;
        const TCHAR* Present;
        const TCHAR* Absent;
    };
    // The absent option matters as much as the present one. "game" is the tail of "newgame", so
    // these checks also show that options are matched by their whole name: a lobby URL with
    // newgame=true must not count as having game.
    const FCase Cases[] = {
        {"no lobby", [&] { GameInstance->HostGameNoLobby(nullptr, GPlainMap); }, TEXT("game"), TEXT("newgame")},
        {"lobby", [&] { GameInstance->HostGameWithLobby(nullptr, GPlainMap); }, TEXT("newgame"), TEXT("game")},
    };
    for (const FCase& Case : Cases)
    {
        Case.Host();
        // The cases share one game instance, so the second hosting also has to replace the session
        // and world of the first.
        TickFrames(2);
        ASSERT_EQ(GameInstance->GetWorld()->GetMapName(), TEXT("HostTestPlainMap")) << Case.Name;
        EXPECT_TRUE(HasOption(Case.Present)) << Case.Name;
        EXPECT_FALSE(HasOption(Case.Absent)) << Case.Name;
        EXPECT_EQ(GameInstance->GetWorld()->GetNetMode(), NM_ListenServer) << Case.Name;
        EXPECT_NE(GameInstance->GetWorld()->GetNetDriver(), nullptr) << Case.Name;
        EXPECT_EQ(GameInstance->GetCurrentMap(), GPlainMap) << Case.Name;
    }
    // The loop ended with the lobby case, so the current URL is still the one with newgame. The
    // other value needs a new hosting without a lobby before it can be read.
    EXPECT_EQ(FString(GameInstance->GetWorld()->URL.GetOption(TEXT("newgame="), TEXT(""))), TEXT("true"));
    GameInstance->HostGameNoLobby(nullptr, GPlainMap);
    TickFrames(2);
    EXPECT_EQ(FString(GameInstance->GetWorld()->URL.GetOption(TEXT("game="), TEXT(""))), TEXT("InGame"));
}

// The game's session admits the players the hosting request asks for, its host among them.
TEST_F(FHostingFixture, TheHostedSessionAdmitsAsManyPlayersAsHostingAsksFor)
{
    UCommonSession_HostSessionRequest* Request = GameInstance->HostGameNoLobby(nullptr, GPlainMap);
    ASSERT_NE(Request, nullptr);
    TickFrames(2);
    EXPECT_EQ(Request->MaxPlayerCount, 8);
    // The game's session (the game mode's) as it comes, without a "Game" setting of its own.
    EXPECT_EQ(GetDefault<ATarnwickGameMode>()->GameSessionClass.Get(), ARZ_GameSession::StaticClass());
    // The request and the game session hold their player limits separately. If only one of them
    // changed, the session would offer a different number of places than it admits, so the test
    // ties the two together.
    EXPECT_EQ(NewObject<ARZ_GameSession>()->MaxPlayers, Request->MaxPlayerCount);
}

TEST_F(FHostingFixture, HostingFromASaveUsesTheMainMapAndTheSavedSeed)
{
    ProvideCollection();
    FRZ_WorldInfo Info;
    Info.Name = TEXT("SavedWorld");
    Info.Seed = 4242;
    Info.CreationTime = FDateTime(2026, 1, 2, 3, 4, 5);
    // Only the world's folder is made, with no metadata file in it: the world information reaches
    // the hosting call as an argument.
    fs::create_directories(URZ_WorldLifecycleSubsystem::GetWorldFolder(Info.Name).ToStdString());
    FRZ_SaveFileInfo SaveFile;
    SaveFile.Name = TEXT("AutoSave_1");
    GameInstance->HostGameFromSave(nullptr, SaveFile, Info);
    TickFrames(3);
    EXPECT_EQ(GameInstance->GetWorld()->GetMapName(), TEXT("HostTestVoxelMap"));
    EXPECT_EQ(GameInstance->GetCurrentMap(), GVoxelMap);
    EXPECT_TRUE(HasOption(TEXT("newgame")));
    EXPECT_FALSE(HasOption(TEXT("game")));
    EXPECT_EQ(Lifecycle()->GetWorldInfo().Name, TEXT("SavedWorld"));
    // The seed comes from the saved information because it is not 0 and no mutator seed is set,
    // the same rule as the (12345, -1, 999) row of the seed table.
    EXPECT_EQ(WorldSeed(), 4242);
    ASSERT_NE(Creation(), nullptr);
    EXPECT_TRUE(Creation()->GetHasFinishedWorldCreation());
}

TEST_F(FHostingFixture, FailedSessionCreationShowsOneErrorPerFailure)
{
    UCommonMessagingSubsystem* Messaging = PlayerMessaging();
    ASSERT_NE(Messaging, nullptr);
    // An empty map id makes the request fail before any travel, which gives the first of the two
    // expected messages.
    GameInstance->HostGameWithLobby(nullptr, FPrimaryAssetId());
    TickFrames(1);
    TMap<FString, FString> Injected;
    // A question mark separates options in a travel URL, so this value would read as newgame=true
    // followed by a separate listen option. The request has to fail, and the message has to name
    // the key, which the check on the second message's body looks for.
    Injected.Add(TEXT("newgame"), TEXT("true?listen"));
    GameInstance->GenericHostGame(nullptr, Injected, GPlainMap);
    TickFrames(1);
    ASSERT_EQ(Messaging->GetShownMessages().Num(), 2);
    for (const FCommonMessageDescriptor& Message : Messaging->GetShownMessages())
    {
        EXPECT_EQ(Message.Kind, ECommonMessageKind::Error);
        EXPECT_EQ(Message.Header.ToString(), TEXT("Error"));
        EXPECT_FALSE(Message.Body.ToString().IsEmpty());
    }
    EXPECT_TRUE(Messaging->GetShownMessages()[1].Body.ToString().Contains(TEXT("newgame")));
    // A success afterwards shows nothing more.
    GameInstance->HostGameWithLobby(nullptr, GPlainMap);
    TickFrames(2);
    EXPECT_EQ(Messaging->GetShownMessages().Num(), 2);
}

namespace
{
// A hold on a world's lock file as another process has it: flock locks belong to an open file, so a
// second open of the file in this process is refused while the first holds it.
class FWorldHold
{
public:
    explicit FWorldHold(const FString& WorldName)
    {
        fs::create_directories(URZ_WorldLifecycleSubsystem::GetWorldFolder(WorldName).ToStdString());
        Fd = ::open(URZ_WorldLifecycleSubsystem::GetInUseMarkerPath(WorldName).ToStdString().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // LOCK_NB makes the call return at once when the lock is taken, where a blocking call
        // would hang the test. Release then closes the file, so a descriptor of 0 or more means
        // both that the file is open and that the lock is held.
        if (Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) != 0) Release();
    }
    ~FWorldHold() { Release(); }
    // A copy would share the descriptor, and the first of the two to be destroyed would close it
    // and drop the lock under the other.
    FWorldHold(const FWorldHold&) = delete;
    FWorldHold& operator=(const FWorldHold&) = delete;
    bool IsHeld() const { return Fd >= 0; }
    void Release()
    {
        // Closing the only descriptor of this open file also gives up its lock, so no separate
        // unlock is needed. Setting the field to -1 makes a second Release, such as the
        // destructor's after an explicit call, do nothing.
        if (Fd >= 0) ::close(Fd);
        Fd = -1;
    }

private:
    int Fd = -1;
};

// Whether something in this process holds the world (the game instance, here).
bool IsWorldTaken(const FString& WorldName) { return !FWorldHold(WorldName).IsHeld(); }

FRZ_WorldInfo SavedWorldInfo(const TCHAR* Name)
{
    FRZ_WorldInfo Info;
    Info.Name = Name;
    Info.Seed = 4242;
    Info.CreationTime = FDateTime(2026, 1, 2, 3, 4, 5);
    fs::create_directories(URZ_WorldLifecycleSubsystem::GetWorldFolder(Name).ToStdString());
    return Info;
}

FRZ_SaveFileInfo SaveSlot()
{
    FRZ_SaveFileInfo SaveFile;
    SaveFile.Name = TEXT("AutoSave_1");
    return SaveFile;
}
}

TEST_F(FHostingFixture, HostingAWorldAnotherProcessPlaysIsRefusedAndChangesNothing)
{
    ProvideCollection();
    UCommonMessagingSubsystem* Messaging = PlayerMessaging();
    ASSERT_NE(Messaging, nullptr);
    const FRZ_WorldInfo Info = SavedWorldInfo(TEXT("SharedWorld"));
    // The lock is taken before any hosting, so the refusals below come from this hold. It stays
    // until the explicit Release further down.
    FWorldHold Other(Info.Name);
    ASSERT_TRUE(Other.IsHeld());

    // The refusal is immediate: the call returns null, and neither the world information nor a
    // save object is left set, so the game instance is as it was before the call.
    EXPECT_EQ(GameInstance->HostGameFromSave(nullptr, SaveSlot(), Info), nullptr);
    EXPECT_FALSE(Lifecycle()->HasValidWorldInfo());
    EXPECT_EQ(URZ_SaveSubsystem::Get()->GetOutermostSaveObject(), nullptr);
    // A new world made from the menu is its world information; hosting it is refused alike.
    Lifecycle()->SetWorldInfo(Info);
    EXPECT_EQ(GameInstance->HostGameWithLobby(nullptr, GVoxelMap), nullptr);
    EXPECT_EQ(GameInstance->HostGameNoLobby(nullptr, GVoxelMap), nullptr);
    EXPECT_FALSE(Sessions()->IsCreatingSession());
    TickFrames(3);
    EXPECT_FALSE(Sessions()->HasSession());
    EXPECT_EQ(GameInstance->GetCurrentMap(), FPrimaryAssetId());
    // One message for each refused call: from the save, with a lobby and without one. The same
    // count at the end of the test shows that the successful hosting adds none.
    ASSERT_EQ(Messaging->GetShownMessages().Num(), 3);
    for (const FCommonMessageDescriptor& Message : Messaging->GetShownMessages())
    {
        EXPECT_EQ(Message.Kind, ECommonMessageKind::Error);
        EXPECT_EQ(Message.Body.ToString(), TEXT("world 'SharedWorld' is in use by another process"));
    }

    // Once the other process lets go, the world is hosted and held by this one.
    Other.Release();
    // The information set by hand for the lobby attempts is dropped, so this hosting has to bring
    // its own, as the first refused one did.
    Lifecycle()->InvalidateWorldInfo();
    ASSERT_NE(GameInstance->HostGameFromSave(nullptr, SaveSlot(), Info), nullptr);
    TickFrames(3);
    EXPECT_TRUE(Sessions()->HasSession());
    ASSERT_NE(Creation(), nullptr);
    EXPECT_TRUE(Creation()->GetHasFinishedWorldCreation());
    EXPECT_TRUE(IsWorldTaken(Info.Name));
    EXPECT_EQ(Messaging->GetShownMessages().Num(), 3);
}

TEST_F(FHostingFixture, AHostedWorldIsLetGoWhenItsSessionEnds)
{
    ProvideCollection();
    struct FCase
    {
        const char* Name;
        std::function<void()> End;
        const TCHAR* HeldAfter;
    };
    const FPrimaryAssetId MainMap = GameInstance->MainMap;
    // Each entry ends the hosting of EndingWorld in another way. HeldAfter names the world that
    // must be held afterwards, or is null if there is none to check.
    const FCase Cases[] = {
        {"its creation failed",
         [&]
         {
             // Without a main map, hosting from a save has nowhere to travel and fails. The map is
             // put back at once, because the following rounds of the loop host from a save again.
             GameInstance->MainMap = FPrimaryAssetId();
             GameInstance->HostGameFromSave(nullptr, SaveSlot(), SavedWorldInfo(TEXT("EndingWorld")));
             GameInstance->MainMap = MainMap;
         },
         nullptr},
        {"another world was hosted", [&] { GameInstance->HostGameFromSave(nullptr, SaveSlot(), SavedWorldInfo(TEXT("NextWorld"))); },
         TEXT("NextWorld")},
        {"a map without a world was hosted",
         [&]
         {
             // With the world information still set, the next hosting would count as playing that
             // world. Dropping it makes this a hosting with no world at all.
             Lifecycle()->InvalidateWorldInfo();
             GameInstance->HostGameNoLobby(nullptr, GPlainMap);
         },
         nullptr},
        {"the player joined another host",
         [&]
         {
             UCommonSession_SearchResult* Host = NewObject<UCommonSession_SearchResult>(GetTransientPackage());
             Host->HostAddress = TEXT("10.1.2.3:7777");
             // The test doesn't look at whether the join succeeds. Asking to join another host is
             // what has to end the hold.
             Sessions()->JoinSession(nullptr, Host);
         },
         nullptr},
    };
    for (const FCase& Case : Cases)
    {
        // Every round hosts the same world anew, so a hold left over from an earlier round would
        // show up here as well. The checks before End make sure there was a session and a hold to
        // lose.
        ASSERT_NE(GameInstance->HostGameFromSave(nullptr, SaveSlot(), SavedWorldInfo(TEXT("EndingWorld"))), nullptr) << Case.Name;
        TickFrames(3);
        ASSERT_TRUE(Sessions()->HasSession()) << Case.Name;
        ASSERT_TRUE(IsWorldTaken(TEXT("EndingWorld"))) << Case.Name;
        Case.End();
        TickFrames(3);
        EXPECT_FALSE(IsWorldTaken(TEXT("EndingWorld"))) << Case.Name;
        if (Case.HeldAfter)
        {
            EXPECT_TRUE(IsWorldTaken(Case.HeldAfter)) << Case.Name;
        }
    }
}

TEST_F(FHostingFixture, NewWorldDrawsASeedAndKeepsItInItsMetadata)
{
    ProvideCollection();
    // A seed of 0 stands for none chosen, so creation draws one in the range 1 to 32767.
    Lifecycle()->CreateNewWorldInfo(TEXT("DrawnSeedWorld"), 0);
    ASSERT_TRUE(Lifecycle()->HasValidWorldInfo());
    GameInstance->HostGameWithLobby(nullptr, GVoxelMap);
    TickFrames(3);
    const int32 Seed = WorldSeed();
    EXPECT_GE(Seed, 1);
    EXPECT_LE(Seed, 32767);
    EXPECT_EQ(Lifecycle()->GetWorldInfo().Seed, Seed);
    FString Json;
    // The seed is looked for in the file too, since a value kept only in memory would be lost on
    // the next start and the world would then get a different one.
    ASSERT_TRUE(FFileHelper::LoadFileToString(Json, *URZ_WorldLifecycleSubsystem::GetMetadataFilePath(TEXT("DrawnSeedWorld"))));
    EXPECT_TRUE(Json.Contains(FString::Printf(TEXT("%d"), Seed)));
    Lifecycle()->DeleteWorld(TEXT("DrawnSeedWorld"));
}

TEST_F(FHostingFixture, MutatorSeedOverridesAndTheSyncActorCarriesTheMutators)
{
    ProvideCollection();
    FRZ_Mutators Mutators;
    Mutators.Seed = 77;
    // The mutators are set before hosting, so the new world's seed choice and its sync actor both
    // start from them.
    GameInstance->GetSubsystem<URZ_MutatorSubsystem>()->SetMutators(Mutators);
    GameInstance->HostGameWithLobby(nullptr, GVoxelMap);
    TickFrames(3);
    EXPECT_EQ(WorldSeed(), 77);
    ARZ_MutatorSyncActor* Sync = GameInstance->GetSubsystem<URZ_MutatorSubsystem>()->GetSyncActor();
    ASSERT_NE(Sync, nullptr);
    EXPECT_EQ(Sync->GetFName(), FName(TEXT("MutatorSyncActor")));
    EXPECT_EQ(Sync->GetWorld(), GameInstance->GetWorld());
    EXPECT_EQ(Sync->Mutators.Seed, 77);
    // A dormant actor doesn't send changed properties until its dormancy is flushed. The second
    // SetMutators therefore has to update the existing actor and flush it exactly once, without
    // any travel in between.
    const int32 Flushes = Sync->GetNetDormancyFlushCount();
    Mutators.SkipTutorial = true;
    GameInstance->GetSubsystem<URZ_MutatorSubsystem>()->SetMutators(Mutators);
    EXPECT_TRUE(Sync->Mutators.SkipTutorial);
    EXPECT_EQ(Sync->GetNetDormancyFlushCount(), Flushes + 1);
}

TEST_F(FHostingFixture, WorldCreationNeedsAVoxelWorldAndAnInMemoryCollection)
{
    // No voxel world: nothing runs and nothing is reported, and no seed is chosen for a world that
    // is never created.
    {
        // Each block has a capture of its own, so an error logged by one hosting can't satisfy or
        // spoil the check of the other.
        FLogCapture Capture;
        GameInstance->HostGameWithLobby(nullptr, GPlainMap);
        TickFrames(3);
        EXPECT_EQ(WorldSeed(), -1);
        ASSERT_NE(Creation(), nullptr);
        EXPECT_FALSE(Creation()->GetWorldCreationTaskHandle().IsValid());
        EXPECT_FALSE(Creation()->GetHasFinishedWorldCreation());
        EXPECT_FALSE(Capture.Contains(TEXT("Failed to load Voxel Tasks Collection")));
    }
    // A voxel world but no collection in memory: the error, and no run.
    {
        FLogCapture Capture;
        GameInstance->HostGameWithLobby(nullptr, GVoxelMap);
        TickFrames(3);
        EXPECT_TRUE(Capture.Contains(TEXT("Failed to load Voxel Tasks Collection with id 'TasksCollection:HostTestCreation'!")));
        EXPECT_FALSE(Creation()->GetHasFinishedWorldCreation());
    }
    // The collection becomes available only now. Hosting again travels to a new world with a fresh
    // creation subsystem, so the earlier error doesn't stop this run.
    ProvideCollection();
    GameInstance->HostGameWithLobby(nullptr, GVoxelMap);
    TickFrames(3);
    EXPECT_TRUE(Creation()->GetHasFinishedWorldCreation());
}

TEST_F(FHostingFixture, GameModeAllowsCheatsAndWaitsForAPlayerStart)
{
    ATarnwickGameMode* Mode = GameInstance->GetWorld()->SpawnActor<ATarnwickGameMode>();
    ASSERT_NE(Mode, nullptr);
    // Cheats are allowed even when no player controller is given.
    EXPECT_TRUE(Mode->AllowCheats(nullptr));
    EXPECT_FALSE(Mode->ReadyToStartMatch());
}

TEST_F(FHostingFixture, HeadlessHostReportsMissingPiecesAndCreatesAWorld)
{
    FTarnwickHeadlessHostOptions Options;
    Options.Transport = Transport.get();
    Options.WorldName = TEXT("HeadlessWorld");
    Options.Seed = 321;
    Options.MaxFrames = 60;

    // The attempts go from the least prepared state to a complete one, with one obstacle removed
    // at a time. Here the setting itself is empty and the error names it; in the next attempt the
    // id is set but nothing is in memory under it, and the error names the id.
    GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId = FPrimaryAssetId();
    FTarnwickHeadlessHostResult Result = TarnwickHostWorldHeadless(Loop, Options);
    EXPECT_FALSE(Result.bSuccess);
    EXPECT_TRUE(Result.Error.Contains(TEXT("VoxelTaskCollectionId")));

    GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId = GCollectionId;
    Result = TarnwickHostWorldHeadless(Loop, Options);
    EXPECT_FALSE(Result.bSuccess);
    EXPECT_TRUE(Result.Error.Contains(TEXT("TasksCollection:HostTestCreation")));

    ProvideCollection();
    // The world's name becomes a folder name, so a name that would lead out of the folder for
    // worlds has to be refused.
    Options.WorldName = TEXT("../escape");
    Result = TarnwickHostWorldHeadless(Loop, Options);
    EXPECT_FALSE(Result.bSuccess);

    // A creation that does not finish leaves no world behind, so the name can be used again.
    Options.WorldName = TEXT("HeadlessWorld");
    // The plain map never starts a creation, so the run ends by using up its frames. The limit is
    // lowered to 5 to keep that wait short.
    Options.MapId = GPlainMap;
    Options.MaxFrames = 5;
    Result = TarnwickHostWorldHeadless(Loop, Options);
    EXPECT_FALSE(Result.bSuccess);
    EXPECT_TRUE(Result.Error.Contains(TEXT("world creation did not start"))) << *Result.Error;
    EXPECT_FALSE(Lifecycle()->DoesMetadataExistOnDisk(TEXT("HeadlessWorld")));
    EXPECT_FALSE(FPaths::FileExists(URZ_WorldLifecycleSubsystem::GetMetadataFilePath(TEXT("HeadlessWorld"))));
    Options.MapId = GVoxelMap;
    Options.MaxFrames = 60;
    // Nor does one that is stopped (the program stops on an interrupt).
    const std::atomic<bool> Stop = true;
    // The flag is already set when the run begins, so the host has to notice it before creation
    // completes. The pointer is cleared afterwards, or the later runs would be interrupted too.
    Options.StopRequested = &Stop;
    Result = TarnwickHostWorldHeadless(Loop, Options);
    EXPECT_FALSE(Result.bSuccess);
    EXPECT_EQ(Result.Error, FString(TEXT("interrupted")));
    EXPECT_FALSE(FPaths::FileExists(URZ_WorldLifecycleSubsystem::GetMetadataFilePath(TEXT("HeadlessWorld"))));
    Options.StopRequested = nullptr;

    // This success under the same name depends on the failed and interrupted runs above having
    // removed what they made; a leftover would give the "already exists" error that the next run
    // expects.
    Result = TarnwickHostWorldHeadless(Loop, Options);
    ASSERT_TRUE(Result.bSuccess) << *Result.Error;
    EXPECT_FALSE(Result.bContinued);
    EXPECT_EQ(Result.Seed, 321);
    EXPECT_EQ(Result.WorldInfo.Name, TEXT("HeadlessWorld"));

    // The same name again is refused; continuing picks the world up with its seed.
    Result = TarnwickHostWorldHeadless(Loop, Options);
    EXPECT_FALSE(Result.bSuccess);
    EXPECT_TRUE(Result.Error.Contains(TEXT("already exists")));
    Lifecycle()->InvalidateWorldInfo();
    Options.bContinueMostRecentWorld = true;
    // This world's creation saved nothing (its collection has no load-game step): a world without a
    // save is not continued as if it were new.
    Result = TarnwickHostWorldHeadless(Loop, Options);
    EXPECT_FALSE(Result.bSuccess);
    EXPECT_TRUE(Result.Error.Contains(TEXT("the world 'HeadlessWorld' has no save to continue: its folder ")) &&
                Result.Error.EndsWith(TEXT(" holds nothing but its metadata")))
        << *Result.Error;
    // With a world name filled in, continuing looks for that world and doesn't fall back to
    // another one, although HeadlessWorld still exists on disk at this point.
    Options.WorldName = TEXT("NoSuchWorld");
    Lifecycle()->InvalidateWorldInfo();
    Result = TarnwickHostWorldHeadless(Loop, Options);
    EXPECT_FALSE(Result.bSuccess);
    EXPECT_TRUE(Result.Error.Contains(TEXT("there is no saved world named 'NoSuchWorld' to continue"))) << *Result.Error;
    Lifecycle()->DeleteWorld(TEXT("HeadlessWorld"));
}

TEST_F(FHostingFixture, LoadingScreenBoostBelongsToTheWorldItBeganIn)
{
    UWorld* First = GameInstance->GetWorld();
    URZ_PCGGenerationBoostSubsystem* FirstBoost = First->GetSubsystem<URZ_PCGGenerationBoostSubsystem>();
    ASSERT_NE(FirstBoost, nullptr);
    GameInstance->OnLoadingScreenVisibilityChanged(true);
    EXPECT_TRUE(FirstBoost->IsBoostActive(FName(TEXT("LoadingScreen"))));
    GameInstance->OnLoadingScreenVisibilityChanged(false);
    EXPECT_FALSE(FirstBoost->IsBoostActive(FName(TEXT("LoadingScreen"))));
    // Hiding the screen does two separate things: it ends the boost in the world where it began,
    // and it asks for a mesh blend restart in the current world. The second half of the test pulls
    // the two apart by changing the world in between.
    EXPECT_TRUE(UMeshBlendActivatorSubsystem::GetInstance(First)->IsRestartPending());

    // Shown in one world, hidden in the next: no boost ends there, but the restart is still asked for.
    GameInstance->OnLoadingScreenVisibilityChanged(true);
    GameInstance->HostGameWithLobby(nullptr, GPlainMap);
    TickFrames(2);
    UWorld* Second = GameInstance->GetWorld();
    ASSERT_NE(Second, First);
    // The capture starts after the travel, so what it holds comes from hiding the screen and not
    // from the old world shutting down.
    FLogCapture Capture;
    GameInstance->OnLoadingScreenVisibilityChanged(false);
    EXPECT_FALSE(Capture.Contains(TEXT("PCG generation boost end")));
    EXPECT_TRUE(UMeshBlendActivatorSubsystem::GetInstance(Second)->IsRestartPending());
    // The remembered world was forgotten: hiding again in the first world's place ends nothing.
    GameInstance->OnLoadingScreenVisibilityChanged(false);
    EXPECT_FALSE(Capture.Contains(TEXT("was not active")));
}

TEST_F(FHostingFixture, WorldChangesAreBroadcastWithBothWorlds)
{
    UWorld* First = GameInstance->GetWorld();
    UWorld* SeenOld = nullptr;
    UWorld* SeenNew = nullptr;
    // The handler writes to locals of this test by reference. It is cleared at the end because
    // TearDown shuts the engine down after those locals are gone, and a world change at that point
    // would write through dangling references.
    GameInstance->OnWorldChangedEvent.AddLambda([&](UWorld* Old, UWorld* New) {
        SeenOld = Old;
        SeenNew = New;
    });
    GameInstance->HostGameNoLobby(nullptr, GPlainMap);
    TickFrames(2);
    // The old world is only compared by address and not used, since travel may already have
    // destroyed it.
    EXPECT_EQ(SeenOld, First);
    EXPECT_EQ(SeenNew, GameInstance->GetWorld());
    GameInstance->OnWorldChangedEvent.Clear();
}

TEST(HostingNet, ClientsDrawNoSeedAndSpawnNoSyncActor)
{
    // Starting with no clients leaves time to prepare the server. The client is added by hand
    // afterwards and gets index 0.
    FNetTestSession::FParams Params;
    Params.NumClients = 0;
    Params.GameInstanceClass = UTarnwickGameInstance::StaticClass();
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    ARZ_WorldSeedSubsystemActor* ServerSeed = URZ_WorldSeedSubsystem::GetWorldSeedActor(Session.Server());
    ASSERT_NE(ServerSeed, nullptr);
    // The test map has no voxel world, so the server chooses no seed of its own: the host sets one
    // before the client joins.
    EXPECT_EQ(ServerSeed->WorldSeed, -1);
    ServerSeed->SetWorldSeed(4321);
    ASSERT_EQ(Session.AddClient(), 0);
    URZ_MutatorSubsystem* ServerMutators = Session.Server()->GetGameInstance()->GetSubsystem<URZ_MutatorSubsystem>();
    ASSERT_NE(ServerMutators, nullptr);
    EXPECT_NE(ServerMutators->GetSyncActor(), nullptr);

    const ARZ_WorldSeedSubsystemActor* ClientSeed = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] {
        ClientSeed = URZ_WorldSeedSubsystem::GetWorldSeedActor(Session.Client(0));
        // Both parts are needed: until the seed actor has arrived there is nothing to read, and -1
        // means that its seed isn't known yet. A value other than -1 on the client can then be
        // compared with the server's 4321.
        return ClientSeed && ClientSeed->WorldSeed != -1;
    }));
    EXPECT_EQ(ClientSeed->WorldSeed, ServerSeed->WorldSeed);
    URZ_MutatorSubsystem* ClientMutators = Session.ClientGameInstance(0)->GetSubsystem<URZ_MutatorSubsystem>();
    ASSERT_NE(ClientMutators, nullptr);
    EXPECT_EQ(ClientMutators->GetSyncActor(), nullptr);
}

// A game-state subsystem that every game state of the tests gets.
class URZHostTestGameStateSubsystem : public URZ_GameStateSubsystem
{
    DECLARE_CLASS(URZHostTestGameStateSubsystem, URZ_GameStateSubsystem)

public:
    URZHostTestGameStateSubsystem() = default;
    void BeginPlay() override
    {
        Super::BeginPlay();
        ++BeginPlays;
    }
    // A count, where a flag would do for "was called", also reveals a BeginPlay that runs twice.
    int32 BeginPlays = 0;
};
// No test adds this subsystem to a game state. Registering the class is enough for a spawned game
// state to find it and create an instance.
IMPLEMENT_CLASS(URZHostTestGameStateSubsystem);

TEST_F(FHostingFixture, GameStateRegistersItsSubsystemsAndMeasuresTheFrameRate)
{
    ATarnwickGameState* State = GameInstance->GetWorld()->SpawnActor<ATarnwickGameState>();
    ASSERT_NE(State, nullptr);
    URZHostTestGameStateSubsystem* Subsystem = State->GetGameStateSubsystem<URZHostTestGameStateSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    EXPECT_EQ(Subsystem->GetOuter(), State);
    // The count is read before any frame is ticked, so the subsystem has to begin play as part of
    // spawning its game state.
    EXPECT_EQ(Subsystem->BeginPlays, 1);
    EXPECT_TRUE(State->IsReplicatedSubObjectRegistered(Subsystem));
    TickFrames(30);
    // Thirty frames of a thirtieth of a second make one second, which gives 30 frames per second.
    // The tolerance leaves room for rounding and for how the measurement is averaged.
    EXPECT_NEAR(State->GetServerFPS(), 30.0f, 0.5f);
    GameInstance->GetWorld()->DestroyActor(State);
    EXPECT_FALSE(State->IsReplicatedSubObjectRegistered(Subsystem));
}

TEST_F(FHostingFixture, GameStateCarriesItsComponentsAndFindsTheMapManager)
{
    {
        FLogCapture Capture;
        EXPECT_EQ(ATarnwickGameState::GetGlobalMapManager(nullptr), nullptr);
        EXPECT_TRUE(Capture.Contains(TEXT("ATarnwickGameState::GetWorldMapManager: WorldContextObject is not valid"), ELogVerbosity::Error));
        // The context is valid this time, but the world has no game state yet, so the second error
        // is expected instead of the first.
        EXPECT_EQ(ATarnwickGameState::GetGlobalMapManager(GameInstance->GetWorld()), nullptr);
        EXPECT_TRUE(Capture.Contains(TEXT("ATarnwickGameState::GetWorldMapManager: GameState is not valid"), ELogVerbosity::Error));
    }
    ATarnwickGameState* State = GameInstance->GetWorld()->SpawnActor<ATarnwickGameState>();
    ASSERT_NE(State, nullptr);
    // The map manager is found through the world's game state, and this one was spawned by hand,
    // so it is assigned explicitly before the lookup below.
    GameInstance->GetWorld()->SetGameState(State);
    ASSERT_NE(State->MapManager, nullptr);
    EXPECT_EQ(State->MapManager->GetFName(), FName(TEXT("MapManager")));
    EXPECT_NE(State->SaveSessionComponent, nullptr);
    EXPECT_NE(State->PCGSaveComponent, nullptr);
    EXPECT_NE(State->SpawnPointRegistryComponent, nullptr);
    EXPECT_EQ(ATarnwickGameState::GetGlobalMapManager(GameInstance->GetWorld()), State->MapManager.Get());

    ASSERT_NE(State->LoreComponent, nullptr);
    // One placeholder entry is enough to see whether the map is cleared. The checkpoint is called
    // with true on the way to the transition map and with false on the way out of it: only the
    // first may empty the handles, so the count stays at 1 and then drops to 0.
    State->LoreComponent->AdditionalSlotTriggerHandles.Add(FRZ_LoreAdditionalSlotKey(), FDelegateHandle());
    State->SeamlessTravelTransitionCheckpoint(false);
    EXPECT_EQ(State->LoreComponent->AdditionalSlotTriggerHandles.Num(), 1);
    State->SeamlessTravelTransitionCheckpoint(true);
    EXPECT_EQ(State->LoreComponent->AdditionalSlotTriggerHandles.Num(), 0);

    ATarnwickGameMode* Mode = GameInstance->GetWorld()->SpawnActor<ATarnwickGameMode>();
    ASSERT_NE(Mode, nullptr);
    EXPECT_NE(Mode->AutoSaveComponent, nullptr);
}

TEST(HostingNet, JoiningPlayersReceiveTheHostsMutators)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 0;
    Params.GameInstanceClass = UTarnwickGameInstance::StaticClass();
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    ARZ_WorldSeedSubsystemActor* ServerSeed = URZ_WorldSeedSubsystem::GetWorldSeedActor(Session.Server());
    ASSERT_NE(ServerSeed, nullptr);
    // The test map has no voxel world, so the server chooses no seed of its own: the host sets one
    // before the client joins.
    EXPECT_EQ(ServerSeed->WorldSeed, -1);
    ServerSeed->SetWorldSeed(4321);
    ASSERT_EQ(Session.AddClient(), 0);
    URZ_MutatorSubsystem* ServerMutators = Session.Server()->GetGameInstance()->GetSubsystem<URZ_MutatorSubsystem>();
    ARZ_MutatorSyncActor* ServerActor = ServerMutators->GetSyncActor();
    ASSERT_NE(ServerActor, nullptr);
    ARZ_MutatorSyncActor* ClientActor = nullptr;
    // The client's copy exists only after replication has spawned it. The lambda stores it as it
    // tests for it, so the pointer can be used once the wait has succeeded.
    ASSERT_TRUE(Session.TickUntil([&] { return (ClientActor = Session.FindClientCopy(0, ServerActor)) != nullptr; }));

    FRZ_Mutators SeenPrevious, SeenCurrent;
    int32 Changes = 0;
    // The handler is added once the copy exists and before the server changes anything, so it sees
    // the change made below and not the actor's arrival.
    ClientActor->OnMutatorsChanged.AddLambda([&](const FRZ_Mutators& Previous, const FRZ_Mutators& Current) {
        SeenPrevious = Previous;
        SeenCurrent = Current;
        ++Changes;
    });
    FRZ_Mutators Mutators;
    Mutators.Seed = 99;
    Mutators.SpawnCharactersModifier = 3;
    ServerMutators->SetMutators(Mutators);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientActor->Mutators == Mutators; }, 120));
    // Replication may deliver the change in more than one update, so the number of calls isn't
    // fixed. What counts is that the last one carried the complete new values.
    EXPECT_GE(Changes, 1);
    EXPECT_EQ(SeenCurrent, Mutators);
    // A mutator seed of -1 means that none is set, and it is what the client had before the host
    // chose 99.
    EXPECT_EQ(SeenPrevious.Seed, -1);
    // The client's own subsystem keeps its values.
    EXPECT_EQ(Session.ClientGameInstance(0)->GetSubsystem<URZ_MutatorSubsystem>()->GetMutators().Seed, -1);
}
