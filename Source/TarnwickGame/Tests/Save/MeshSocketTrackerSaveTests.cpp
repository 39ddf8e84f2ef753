/*
 * Checks that mesh socket states survive a world save and that the load handler brings the visible
 * sockets back in line with the restored list. The fixture starts a game, adds the structure and
 * its tracker to the save settings and registers the structure's sockets with the tracker. One
 * test takes the whole path: change states, save, change them again, load, compare. The other
 * calls the handler directly on a list that was altered by hand. Both read the tracker's state
 * list, the socket components and the recorded announcements, since a restore has to reach all
 * three.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "Dom/JsonObject.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "MeshSockets/RZ_MeshSocketTrackerComponent.h"
#include "MeshSockets/RZ_StaticMeshSocketComponent.h"
#include "MeshSocketTestSupport.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "Save/RZ_MeshSocketTrackerSaveLoadHandler.h"
#include "WorldSaveTestFixture.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>


namespace
{
// A structure with two sockets and their tracker, as buildable content has them.
class ASocketSaveTestStructure : public AActor
{
    DECLARE_CLASS(ASocketSaveTestStructure, AActor)

public:
    ASocketSaveTestStructure()
    {
        Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        SetRootComponent(Root);
        Shelf = CreateDefaultSubobject<URZ_StaticMeshSocketComponent>(TEXT("Shelf"));
        Shelf->SetupAttachment(Root);
        Hook = CreateDefaultSubobject<URZ_StaticMeshSocketComponent>(TEXT("Hook"));
        Hook->SetupAttachment(Root);
        Tracker = CreateDefaultSubobject<URZ_MeshSocketTrackerComponent>(TEXT("Tracker"));
    }

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<URZ_StaticMeshSocketComponent> Shelf;
    TObjectPtr<URZ_StaticMeshSocketComponent> Hook;
    TObjectPtr<URZ_MeshSocketTrackerComponent> Tracker;
};
}
IMPLEMENT_CLASS(ASocketSaveTestStructure)
    .Property("Root", &ThisClass::Root)
    .Property("Shelf", &ThisClass::Shelf)
    .Property("Hook", &ThisClass::Hook)
    .Property("Tracker", &ThisClass::Tracker);

using namespace MeshSocketTest;

namespace
{
// A standalone game whose saves go to a fresh folder, with the structure and its tracker among
// the saved classes and the structure's sockets tracked.
struct FMeshSocketSaveTest : FWorldSaveTestFixture
{
    ASocketSaveTestStructure* Structure = nullptr;
    // Holds the set of saved classes as it was before SetUp added to it. TearDown puts it back.
    TSet<FSaveLoadHandlerInfo> SavedClasses;
    // Identifies the asset loader hook that SetUp adds, so that TearDown can remove that same
    // hook.
    int32 LoaderHook = INDEX_NONE;

    FMeshSocketSaveTest() : FWorldSaveTestFixture("tarnwick-socketsave", TEXT("SocketWorld")) {}
    void SetUp() override
    {
        StartGame();
        if (HasFatalFailure()) return;
        LoaderHook = MeshSocketTest::AddMeshLoaderHook();

        // This is the class default object, which the whole process shares. An entry left in it
        // would carry over into later tests.
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        SavedClasses = Settings->ClassesToSave;
        FSaveLoadHandlerInfo Info;
        Info.Class = ASocketSaveTestStructure::StaticClass();
        Settings->ClassesToSave.Add(Info);
        // Info was copied into the set above, so it can be reused here. The structure's entry
        // names no handler of its own, while the tracker's entry does.
        Info.Class = URZ_MeshSocketTrackerComponent::StaticClass();
        Info.Handler = URZ_MeshSocketTrackerSaveLoadHandler::StaticClass();
        Settings->ClassesToSave.Add(Info);
        // The handler table is rebuilt after ClassesToSave changes, here and again in TearDown, so
        // that the table and the set agree.
        Settings->RebuildHandlerTable();

        Structure = World->SpawnActor<ASocketSaveTestStructure>();
        ASSERT_NE(Structure, nullptr);
        // Shelf and Hook are both attached to Root, so this one call covers them.
        Structure->Tracker->RegisterSocketsUnder(Structure->Root);
    }
    void TearDown() override
    {
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        Settings->ClassesToSave = SavedClasses;
        Settings->RebuildHandlerTable();
        RemoveAssetLoaderHook(LoaderHook);
        FWorldSaveTestFixture::TearDown();
    }
    // Turns each list entry into one string of socket name, mesh path, number of tags and set
    // flag, in list order. A set socket with one tag ends in ":1:1". Comparing two results
    // therefore checks order and content at once, though for tags only their number and not which
    // ones they are.
    TArray<FString> Entries() const
    {
        TArray<FString> Out;
        for (const FMeshSocketStateEntry& Entry : Structure->Tracker->MeshSocketStates.Items)
        {
            Out.Add(FString::Printf(TEXT("%s:%s:%d:%d"), *Entry.SocketName.ToString(), *Entry.State.MeshAsset.ToSoftObjectPath().ToString(),
                                    Entry.State.TypeTags.Num(), Entry.State.bHasSocketSet ? 1 : 0));
        }
        return Out;
    }
};
}

TEST_F(FMeshSocketSaveTest, AWorldSaveKeepsTheSocketStatesAndALoadShowsThemAgain)
{
    // Both meshes are in memory before a state names them, so the checks on the components do not
    // depend on a load that is still under way.
    Mesh(TEXT("Jar")).LoadSynchronous();
    Mesh(TEXT("Lantern")).LoadSynchronous();
    Structure->Tracker->AddMeshSocketState(TEXT("Shelf"), SetState(TEXT("Jar")));
    Structure->Tracker->AddMeshSocketState(TEXT("Hook"), SetState(TEXT("Lantern")));
    // Hook ends up with a mesh but not set, while Shelf stays set. The save thus covers one socket
    // of each kind.
    Structure->Tracker->ResetMeshSocketState(TEXT("Hook"), Mesh(TEXT("Lantern")));
    const TArray<FString> Before = Entries();
    ASSERT_EQ(Before.Num(), 2);

    Save->Save();
    SettleSaves();
    ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();

    // Play goes on: the shelf is emptied, the hook gets a jar and a third socket name appears.
    Structure->Tracker->ResetMeshSocketState(TEXT("Shelf"), TSoftObjectPtr<UStaticMesh>());
    Structure->Tracker->UpdateMeshSocketState(TEXT("Hook"), SetState(TEXT("Jar")));
    // The structure has no component called Door, so this adds a list entry only. The load has to
    // drop it again, or Entries() would have three strings instead of the two in Before.
    Structure->Tracker->AddMeshSocketState(TEXT("Door"), SetState(TEXT("Jar")));
    ASSERT_FALSE(Structure->Shelf->IsSocketSet());

    // Created after the changes above, so it records what the load announces and not the test's
    // own edits.
    const FMeshSocketAnnouncements Announced(Structure->Tracker);
    Save->Load();
    SettleSaves();
    ASSERT_TRUE(Save->DidLoadSucceed()) << *Save->GetOperationError();

    EXPECT_EQ(Entries(), Before);
    EXPECT_TRUE(Structure->Shelf->IsSocketSet());
    EXPECT_FALSE(Structure->Shelf->bHiddenInGame);
    EXPECT_EQ(MeshName(Structure->Shelf), TEXT("Jar"));
    EXPECT_EQ(Structure->Shelf->TypeTags.Num(), 1);
    EXPECT_FALSE(Structure->Hook->IsSocketSet());
    EXPECT_TRUE(Structure->Hook->bHiddenInGame);
    // One announcement for each restored socket, in list order, and none for the dropped Door
    // entry.
    EXPECT_EQ(Announced.Names(), TArray<FName>({FName(TEXT("Shelf")), FName(TEXT("Hook"))}));
}

TEST_F(FMeshSocketSaveTest, TheHandlerMarksEveryRestoredEntryForReplicationAndLeavesOtherObjectsAlone)
{
    Mesh(TEXT("Jar")).LoadSynchronous();
    Structure->Tracker->AddMeshSocketState(TEXT("Shelf"), SetState(TEXT("Jar")));
    // As a load leaves the list: the entry's state replaced behind the list's back.
    FMeshSocketStateEntry& Entry = Structure->Tracker->MeshSocketStates.Items[0];
    // Writing to the entry directly bypasses the tracker, so the Shelf component still shows the
    // old, set state until the handler runs.
    Entry.State.bHasSocketSet = false;
    // Both keys are noted because marking an item of a fast array dirty changes the item's key and
    // the array's key. Replication uses them to notice a change.
    const int32 KeyBefore = Entry.ReplicationKey;
    const int32 ArrayKeyBefore = Structure->Tracker->MeshSocketStates.ArrayReplicationKey;

    URZ_MeshSocketTrackerSaveLoadHandler* Handler = NewObject<URZ_MeshSocketTrackerSaveLoadHandler>(Save);
    const FMeshSocketAnnouncements Announced(Structure->Tracker);
    // Null, the actor that owns the tracker and one of its sockets must all be ignored. The
    // handler acts on a tracker passed to it and does not search for one from a related object.
    Handler->OnLoaded(nullptr, MakeShared<FJsonObject>());
    Handler->OnLoaded(Structure, MakeShared<FJsonObject>());
    Handler->OnLoaded(Structure->Shelf, MakeShared<FJsonObject>());
    EXPECT_EQ(Announced.Num(), 0);
    EXPECT_TRUE(Structure->Shelf->IsSocketSet());

    // The list has one entry, so there is one announcement, and the component now follows the list
    // to the unset state.
    Handler->OnLoaded(Structure->Tracker, MakeShared<FJsonObject>());
    EXPECT_EQ(Announced.Num(), 1);
    EXPECT_FALSE(Structure->Shelf->IsSocketSet());
    EXPECT_NE(Entry.ReplicationKey, KeyBefore);
    EXPECT_NE(Structure->Tracker->MeshSocketStates.ArrayReplicationKey, ArrayKeyBefore);

    // A tracker marked as garbage is still a non-null pointer of the right class. The count
    // staying at 1 shows that the handler turns it away as well.
    Structure->Tracker->MarkAsGarbage();
    Handler->OnLoaded(Structure->Tracker, MakeShared<FJsonObject>());
    EXPECT_EQ(Announced.Num(), 1);
}
