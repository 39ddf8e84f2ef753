/*
 * Tests how levels and single actors are saved to files and brought back, against a running engine
 * loop: what a save document holds and in which order, what returns after a restart, and which
 * documents are refused. Barrels with saved values, a component, a note and references are the
 * test data; sub-levels and locations are streamed from small JSON documents that the fixture
 * writes. Saving ends in background work, so a result is read only after FinishWrites. Restart
 * replaces the world, so tests carry GUIDs and names across it, not pointers. Streamed locations
 * are loaded by a restorer object that reports the outcome to the restore barrier.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "HAL/FileManager.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_ActorPersistenceSubsystem.h"
#include "RZ_ActorSaveLoadObject.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_RestoreBarrierSubsystem.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveUtilities.h"
#include "SaveLevelStreamingSupport.h"
#include "SaveTestSupport.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "EngineUtils.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace SaveTestSupport;
using namespace SaveLevelStreamingSupport;

// A saved object that is neither actor nor component. A barrel creates one during play with itself
// as outer, so after a restart only the save can bring it back.
class ULevelSaveTestNote : public UObject
{
    DECLARE_CLASS(ULevelSaveTestNote, UObject)

public:
    FString Text;
};
IMPLEMENT_CLASS(ULevelSaveTestNote).Property("Text", &ThisClass::Text, CPF_SaveGame);

// A component with one saved value. The barrel builds it in its constructor, so a load finds it
// already in place and has to put Wear into that one; the tests read Wear back through the
// barrel's Part.
class ULevelSaveTestPart : public UActorComponent
{
    DECLARE_CLASS(ULevelSaveTestPart, UActorComponent)

public:
    int32 Wear = 0;
};
IMPLEMENT_CLASS(ULevelSaveTestPart).Property("Wear", &ThisClass::Wear, CPF_SaveGame);

// A barrel with a root, one part, a note and a reference to another barrel.
class ALevelSaveTestBarrel : public AActor
{
    DECLARE_CLASS(ALevelSaveTestBarrel, AActor)

public:
    ALevelSaveTestBarrel()
    {
        // The root carries the barrel's transform. The new-run test sets and compares a relative
        // location through it, which Part, a plain actor component, could not hold.
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Part = CreateDefaultSubobject<ULevelSaveTestPart>(TEXT("Part"));
    }
    // Lets a test tell a load that ran before play began from one that ran after. A placed barrel
    // restored to 5 in time has 5 in both fields; restored too late it would have Fill 5 but
    // FillAtBeginPlay 0.
    void BeginPlay() override
    {
        Super::BeginPlay();
        FillAtBeginPlay = Fill;
    }
    int32 Fill = 0;
    // What Fill held when play began, -1 before.
    int32 FillAtBeginPlay = -1;
    // May point into another level, in which case the save refers to the target without holding a
    // record of it. Two barrels may also point at each other, so a load cannot count on the target
    // being restored first.
    TObjectPtr<AActor> Friend;
    // Null unless a test creates a note, with the barrel as its outer.
    TObjectPtr<ULevelSaveTestNote> Note;
    TObjectPtr<ULevelSaveTestPart> Part;
};
// Part is registered without CPF_SaveGame because the component has a record of its own,
// identified by its owner and name. FillAtBeginPlay is not registered at all, so its value can
// only come from the current run and never from a file.
IMPLEMENT_CLASS(ALevelSaveTestBarrel)
    .Property("Fill", &ThisClass::Fill, CPF_SaveGame)
    .Property("Friend", &ThisClass::Friend, CPF_SaveGame)
    .Property("Note", &ThisClass::Note, CPF_SaveGame)
    .Property("Part", &ThisClass::Part);

// A barrel kind the save settings do not list.
class ALevelSaveTestUnlisted : public AActor
{
    DECLARE_CLASS(ALevelSaveTestUnlisted, AActor)
};
IMPLEMENT_CLASS(ALevelSaveTestUnlisted);

// Does what the location system does for a location whose level the engine has just loaded: loads
// the level's save from Slot into it and marks the level at the barrier, restored when the load
// succeeded or there was no save to load, failed otherwise.
class ULevelSaveTestRestorer : public UObject
{
    DECLARE_CLASS(ULevelSaveTestRestorer, UObject)

public:
    // Has to be called before the engine finishes loading the level. A handler bound after the
    // broadcast is not called for it, and the level would then never be marked at the barrier.
    void Watch(ULevelStreaming* InStreaming)
    {
        Streaming = InStreaming;
        Streaming->OnLevelLoaded.AddDynamic(this, &ThisClass::HandleLevelLoaded);
    }
    void HandleLevelLoaded()
    {
        UWorld* World = Streaming->GetWorld();
        URZ_RestoreBarrierSubsystem* Barrier = World->GetSubsystem<URZ_RestoreBarrierSubsystem>();
        // Read before anything is marked, to show that a level registered as pending is still held
        // back when its load starts.
        bReadyBeforeLoad = Barrier->IsReady(Streaming->GetLoadedLevel());
        URZ_LevelSaveLoadObject* Load = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
        Load->Initialize(World, Slot, nullptr, TEXT(""));
        // A save object that is given no level stands for the persistent level, so without this
        // call the location's file would be aimed at the wrong level.
        Load->SetLevel(Streaming->GetLoadedLevel());
        if (!Load->ExistsOnDisk())
        {
            // Loads stays 0 and bLoadSucceeded stays false on this path, so the counter tells a
            // location that had nothing to load from one whose load failed.
            Barrier->MarkLevelRestored(Streaming, true);
            return;
        }
        // Loading is done when the call returns, unlike saving, so the result is read at once
        // without FinishWrites.
        Load->Load();
        bLoadSucceeded = Load->DidLoadSucceed();
        Error = Load->GetOperationError();
        ++Loads;
        // A failed load is reported as well. The level still becomes visible after that, but the
        // barrier does not count it as ready.
        Barrier->MarkLevelRestored(Streaming, bLoadSucceeded);
    }

    TObjectPtr<ULevelStreaming> Streaming;
    // Must be set before the level finishes loading, since the handler reads it then.
    FString Slot;
    int32 Loads = 0;
    // Starts as true so that a handler that never ran fails the test, which expects false.
    bool bReadyBeforeLoad = true;
    bool bLoadSucceeded = false;
    FString Error;
};
// AddDynamic binds by function name, so the handler has to be registered here to be found.
// Registering Streaming lets the garbage collector see the reference, and CPF_Transient keeps it
// out of saved data.
IMPLEMENT_CLASS(ULevelSaveTestRestorer)
    .Property("Streaming", &ThisClass::Streaming, CPF_Transient)
    .Function("HandleLevelLoaded", &ThisClass::HandleLevelLoaded, FUNC_None);

namespace
{
// Level documents of the tests: a static sub-level and locations, each with placed barrels.
const TCHAR* StaticSubLevel = TEXT(R"({ "Actors": [ { "Class": "LevelSaveTestBarrel", "Name": "StaticBarrel" } ] })");
const TCHAR* LocationLevel = TEXT(R"({ "Actors": [ { "Class": "LevelSaveTestBarrel", "Name": "LocationBarrel" } ] })");
// One test streams this in three times, so the name Crate occurs in several levels at once and a
// destruction record has to tell the instances apart.
const TCHAR* CrateLevel = TEXT(R"({ "Actors": [ { "Class": "LevelSaveTestBarrel", "Name": "Crate" } ] })");
// Two barrels, so that one can come back with its values while the other stays destroyed.
const TCHAR* WellLevel = TEXT(R"({ "Actors": [ { "Class": "LevelSaveTestBarrel", "Name": "Well" },
                                                { "Class": "LevelSaveTestBarrel", "Name": "Trough" } ] })");
}

class FLevelSaveTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked before going on.
        if (HasFatalFailure()) return;
        // The classes the settings admit for saving. The persistence subsystem is among them
        // because it holds the records of destroyed actors, which travel in its own record.
        // ALevelSaveTestUnlisted is not in the list, and the test of destroyed-actor records
        // depends on that.
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
            Entry(ALevelSaveTestBarrel::StaticClass()), Entry(ULevelSaveTestPart::StaticClass()), Entry(ULevelSaveTestNote::StaticClass()),
            Entry(URZ_ActorPersistenceSubsystem::StaticClass()), Entry(UGameInstance::StaticClass())});
        // The counter is shared by all tests of the process, so no two of them use the same slot
        // name: counting from 0, the first test gets LevelSave1 and the next LevelSave2.
        ++SlotCounter;
        Slot = FString::Printf(TEXT("LevelSave%d"), SlotCounter);
        Content = MakeUnique<FScopedLevelContent>();
        // What is written as Maps/SaveStaticSub is streamed as /Game/Maps/SaveStaticSub. The
        // location levels are asked for by their short names, such as SaveLocation.
        ASSERT_TRUE(Content->WriteLevel(TEXT("Maps/SaveStaticSub"), StaticSubLevel));
        ASSERT_TRUE(Content->WriteLevel(TEXT("Maps/SaveLocation"), LocationLevel));
        ASSERT_TRUE(Content->WriteLevel(TEXT("Maps/SaveCrateCamp"), CrateLevel));
        ASSERT_TRUE(Content->WriteLevel(TEXT("Maps/SaveWellCamp"), WellLevel));
    }
    // The class entries go before the base tear-down, just as Restart drops them before the loop
    // exits. The level documents are kept until after it.
    void TearDown() override
    {
        Classes = nullptr;
        FSaveEngineTest::TearDown();
        Content = nullptr;
    }

    // Starts the world again, as a new run of the program: a fresh registry and fresh objects.
    void Restart()
    {
        // The old scope has to end before the new one is built below. Assigning over it directly
        // would construct the new entries while the old ones were still in force.
        Classes = nullptr;
        // From here on, pointers to actors, levels, subsystems and save objects of the earlier run
        // must not be used. Slot and Content are kept, so the new run finds the same files and can
        // stream the same levels. Callers check HasFatalFailure afterwards, since a failed
        // assertion here only leaves this function.
        Loop.Exit();
        ASSERT_TRUE(Loop.Init({}));
        // The old pointer belonged to the loop that has ended. Later save objects take Subsystem
        // as their outer and GUIDs are looked up through it, so it is fetched again.
        Subsystem = URZ_SaveSubsystem::Get();
        ASSERT_NE(Subsystem, nullptr);
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
            Entry(ALevelSaveTestBarrel::StaticClass()), Entry(ULevelSaveTestPart::StaticClass()), Entry(ULevelSaveTestNote::StaticClass()),
            Entry(URZ_ActorPersistenceSubsystem::StaticClass()), Entry(UGameInstance::StaticClass())});
    }

    // Makes a save object on the test's slot, for the persistent level when Level is null and
    // otherwise for that level alone. Tests use one object to save and another to load, so that
    // the load cannot lean on data the first still holds. Both kinds share the slot name, so a
    // test that writes both files has to give one of them another slot, as WorldSlot does.
    URZ_LevelSaveLoadObject* MakeLevelSave(ULevel* Level = nullptr)
    {
        URZ_LevelSaveLoadObject* Save = NewObject<URZ_LevelSaveLoadObject>(Subsystem);
        Save->Initialize(GetWorld(), Slot, nullptr, TEXT(""));
        if (Level) Save->SetLevel(Level);
        return Save;
    }

    // bPlaced marks the actor as one that came with its map; only such actors are recorded when
    // destroyed. A null Level puts the actor in the persistent level. The name matters for placed
    // actors: one spawned again under its old name after a restart is matched with its saved
    // record and gets its old GUID.
    template <typename T = ALevelSaveTestBarrel>
    T* Spawn(const TCHAR* Name, bool bPlaced, ULevel* Level = nullptr)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Name);
        Parameters.OverrideLevel = Level;
        T* Actor = GetWorld()->SpawnActor<T>(Parameters);
        Actor->SetNetStartup(bPlaced);
        return Actor;
    }

    // The pool is waited for first, so that game-thread tasks queued by work on the pool are run
    // as well. The other way round, such a task could still be waiting when the result is read.
    static void FinishWrites()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    // Takes the base type, so level saves and actor saves both go through it.
    void SaveAndWait(URZ_SaveLoadObject* Save)
    {
        Save->Save();
        FinishWrites();
        ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    }

    // Looked up through the current world at each call, because Restart replaces the world and its
    // subsystems.
    URZ_ActorPersistenceSubsystem* Persistence() const { return GetWorld()->GetSubsystem<URZ_ActorPersistenceSubsystem>(); }
    URZ_RestoreBarrierSubsystem* Barrier() const { return GetWorld()->GetSubsystem<URZ_RestoreBarrierSubsystem>(); }

    // The position of the record of Object among the document's members, INDEX_NONE when absent.
    int32 RecordIndex(const URZ_SaveLoadObject* Save, UObject* Object) const
    {
        // An object without a GUID is given one here. Its key is then simply not in the document,
        // so asking about an unsaved object gives INDEX_NONE and no error.
        const FString Key = RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Object));
        // The count runs over all members, the header included, so positions are only good for
        // comparing one record with another.
        int32 Index = 0;
        for (const FJsonObjectMember& Member : Save->SerializedData->Values)
        {
            if (Member.Key == Key) return Index;
            ++Index;
        }
        return INDEX_NONE;
    }

    static inline int32 SlotCounter = 0;
    FString Slot;
    TUniquePtr<FScopedSaveClasses> Classes;
    TUniquePtr<FScopedLevelContent> Content;
};

TEST_F(FLevelSaveTest, PersistentLevelSaveWritesGlobalsFirstAndLeavesLevelInstancesToTheirOwnSaves)
{
    ULevelStreaming* StaticSub = StreamStaticSubLevel(Loop, TEXT("/Game/Maps/SaveStaticSub"));
    ULevelStreamingDynamic* Location = StreamLevelInstance(Loop, TEXT("SaveLocation"), TEXT("LocationA"));
    ASSERT_TRUE(StaticSub && Location);
    ALevelSaveTestBarrel* Main = Spawn(TEXT("MainBarrel"), true);
    ALevelSaveTestBarrel* InStatic = FindActorIn<ALevelSaveTestBarrel>(StaticSub->GetLoadedLevel(), TEXT("StaticBarrel"));
    ALevelSaveTestBarrel* InLocation = FindActorIn<ALevelSaveTestBarrel>(Location->GetLoadedLevel(), TEXT("LocationBarrel"));
    ASSERT_TRUE(InStatic && InLocation);
    // A barrel spawned into the sub-level during play is the sub-level's too.
    ALevelSaveTestBarrel* SpawnedInStatic = Spawn(TEXT("SpawnedStaticBarrel"), false, StaticSub->GetLoadedLevel());
    // A reference from a saved barrel into the location. It makes the check below meaningful:
    // being referred to must not be enough to get a record in this save.
    Main->Friend = InLocation;

    URZ_LevelSaveLoadObject* Save = MakeLevelSave();
    // Fills SerializedData directly and writes no file, so the document can be examined without
    // waiting.
    Save->BuildSaveDocument();
    ASSERT_TRUE(Save->GetOperationResult().bSuccess) << *Save->GetOperationResult().Error;

    const int32 GameInstanceAt = RecordIndex(Save, GetWorld()->GetGameInstance());
    const int32 StaticAt = RecordIndex(Save, InStatic);
    const int32 SubsystemAt = RecordIndex(Save, Persistence());
    const int32 MainAt = RecordIndex(Save, Main);
    ASSERT_NE(GameInstanceAt, INDEX_NONE);
    ASSERT_NE(StaticAt, INDEX_NONE);
    ASSERT_NE(SubsystemAt, INDEX_NONE);
    ASSERT_NE(MainAt, INDEX_NONE);
    EXPECT_NE(RecordIndex(Save, SpawnedInStatic), INDEX_NONE);
    EXPECT_LT(RecordIndex(Save, SpawnedInStatic), SubsystemAt);
    // The order required is game instance, actors of the static sub-level, persistence subsystem,
    // then the persistent level's own actors. The barrel spawned into the sub-level has to fall
    // before the subsystem too, like the placed one.
    EXPECT_LT(GameInstanceAt, StaticAt);
    EXPECT_LT(StaticAt, SubsystemAt);
    EXPECT_LT(SubsystemAt, MainAt);

    // The level instance's barrel is only referred to.
    EXPECT_EQ(RecordIndex(Save, InLocation), INDEX_NONE);
    // Scope reaches components through the actor that owns them: the part of the location's barrel
    // is outside along with its barrel, and the part of the static sub-level's barrel is inside.
    EXPECT_FALSE(Save->IsObjectInScope(InLocation));
    EXPECT_FALSE(Save->IsObjectInScope(InLocation->Part));
    EXPECT_TRUE(Save->IsObjectInScope(InStatic->Part));
    EXPECT_EQ(Save->GetSavedObjectKinds(), static_cast<int32>(ERZ_ObjectFlag::GameObjects));

    // The persistent level's header carries no level GUID; a location's does, and it saves only its own level.
    const TSharedPtr<FJsonObject>* Header = nullptr;
    // The header is the member stored under the slot name, next to the records, which are stored
    // under GUID texts.
    ASSERT_TRUE(Save->SerializedData->TryGetObjectField(Slot, Header));
    EXPECT_FALSE((*Header)->HasField(RZ_SaveLoadFieldNames::LevelGuid));

    // Uses the same slot as the save above. That causes no clash here because neither document is
    // written to disk.
    URZ_LevelSaveLoadObject* LocationSave = MakeLevelSave(Location->GetLoadedLevel());
    LocationSave->BuildSaveDocument();
    ASSERT_TRUE(LocationSave->SerializedData->TryGetObjectField(Slot, Header));
    FString LevelGuid;
    ASSERT_TRUE((*Header)->TryGetStringField(RZ_SaveLoadFieldNames::LevelGuid, LevelGuid));
    EXPECT_EQ(LevelGuid, RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Location->GetLoadedLevel())));
    EXPECT_NE(RecordIndex(LocationSave, InLocation), INDEX_NONE);
    EXPECT_EQ(RecordIndex(LocationSave, Main), INDEX_NONE);
    EXPECT_EQ(RecordIndex(LocationSave, InStatic), INDEX_NONE);
    // Destruction records are kept only in the persistent level's save. A location's own file
    // therefore cannot tell which of its placed actors were destroyed; the world's save has to
    // supply that.
    EXPECT_EQ(RecordIndex(LocationSave, Persistence()), INDEX_NONE);
}

// Kept is placed and changed, Broken is placed and destroyed, and Dropped is spawned during play.
// The load has to treat them differently: fill the first, destroy the second again and spawn the
// third.
TEST_F(FLevelSaveTest, ALevelComesBackInANewRunAndDestroyedPlacedActorsStayDestroyed)
{
    ALevelSaveTestBarrel* Kept = Spawn(TEXT("KeptBarrel"), true);
    ALevelSaveTestBarrel* Broken = Spawn(TEXT("BrokenBarrel"), true);
    ALevelSaveTestBarrel* Dropped = Spawn(TEXT("DroppedBarrel"), false);
    Kept->Fill = 4;
    Kept->Part->Wear = 9;
    // Kept and Dropped refer to each other, so whichever is restored first points at one that is
    // not restored yet.
    Kept->Friend = Dropped;
    Dropped->Fill = 6;
    Dropped->Part->Wear = 2;
    Dropped->Friend = Kept;
    Dropped->Note = NewObject<ULevelSaveTestNote>(Dropped);
    Dropped->Note->Text = TEXT("rainwater");
    Dropped->GetRootComponent()->SetRelativeLocation(FVector(3.0, 4.0, 5.0));
    // GUIDs are plain values, so they outlive the restart and identify the same barrels in the new
    // run.
    const FGuid KeptGuid = Subsystem->FindOrAddGuidByObject(Kept);
    const FGuid DroppedGuid = Subsystem->FindOrAddGuidByObject(Dropped);
    // Registered while the barrel still exists, and destroyed only then.
    Persistence()->RegisterDestroyedActor(Broken);
    Broken->Destroy();

    URZ_LevelSaveLoadObject* Save = MakeLevelSave();
    SaveAndWait(Save);

    Restart();
    if (HasFatalFailure()) return;
    // The map brings its placed barrels back, as they were built.
    ALevelSaveTestBarrel* NewKept = Spawn(TEXT("KeptBarrel"), true);
    ALevelSaveTestBarrel* NewBroken = Spawn(TEXT("BrokenBarrel"), true);

    // Has to be in place before the load, since it only sees what is logged while it exists.
    FLogCapture Capture;
    URZ_LevelSaveLoadObject* Load = MakeLevelSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();

    // The GUID must lead to the barrel the map brought back, not to a second copy spawned beside
    // it.
    EXPECT_EQ(Subsystem->GetObjectByGuid(KeptGuid), NewKept);
    EXPECT_EQ(NewKept->Fill, 4);
    EXPECT_EQ(NewKept->Part->Wear, 9);
    // The test does not spawn this barrel in the new run, so an object behind its GUID can only
    // have been made by the load.
    ALevelSaveTestBarrel* NewDropped = Cast<ALevelSaveTestBarrel>(Subsystem->GetObjectByGuid(DroppedGuid));
    ASSERT_NE(NewDropped, nullptr);
    EXPECT_EQ(NewDropped->Fill, 6);
    EXPECT_EQ(NewDropped->Part->Wear, 2);
    EXPECT_EQ(NewDropped->GetRootComponent()->GetRelativeLocation(), FVector(3.0, 4.0, 5.0));
    ASSERT_NE(NewDropped->Note, nullptr);
    EXPECT_EQ(NewDropped->Note->Text, TEXT("rainwater"));
    EXPECT_EQ(NewKept->Friend, NewDropped);
    EXPECT_EQ(NewDropped->Friend, NewKept);

    // The destroyed placed barrel was recorded with the save and goes again.
    EXPECT_TRUE(NewBroken->IsGarbage() || NewBroken->IsActorBeingDestroyed());
    // The record remains after it has been applied, so the barrel still counts as destroyed in
    // this run.
    EXPECT_TRUE(Persistence()->IsPlacedActorDestroyed(NewBroken));
    // One record was saved, for BrokenBarrel, and it found its barrel: saved=1, destroyed=1,
    // unresolved=0.
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("Restore destroyed actors: level=%s saved=1 destroyed=1 unresolved=0"),
                                                 *GetWorld()->PersistentLevel->GetPathName())));
}

TEST_F(FLevelSaveTest, PersistentLoadReappliesDestructionToLevelsRestoredBeforeIt)
{
    ULevelStreamingDynamic* Location = StreamLevelInstance(Loop, TEXT("SaveCrateCamp"), TEXT("LocationB"));
    ULevelStreamingDynamic* Waiting = StreamLevelInstance(Loop, TEXT("SaveCrateCamp"), TEXT("LocationC"));
    // Loaded but not shown: not in the world yet, so not touched by the persistent level's load.
    ULevelStreamingDynamic* Hidden = StreamLevelInstance(Loop, TEXT("SaveCrateCamp"), TEXT("LocationD"), false);
    ASSERT_TRUE(Location && Waiting && Hidden);
    ALevelSaveTestBarrel* InLocation = FindActorIn<ALevelSaveTestBarrel>(Location->GetLoadedLevel(), TEXT("Crate"));
    ALevelSaveTestBarrel* InWaiting = FindActorIn<ALevelSaveTestBarrel>(Waiting->GetLoadedLevel(), TEXT("Crate"));
    ALevelSaveTestBarrel* InHidden = FindActorIn<ALevelSaveTestBarrel>(Hidden->GetLoadedLevel(), TEXT("Crate"));
    ASSERT_TRUE(InLocation && InWaiting && InHidden);
    ALevelSaveTestBarrel* Main = Spawn(TEXT("MainBarrel"), true);
    // The four barrels are registered but not destroyed. They stay alive through the save, so the
    // load can be seen to destroy or spare each of them.
    Persistence()->RegisterDestroyedActor(InLocation);
    Persistence()->RegisterDestroyedActor(InWaiting);
    Persistence()->RegisterDestroyedActor(InHidden);
    Persistence()->RegisterDestroyedActor(Main);
    URZ_LevelSaveLoadObject* Save = MakeLevelSave();
    SaveAndWait(Save);

    // Play went on without the records; the location was restored since, the other waits for its save.
    Persistence()->DestroyedPlacedActors.Empty();
    // Registering and then marking puts this location in the restored state. The other one is only
    // registered below, so it is still pending when the persistent level is loaded.
    Barrier()->RegisterPendingLevel(Location);
    Barrier()->MarkLevelRestored(Location, true);
    Barrier()->RegisterPendingLevel(Waiting);

    FLogCapture Capture;
    URZ_LevelSaveLoadObject* Load = MakeLevelSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();

    EXPECT_TRUE(InLocation->IsActorBeingDestroyed() || InLocation->IsGarbage());
    EXPECT_FALSE(InWaiting->IsActorBeingDestroyed() || InWaiting->IsGarbage());
    EXPECT_FALSE(InHidden->IsActorBeingDestroyed() || InHidden->IsGarbage());
    // The persistent level's own placed barrel is destroyed by the load instead of restored.
    EXPECT_TRUE(Main->IsActorBeingDestroyed() || Main->IsGarbage());
    // Of the three locations only LocationB counts: LocationC is still pending and LocationD is
    // not shown. The persistent level's own barrel is not part of this number.
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("Reapplied saved destruction to 1 already-restored levels after loading %s."), *Slot)));
}

TEST_F(FLevelSaveTest, DestroyedActorRecordsTakeOnlyPlacedAdmittedActorsOnce)
{
    ALevelSaveTestBarrel* Placed = Spawn(TEXT("Placed"), true);
    ALevelSaveTestBarrel* Spawned = Spawn(TEXT("Spawned"), false);
    ALevelSaveTestUnlisted* Unlisted = Spawn<ALevelSaveTestUnlisted>(TEXT("Unlisted"), true);
    URZ_ActorPersistenceSubsystem* Records = Persistence();
    ASSERT_NE(Records, nullptr);

    // Each of these calls fails a single condition: Spawned is of a listed class but not placed,
    // Unlisted is placed but of a class the settings do not list, and null has to be tolerated.
    Records->RegisterDestroyedActor(Spawned);
    Records->RegisterDestroyedActor(Unlisted);
    Records->RegisterDestroyedActor(nullptr);
    EXPECT_EQ(Records->DestroyedPlacedActors.Num(), 0);

    // Ending a world removes its actors too, and that must not be recorded as destruction in play.
    // The flag is cleared straight away so that the same barrel can be registered normally below.
    GetWorld()->bIsTearingDown = true;
    Records->RegisterDestroyedActor(Placed);
    GetWorld()->bIsTearingDown = false;
    EXPECT_FALSE(Records->IsPlacedActorDestroyed(Placed));

    Records->RegisterDestroyedActor(Placed);
    Records->RegisterDestroyedActor(Placed);
    ASSERT_EQ(Records->DestroyedPlacedActors.Num(), 1);
    // Records are nested: the outer container has one entry here, for the barrel's level, and that
    // entry lists the actors. The second registration must add to neither.
    EXPECT_EQ(Records->DestroyedPlacedActors.begin()->Value.DestroyedPlacedActors.Num(), 1);
    EXPECT_TRUE(Records->IsPlacedActorDestroyed(Placed));
    EXPECT_FALSE(Records->IsPlacedActorDestroyed(Spawned));

    // A record that no longer resolves only counts as unresolved.
    Placed->Destroy();
    FLogCapture Capture;
    Records->RestoreDestroyedActors(GetWorld()->PersistentLevel);
    Records->RestoreDestroyedActors(nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("saved=1 destroyed=0 unresolved=1")));
    // Two restore calls were made but only one line was logged, so the call with a null level
    // returned without reporting anything.
    EXPECT_EQ(Capture.Num(), 1);
}

// Documents of a location save checked before anything is applied.
struct FValidationCase
{
    const char* Name;
    // Fills the document's records (the header is added by the test).
    TFunction<void(FJsonObject& Document, const FString& LevelGuid)> Fill;
    // When false the header has no level GUID at all, which is not the same as carrying a bad one.
    bool bHeaderLevelGuid;
    // Left empty, it stands for the GUID of the location under test, which is known only at run
    // time.
    FString HeaderLevelGuid;
    // Empty: valid.
    FString ExpectedError;
};

namespace
{
// Builds a small actor record. Outer is the GUID text of the actor's level. An empty Outer or Name
// leaves the field out altogether, which the case of an actor without an owner relies on.
TSharedPtr<FJsonObject> ActorRecord(const FString& Outer, const FString& Name)
{
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    // The same Type value that the script crate test reads back from the record of a really saved
    // actor.
    Record->SetNumberField(RZ_SaveLoadFieldNames::Type, 4);
    Record->SetStringField(RZ_SaveLoadFieldNames::Path, ALevelSaveTestBarrel::StaticClass()->GetPathName());
    if (!Outer.IsEmpty()) Record->SetStringField(RZ_SaveLoadFieldNames::Outer, Outer);
    if (!Name.IsEmpty()) Record->SetStringField(RZ_SaveLoadFieldNames::Name, Name);
    return Record;
}
// Here Outer is the key of the owning actor, not of a level, and it is written in every case. Only
// the name can be left out.
TSharedPtr<FJsonObject> ComponentRecord(const FString& Outer, const FString& Name)
{
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Record->SetNumberField(RZ_SaveLoadFieldNames::Type, 8);
    Record->SetStringField(RZ_SaveLoadFieldNames::Path, ULevelSaveTestPart::StaticClass()->GetPathName());
    Record->SetStringField(RZ_SaveLoadFieldNames::Outer, Outer);
    if (!Name.IsEmpty()) Record->SetStringField(RZ_SaveLoadFieldNames::Name, Name);
    return Record;
}
// Fixed keys, so that an expected error can name the very record that is refused.
const FString KeyA = TEXT("0000000000000000000000000000000A");
const FString KeyB = TEXT("0000000000000000000000000000000B");
const FString KeyC = TEXT("0000000000000000000000000000000C");
// Stands for a level other than the location under test.
const FString OtherLevel = TEXT("00000000000000000000000000000FFF");
const FString ActorGuidText = TEXT("000000000000000000000000000000AA");
}

TEST_F(FLevelSaveTest, LocationSaveValidationRejectsInconsistentDocuments)
{
    ULevelStreamingDynamic* Location = StreamLevelInstance(Loop, TEXT("SaveLocation"), TEXT("LocationV"));
    ASSERT_NE(Location, nullptr);
    const FString LevelGuid = RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Location->GetLoadedLevel()));
    const FString Zero = TEXT("00000000000000000000000000000000");

    // With a GUID in the header, a single actor of another level is enough for refusal. Without
    // one there is nothing to compare it with, so that case needs two actors whose levels differ.
    const FValidationCase Cases[] = {
        {"valid", [](FJsonObject& D, const FString& L) { D.SetObjectField(KeyA, ActorRecord(L, TEXT("A"))); D.SetObjectField(KeyB, ActorRecord(L, TEXT("B"))); },
         true, FString(), FString()},
        {"zero level guid", [](FJsonObject&, const FString&) {}, true, Zero, TEXT("Invalid saved location owner.")},
        {"unparsable level guid", [](FJsonObject&, const FString&) {}, true, TEXT("not a guid"), TEXT("Invalid saved location owner.")},
        {"actor without outer", [](FJsonObject& D, const FString&) { D.SetObjectField(KeyA, ActorRecord(FString(), TEXT("A"))); }, true, FString(),
         FString(TEXT("Saved location actor has no level owner: ")) + KeyA},
        {"actor of another level than the header's",
         [](FJsonObject& D, const FString&) { D.SetObjectField(KeyA, ActorRecord(OtherLevel, TEXT("A"))); }, true, FString(),
         TEXT("Location save contains actors from multiple levels; restore a known-good save: ")},
        {"two levels without a header guid",
         [](FJsonObject& D, const FString& L) { D.SetObjectField(KeyA, ActorRecord(L, TEXT("A"))); D.SetObjectField(KeyB, ActorRecord(OtherLevel, TEXT("B"))); },
         false, FString(), TEXT("Location save contains actors from multiple levels; restore a known-good save: ")},
        {"duplicate actor names",
         [](FJsonObject& D, const FString& L) { D.SetObjectField(KeyA, ActorRecord(L, TEXT("Crate"))); D.SetObjectField(KeyB, ActorRecord(L, TEXT("Crate"))); },
         true, FString(), TEXT("Location save contains duplicate or empty actor names: Crate")},
        {"actor named None", [](FJsonObject& D, const FString& L) { D.SetObjectField(KeyA, ActorRecord(L, TEXT("None"))); }, true, FString(),
         TEXT("Location save contains duplicate or empty actor names: None")},
        {"component without a name",
         [](FJsonObject& D, const FString& L) { D.SetObjectField(KeyA, ActorRecord(L, TEXT("A"))); D.SetObjectField(KeyB, ComponentRecord(KeyA, FString())); },
         true, FString(), FString(TEXT("Unnamed or ownerless saved component; restore a known-good save: ")) + KeyB},
        {"component without an owner",
         [](FJsonObject& D, const FString&) { D.SetObjectField(KeyB, ComponentRecord(TEXT("00000000000000000000000000000000"), TEXT("Part"))); },
         true, FString(), FString(TEXT("Unnamed or ownerless saved component; restore a known-good save: ")) + KeyB},
        {"two components of one owner under one name",
         [](FJsonObject& D, const FString& L) {
             // A component is identified by its owner together with its name. Both records below
             // give KeyA and Part, so they claim to be the same component.
             D.SetObjectField(KeyA, ActorRecord(L, TEXT("A")));
             D.SetObjectField(KeyB, ComponentRecord(KeyA, TEXT("Part")));
             D.SetObjectField(KeyC, ComponentRecord(KeyA, TEXT("Part")));
         },
         true, FString(), TEXT("Duplicate saved component identity; restore a known-good save: Part")},
        {"components of one name on two owners",
         [](FJsonObject& D, const FString& L) {
             // The same name under different owners is allowed. Neither owner has a record in this
             // document, so the case also shows that the component checks do not ask for one.
             D.SetObjectField(KeyB, ComponentRecord(KeyA, TEXT("Part")));
             D.SetObjectField(KeyC, ComponentRecord(ActorGuidText, TEXT("Part")));
         },
         true, FString(), FString()},
    };
    for (const FValidationCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new object for each case, so that no error or data is left over from the one before.
        URZ_LevelSaveLoadObject* Save = MakeLevelSave(Location->GetLoadedLevel());
        // The document is put in by hand and only ValidateLoadedData is called. No file is read
        // and nothing is applied to the location.
        Save->SerializedData = MakeShared<FJsonObject>();
        Case.Fill(*Save->SerializedData, LevelGuid);
        TSharedPtr<FJsonObject> Header = MakeShared<FJsonObject>();
        if (Case.bHeaderLevelGuid) Header->SetStringField(RZ_SaveLoadFieldNames::LevelGuid, Case.HeaderLevelGuid.IsEmpty() ? LevelGuid : Case.HeaderLevelGuid);
        Save->SerializedData->SetObjectField(Slot, Header);

        const bool bValid = Save->ValidateLoadedData();
        EXPECT_EQ(bValid, Case.ExpectedError.IsEmpty());
        if (!Case.ExpectedError.IsEmpty())
        {
            // Compared by its beginning, because a message may go on with details the table does
            // not give.
            EXPECT_TRUE(Save->GetOperationResult().Error.StartsWith(Case.ExpectedError)) << *Save->GetOperationResult().Error;
        }
    }
}

TEST_F(FLevelSaveTest, PersistentLevelSaveRunsOnlyTheComponentChecksAndARejectedFileChangesNothing)
{
    ALevelSaveTestBarrel* Barrel = Spawn(TEXT("Barrel"), true);
    Barrel->Fill = 3;
    URZ_LevelSaveLoadObject* Save = MakeLevelSave();
    SaveAndWait(Save);

    // Actor records of several levels are fine for the persistent level; a repeated component is not.
    FString Text;
    // The file is changed on disk and written back, so the load below goes through reading,
    // parsing and validating as it would with a real save.
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *Save->GetSaveFilePath()));
    TSharedPtr<FJsonObject> Document;
    ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Document));
    const FString BarrelKey = RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Barrel));
    // A location save would be refused for this actor of a foreign level. The error expected below
    // is about the component instead, which shows that the level check is not applied here.
    Document->SetObjectField(KeyA, ActorRecord(OtherLevel, TEXT("Elsewhere")));
    // The save already holds a record for this barrel's Part, so a second one with the same owner
    // and name is a duplicate.
    Document->SetObjectField(KeyB, ComponentRecord(BarrelKey, TEXT("Part")));
    ASSERT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Document, Text));
    ASSERT_TRUE(URZ_SaveLoadObject::WriteSaveDocumentFile(Text, Save->GetSaveFilePath()));

    // The file holds 3 and the barrel now holds 8. If the load applied anything before refusing
    // the document, Fill would be back at 3.
    Barrel->Fill = 8;
    URZ_LevelSaveLoadObject* Load = MakeLevelSave();
    Load->Load();
    EXPECT_FALSE(Load->DidLoadSucceed());
    EXPECT_EQ(Load->GetOperationError(), TEXT("Duplicate saved component identity; restore a known-good save: Part"));
    EXPECT_EQ(Barrel->Fill, 8);
}

// A spawned actor of a script class: its record names the script class by its path and has no
// "Name"; a new run whose scripts are loaded before the save spawns it again, of the class its
// scripts made, with its saved values. The save settings list the class by its path text, as the
// configuration does.
TEST_F(FLevelSaveTest, ASpawnedScriptActorComesBackInANewRunOnceItsScriptIsLoaded)
{
    // Compiled once in each run. Count and Tag exist only in the script class, so Fill and Read
    // set and check them from the script side.
    static constexpr const TCHAR* Source = TEXT(R"(
        class AScriptCrate : AActor
        {
            UPROPERTY(SaveGame) int Count = 0;
            UPROPERTY(SaveGame) FName Tag;
        }
        int Fill(AActor@ Actor)
        {
            AScriptCrate@ Crate = cast<AScriptCrate>(Actor);
            if (Crate is null) return -1;
            Crate.Count = 3;
            Crate.Tag = FName("A");
            return 0;
        }
        // 100 x count, + 1 when the tag is A; -1 for no crate.
        int Read(AActor@ Actor)
        {
            AScriptCrate@ Crate = cast<AScriptCrate>(Actor);
            if (Crate is null) return -1;
            return 100 * Crate.Count + (Crate.Tag == FName("A") ? 1 : 0);
        }
    )");
    // Lives through the restart in the middle of the test. The second Restart at the end makes
    // sure the world is gone before this host is destroyed.
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Crates"), TEXT("Crates.as"), Source));
    UClass* CrateClass = Host.FindScriptClass(TEXT("AScriptCrate"));
    ASSERT_NE(CrateClass, nullptr);
    // Kept as text because the class itself is replaced when the script is loaded again. The path
    // is what links the saved record to the new class.
    const FString CratePath = CrateClass->GetPathName();
    // Adds the class to the settings by path and rebuilds the handler table so that the new entry
    // takes effect. It is called again after Restart, which sets up the listed classes anew.
    const auto ListCrates = [&] {
        FSaveLoadHandlerInfo Listed;
        Listed.Class = TSoftClassPtr<UObject>(FSoftObjectPath(CratePath));
        GetMutableDefault<URZ_SaveSettings>()->ClassesToSave.Add(Listed);
        GetMutableDefault<URZ_SaveSettings>()->RebuildHandlerTable();
    };
    ListCrates();
    const auto Crates = [this, &CratePath] {
        TArray<AActor*> Found;
        for (TActorIterator<AActor> It(GetWorld()); It; ++It)
        {
            // Compares paths and not class pointers, so the same lambda also finds crates of the
            // reloaded class. Actors already on their way out are not counted.
            if (It->GetClass()->GetPathName() == CratePath && !It->IsActorBeingDestroyed()) Found.Add(*It);
        }
        return Found;
    };

    FActorSpawnParameters Parameters;
    AActor* Crate = GetWorld()->SpawnActor(CrateClass, nullptr, Parameters);
    ASSERT_NE(Crate, nullptr);
    // The script returns 0 only when its cast succeeded, so this also confirms that the actor
    // really is a crate.
    ASSERT_EQ(RunScriptIntFunction(Host, TEXT("Crates"), "int Fill(AActor@)", {Crate}), TOptional<int32>(0));
    const FGuid CrateGuid = Subsystem->FindOrAddGuidByObject(Crate);
    URZ_LevelSaveLoadObject* Save = MakeLevelSave();
    SaveAndWait(Save);
    const TSharedPtr<FJsonObject>* Record = nullptr;
    ASSERT_TRUE(Save->SerializedData->TryGetObjectField(RZ_SaveUtilities::GuidToSaveText(CrateGuid), Record));
    EXPECT_EQ((*Record)->GetNumberField(RZ_SaveLoadFieldNames::Type), 4.0);
    EXPECT_EQ((*Record)->GetStringField(RZ_SaveLoadFieldNames::Path), CratePath);
    EXPECT_FALSE((*Record)->HasField(RZ_SaveLoadFieldNames::Name));
    // Values are stored by position and without names: Count comes first and Tag second, as the
    // script declares them.
    const TArray<TSharedPtr<FJsonValue>>& Data = (*Record)->GetArrayField(RZ_SaveLoadFieldNames::Data);
    ASSERT_EQ(Data.Num(), 2);
    EXPECT_EQ(Data[0]->AsNumber(), 3.0);
    EXPECT_EQ(Data[1]->AsString(), TEXT("A"));

    // A new run that loads its scripts again before the save: one crate of the script's class,
    // spawned again with its values.
    Restart();
    if (HasFatalFailure()) return;
    // The old module is dropped only after the restart has removed the world whose crate used its
    // class. The class found below is then the newly compiled one.
    Host.DiscardModule(TEXT("Crates"));
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Crates"), TEXT("Crates.as"), Source));
    UClass* Reloaded = Host.FindScriptClass(TEXT("AScriptCrate"));
    ASSERT_NE(Reloaded, nullptr);
    // The record names its class by this path, so a different one would leave the saved crate
    // without a class to spawn.
    ASSERT_EQ(Reloaded->GetPathName(), CratePath);
    ListCrates();
    URZ_LevelSaveLoadObject* Load = MakeLevelSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    const TArray<AActor*> Back = Crates();
    ASSERT_EQ(Back.Num(), 1);
    EXPECT_EQ(Back[0]->GetClass(), Reloaded);
    EXPECT_EQ(Subsystem->GetObjectByGuid(CrateGuid), Back[0]);
    // Fill set Count to 3 and Tag to A, so Read gives 100 * 3 + 1 = 301.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Crates"), "int Read(AActor@)", {Back[0]}), TOptional<int32>(301));
    // The world and its crate go before the script's class does.
    Restart();
}

TEST_F(FLevelSaveTest, AnActorSavesIntoItsOwnFileAndComesBack)
{
    ALevelSaveTestBarrel* Barrel = Spawn(TEXT("Solo"), false);
    Barrel->Fill = 12;
    Barrel->Part->Wear = 5;
    URZ_ActorSaveLoadObject* Save = NewObject<URZ_ActorSaveLoadObject>(Subsystem);
    Save->Initialize(GetWorld(), Slot, nullptr, TEXT(""));
    // The object saves and loads this one actor, so it has to be assigned before either call.
    Save->AssignedActor = Barrel;
    SaveAndWait(Save);
    EXPECT_EQ(Save->ActorGuid, Subsystem->FindOrAddGuidByObject(Barrel));

    // Cleared so that 12 and 5 can only come back through the load.
    Barrel->Fill = 0;
    Barrel->Part->Wear = 0;
    URZ_ActorSaveLoadObject* Load = NewObject<URZ_ActorSaveLoadObject>(Subsystem);
    Load->Initialize(GetWorld(), Slot, nullptr, TEXT(""));
    Load->AssignedActor = Barrel;
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    // The GUID travels in the file's header.
    EXPECT_EQ(Load->ActorGuid, Save->ActorGuid);
    EXPECT_EQ(Barrel->Fill, 12);
    EXPECT_EQ(Barrel->Part->Wear, 5);

    // A file without the actor's record fails the load.
    Load->SerializedData->RemoveField(RZ_SaveUtilities::GuidToSaveText(Load->ActorGuid));
    // The record was removed from the data this object still holds, not from the file on disk. The
    // test counts on the second Load working with that data.
    Load->Load();
    EXPECT_FALSE(Load->DidLoadSucceed());
    EXPECT_TRUE(Load->GetOperationError().StartsWith(TEXT("Missing saved object record"))) << *Load->GetOperationError();
}

TEST_F(FLevelSaveTest, DeletingAnActorSaveRemovesOnlyItsFile)
{
    ALevelSaveTestBarrel* Barrel = Spawn(TEXT("Solo"), false);
    URZ_ActorSaveLoadObject* First = NewObject<URZ_ActorSaveLoadObject>(Subsystem);
    First->Initialize(GetWorld(), Slot + TEXT("_A"), nullptr, Slot);
    First->AssignedActor = Barrel;
    URZ_ActorSaveLoadObject* Second = NewObject<URZ_ActorSaveLoadObject>(Subsystem);
    Second->Initialize(GetWorld(), Slot + TEXT("_B"), nullptr, Slot);
    Second->AssignedActor = Barrel;
    SaveAndWait(First);
    SaveAndWait(Second);
    // The check on the second file depends on this: only in a shared folder would a delete that
    // removed the folder take the other save with it.
    ASSERT_EQ(First->GetSaveFolderPath(), Second->GetSaveFolderPath());

    FLogCapture Quiet;
    First->DeleteSaveFileFromDisk();
    EXPECT_FALSE(First->ExistsOnDisk());
    EXPECT_TRUE(Second->ExistsOnDisk());
    EXPECT_FALSE(Quiet.Contains(TEXT("DeleteSaveFileFromDisk: Failed")));
}

TEST_F(FLevelSaveTest, AnActorSaveWhoseFileCannotBeDeletedSaysSo)
{
    ALevelSaveTestBarrel* Barrel = Spawn(TEXT("Solo"), false);
    URZ_ActorSaveLoadObject* Save = NewObject<URZ_ActorSaveLoadObject>(Subsystem);
    Save->Initialize(GetWorld(), Slot, nullptr, TEXT(""));
    Save->AssignedActor = Barrel;
    // A folder where the file should be: the file system refuses to delete it as a file.
    const FString Path = Save->GetSaveFilePath();
    // Creating Inside with its parents makes the save path itself a folder, and one that is not
    // empty.
    ASSERT_TRUE(IFileManager::Get().MakeDirectory(*(Path / TEXT("Inside")), true));
    FLogCapture Capture;
    Save->DeleteSaveFileFromDisk();
    EXPECT_TRUE(Capture.Contains(TEXT("DeleteSaveFileFromDisk: Failed to delete actor save file '") + Path + TEXT("'."), ELogVerbosity::Error));
    // The refused delete left the folder in place, so the test removes it together with its
    // content.
    IFileManager::Get().DeleteDirectory(*Path, false, true);
}

TEST_F(FLevelSaveTest, ALocationSaveRestoresItsLevelBehindTheBarrierWhenTheEngineHasLoadedIt)
{
    ULevelStreamingDynamic* Location = StreamLevelInstance(Loop, TEXT("SaveWellCamp"), TEXT("LocationR"));
    ASSERT_NE(Location, nullptr);
    ALevelSaveTestBarrel* Placed = FindActorIn<ALevelSaveTestBarrel>(Location->GetLoadedLevel(), TEXT("Well"));
    ASSERT_NE(Placed, nullptr);
    // Bucket belongs to the location and Outside to the persistent level. After the restart each
    // must return to its own level, from its own file.
    ALevelSaveTestBarrel* Spawned = Spawn(TEXT("Bucket"), false, Location->GetLoadedLevel());
    ALevelSaveTestBarrel* Outside = Spawn(TEXT("Outside"), false);
    Placed->Fill = 5;
    Spawned->Fill = 2;
    Outside->Fill = 1;
    const FGuid SpawnedGuid = Subsystem->FindOrAddGuidByObject(Spawned);
    // The trough is broken for good; the world's save records it.
    ALevelSaveTestBarrel* Trough = FindActorIn<ALevelSaveTestBarrel>(Location->GetLoadedLevel(), TEXT("Trough"));
    ASSERT_NE(Trough, nullptr);
    Persistence()->RegisterDestroyedActor(Trough);
    Trough->Destroy();
    // MakeLevelSave uses Slot for the location's file, so the world's file needs a name of its
    // own.
    const FString WorldSlot = Slot + TEXT("_World");
    URZ_LevelSaveLoadObject* WorldSave = NewObject<URZ_LevelSaveLoadObject>(Subsystem);
    WorldSave->Initialize(GetWorld(), WorldSlot, nullptr, TEXT(""));
    // Saved after the trough was registered, so that the world's file holds its destruction
    // record.
    SaveAndWait(WorldSave);
    URZ_LevelSaveLoadObject* Save = MakeLevelSave(Location->GetLoadedLevel());
    SaveAndWait(Save);

    Restart();
    if (HasFatalFailure()) return;
    // The world's save is loaded before any location streams in.
    URZ_LevelSaveLoadObject* WorldLoad = NewObject<URZ_LevelSaveLoadObject>(Subsystem);
    WorldLoad->Initialize(GetWorld(), WorldSlot, nullptr, TEXT(""));
    WorldLoad->Load();
    ASSERT_TRUE(WorldLoad->DidLoadSucceed()) << *WorldLoad->GetOperationError();
    // Started after the world's load, so the restore line checked below comes from the location's
    // own load.
    FLogCapture Capture;
    // The location is asked for again and held back from the moment it is asked for.
    Location = RequestLevelInstance(GetWorld(), TEXT("SaveWellCamp"), TEXT("LocationR"));
    ASSERT_NE(Location, nullptr);
    URZ_RestoreBarrierSubsystem* Gate = Barrier();
    TArray<ULevel*> Restored;
    Gate->OnLevelRestored.AddLambda([&](ULevel* Level) { Restored.Add(Level); });
    // The request above has only started the streaming. Registering at the barrier and then
    // watching, both before the first tick, ensures that the level cannot finish loading
    // unnoticed.
    Gate->RegisterPendingLevel(Location);
    ULevelSaveTestRestorer* Restorer = NewObject<ULevelSaveTestRestorer>();
    // No other object refers to the restorer, so a garbage collection during the ticks below could
    // remove it unless it is rooted.
    Restorer->AddToRoot();
    Restorer->Slot = Slot;
    Restorer->Watch(Location);
    const bool bShown = TickUntil(Loop, [&] { return Location->IsLevelVisible(); });
    // Done before the assertion, which may leave the test early and would otherwise leave the
    // object rooted. The result of the wait is kept in bShown for that reason.
    Restorer->RemoveFromRoot();
    ASSERT_TRUE(bShown);

    ASSERT_EQ(Restorer->Loads, 1);
    ASSERT_TRUE(Restorer->bLoadSucceeded) << *Restorer->Error;
    EXPECT_FALSE(Restorer->bReadyBeforeLoad);
    EXPECT_TRUE(Gate->IsReady(Location->GetLoadedLevel()));
    ASSERT_EQ(Restored.Num(), 1);
    EXPECT_EQ(Restored[0], Location->GetLoadedLevel());

    // The level's placed barrel and the one spawned into it during play come back before they begin play.
    ALevelSaveTestBarrel* NewPlaced = FindActorIn<ALevelSaveTestBarrel>(Location->GetLoadedLevel(), TEXT("Well"));
    ASSERT_NE(NewPlaced, nullptr);
    EXPECT_EQ(NewPlaced->Fill, 5);
    EXPECT_EQ(NewPlaced->FillAtBeginPlay, 5);
    ALevelSaveTestBarrel* NewSpawned = Cast<ALevelSaveTestBarrel>(Subsystem->GetObjectByGuid(SpawnedGuid));
    ASSERT_NE(NewSpawned, nullptr);
    // An actor spawned during play has to return to the level it was in, not to the persistent
    // one.
    EXPECT_EQ(NewSpawned->GetLevel(), Location->GetLoadedLevel());
    EXPECT_EQ(NewSpawned->Fill, 2);
    EXPECT_EQ(NewSpawned->FillAtBeginPlay, 2);
    // The level document brought the trough back; the location's load destroyed it again.
    ALevelSaveTestBarrel* NewTrough = FindActorIn<ALevelSaveTestBarrel>(Location->GetLoadedLevel(), TEXT("Trough"));
    // Any sign of removal is accepted, including that the trough is no longer found in the level.
    EXPECT_TRUE(!NewTrough || NewTrough->IsActorBeingDestroyed() || NewTrough->IsGarbage());
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("Restore destroyed actors: level=%s saved=1 destroyed=1 unresolved=0"),
                                                 *Location->GetLoadedLevel()->GetPathName())));
    // The persistent level holds only what the world's save brought back: the location's file had
    // nothing of it, and the world's file nothing of the location.
    TArray<ALevelSaveTestBarrel*> InPersistent;
    for (AActor* Actor : GetWorld()->PersistentLevel->Actors)
    {
        if (ALevelSaveTestBarrel* Barrel = Cast<ALevelSaveTestBarrel>(Actor)) InPersistent.Add(Barrel);
    }
    // Only Outside, with Fill 1, belongs here. If the location's load had put Bucket into the
    // wrong level, the count would be 2.
    ASSERT_EQ(InPersistent.Num(), 1);
    EXPECT_EQ(InPersistent[0]->Fill, 1);
}

TEST_F(FLevelSaveTest, ASaveWhoseLevelWasStreamedOutNeitherSavesNorLoadsThePersistentLevel)
{
    ULevelStreamingDynamic* Location = StreamLevelInstance(Loop, TEXT("SaveWellCamp"), TEXT("LocationS"));
    ASSERT_NE(Location, nullptr);
    Spawn(TEXT("Bucket"), false, Location->GetLoadedLevel())->Fill = 3;
    ALevelSaveTestBarrel* Main = Spawn(TEXT("MainBarrel"), true);
    Main->Fill = 1;
    URZ_LevelSaveLoadObject* Written = MakeLevelSave(Location->GetLoadedLevel());
    SaveAndWait(Written);
    // Both objects are made while the location is loaded and used once it is gone. They have to
    // remember that they were given a level and must not fall back to the persistent one.
    URZ_LevelSaveLoadObject* Later = MakeLevelSave(Location->GetLoadedLevel());
    URZ_LevelSaveLoadObject* LaterLoad = MakeLevelSave(Location->GetLoadedLevel());
    FString Before;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Before, *Written->GetSaveFilePath()));

    Location->SetIsRequestingUnloadAndRemoval(true);
    // Removal takes several ticks, so the test waits until the world no longer lists the streaming
    // level.
    ASSERT_TRUE(TickUntil(Loop, [&] { return !GetWorld()->GetStreamingLevels().Contains(Location); }));
    const int32 PersistentActors = GetWorld()->PersistentLevel->Actors.Num();

    // The location's file keeps the location's state.
    Later->Save();
    // Drained even though the save should fail, so that a write started by mistake would have
    // reached the file before it is compared.
    FinishWrites();
    EXPECT_FALSE(Later->DidSaveSucceed());
    EXPECT_EQ(Later->GetOperationError(), TEXT("Level save's level is no longer loaded; nothing was saved."));
    FString After;
    ASSERT_TRUE(FFileHelper::LoadFileToString(After, *Written->GetSaveFilePath()));
    EXPECT_EQ(After, Before);

    // Nothing of the location's file lands in the persistent level.
    Main->Fill = 8;
    LaterLoad->Load();
    EXPECT_FALSE(LaterLoad->DidLoadSucceed());
    EXPECT_EQ(LaterLoad->GetOperationError(), TEXT("Level save's level is no longer loaded; nothing was restored."));
    EXPECT_EQ(GetWorld()->PersistentLevel->Actors.Num(), PersistentActors);
    EXPECT_EQ(Main->Fill, 8);

    // A save never given a level is the persistent level's.
    URZ_LevelSaveLoadObject* Persistent = MakeLevelSave();
    Persistent->BuildSaveDocument();
    EXPECT_TRUE(Persistent->GetOperationResult().bSuccess) << *Persistent->GetOperationResult().Error;
    // The counterpart of the checks above: a level that was never set means the persistent level,
    // while one that was set and then lost is an error.
    EXPECT_TRUE(Persistent->IsTargetPersistentLevel());
}

TEST_F(FLevelSaveTest, ALocationWithoutASaveIsReadyAndOneWithAnUnreadableSaveIsNot)
{
    const struct
    {
        const char* Name;
        bool bWriteUnreadableSave;
        ERZ_LevelRestoreState Expected;
    } Cases[] = {
        {"no save yet", false, ERZ_LevelRestoreState::Restored},
        {"unreadable save", true, ERZ_LevelRestoreState::Failed},
    };
    int32 Index = 0;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Index moves on only in the next line, so the two names match: the first case uses a slot
        // ending in _0 with LocationF0, the second _1 with LocationF1. A slot for each case keeps
        // the unreadable file away from the other.
        const FString CaseSlot = FString::Printf(TEXT("%s_%d"), *Slot, Index);
        const FString InstanceName = FString::Printf(TEXT("LocationF%d"), Index++);
        if (Case.bWriteUnreadableSave)
        {
            // Used only to learn where a save of this slot would lie; it never saves or loads
            // anything.
            URZ_LevelSaveLoadObject* Probe = NewObject<URZ_LevelSaveLoadObject>(Subsystem);
            Probe->Initialize(GetWorld(), CaseSlot, nullptr, TEXT(""));
            const std::filesystem::path File(*Probe->GetSaveFilePath());
            // No save has been written for this slot, so its folder may not exist yet.
            std::filesystem::create_directories(File.parent_path());
            ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("this is not a save"), *Probe->GetSaveFilePath()));
        }
        ULevelStreamingDynamic* Location = RequestLevelInstance(GetWorld(), TEXT("SaveWellCamp"), InstanceName);
        ASSERT_NE(Location, nullptr);
        Barrier()->RegisterPendingLevel(Location);
        ULevelSaveTestRestorer* Restorer = NewObject<ULevelSaveTestRestorer>();
        Restorer->AddToRoot();
        Restorer->Slot = CaseSlot;
        Restorer->Watch(Location);
        const bool bShown = TickUntil(Loop, [&] { return Location->IsLevelVisible(); });
        Restorer->RemoveFromRoot();
        ASSERT_TRUE(bShown);

        // Visible and ready are different things: both locations were shown, but the one whose
        // load failed must stay closed at the barrier.
        EXPECT_EQ(Barrier()->GetRestoreState(Location), Case.Expected);
        EXPECT_EQ(Barrier()->IsReady(Location->GetLoadedLevel()), Case.Expected == ERZ_LevelRestoreState::Restored);
        if (Case.bWriteUnreadableSave)
        {
            // Checked only here because the handler returns before counting when there is no file.
            EXPECT_EQ(Restorer->Loads, 1);
            EXPECT_TRUE(Restorer->Error.StartsWith(TEXT("Could not read save: "))) << *Restorer->Error;
        }
        // The level itself is in the world as its document placed it.
        ALevelSaveTestBarrel* Well = FindActorIn<ALevelSaveTestBarrel>(Location->GetLoadedLevel(), TEXT("Well"));
        ASSERT_NE(Well, nullptr);
        EXPECT_TRUE(Well->HasActorBegunPlay());
        // The value a new barrel starts with, so the failed load left nothing behind in the level.
        EXPECT_EQ(Well->Fill, 0);
    }
}
