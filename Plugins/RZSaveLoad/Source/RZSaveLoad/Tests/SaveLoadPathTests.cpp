/*
 * Runs round trips of a small world through URZ_SaveLoadObject and checks what comes back, what is
 * skipped with a warning and what fails a load before any object changes. Most tests call
 * BuildWorld, then SaveWorld, which waits for the background write and keeps the file path. They
 * then edit the document or disturb the live objects, and load the slot with a fresh save object.
 * Crate notifications and part restores report through globals, which SetUp resets, so the
 * expected counts start from zero in each fixture test.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Engine/GameInstance.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"
#include "SaveTestSupport.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/ScriptExecutionSwitch.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

// A note kept by a crate: a sub-object that loading recreates inside its crate.
class USaveLoadPathNote : public UObject
{
    DECLARE_CLASS(USaveLoadPathNote, UObject)

public:
    FString Text;
};
IMPLEMENT_CLASS(USaveLoadPathNote).Property("Text", &ThisClass::Text, CPF_SaveGame);

// A part of a crate with one saved property.
class USaveLoadPathPart : public UActorComponent
{
    DECLARE_CLASS(USaveLoadPathPart, UActorComponent)

public:
    // The tests use 0.25, 0.5 and 0.75, which a double holds exactly, so a value that went through
    // the file can be compared without a tolerance.
    double Wear = 0.0;
};
// Wear is the one saved property, so it is value 0 of a part record's "Data"; the refused-value
// test replaces it by that index.
IMPLEMENT_CLASS(USaveLoadPathPart).Property("Wear", &ThisClass::Wear, CPF_SaveGame);

namespace
{
// What the crates' notification saw.
struct FNotifyLog
{
    // A complete load of the two crates from BuildWorld adds two, one for each crate.
    int32 Calls = 0;
    // Starts at -1, which no test uses as a charge, so "never notified" differs from "notified
    // with a charge of 0".
    int32 LastCharge = -1;
    // The script execution switch as it stood during the latest call; an earlier call's value is
    // overwritten.
    bool bSwitchWasOn = false;
};
// Shared by the crates of a test, because a notification has no way to reach the fixture. It
// outlives a single test, so it has to be reset before calls are counted.
FNotifyLog GNotifyLog;
}

// A crate with a root, one part, a friend, a note and a replicated charge whose notification runs on load.
class ASaveLoadPathCrate : public AActor
{
    DECLARE_CLASS(ASaveLoadPathCrate, AActor)

public:
    // The sub-object names matter: a saved component is matched to its actor by name, and a part
    // that is no longer called "Part" is skipped on load.
    ASaveLoadPathCrate()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Part = CreateDefaultSubobject<USaveLoadPathPart>(TEXT("Part"));
    }
    // Only records what it sees and leaves the crate as it is, so the notification cannot hide or
    // repair a wrongly loaded value.
    void OnRep_Charge()
    {
        ++GNotifyLog.Calls;
        GNotifyLog.LastCharge = Charge;
        GNotifyLog.bSwitchWasOn = GAllowActorScriptExecutionInEditor;
    }

    // Zero by default; tests put it back to 0 before a load, so a later 7 or 11 can only have come
    // from the record.
    int32 Count = 0;
    int32 Charge = 0;
    // BuildWorld makes the two crates point at each other, so a load reaches a crate both by its
    // own record and by the other's reference.
    TObjectPtr<AActor> Friend;
    TObjectPtr<USaveLoadPathNote> Note;
    // Has no CPF_SaveGame below, so it is not among the crate's saved values; the part comes back
    // through the crate's "Components" list and a record of its own.
    TObjectPtr<USaveLoadPathPart> Part;
};
// The order of the saved properties is the order of the values in a crate's "Data": Count 0,
// Charge 1, Friend 2, Note 3. Tests that edit the document rely on these indices, so a new saved
// property belongs at the end. Replicated applies to the property just before it, Charge.
IMPLEMENT_CLASS(ASaveLoadPathCrate)
    .Property("Count", &ThisClass::Count, CPF_SaveGame)
    .Property("Charge", &ThisClass::Charge, CPF_SaveGame)
    .Replicated(COND_None, &ThisClass::OnRep_Charge)
    .Property("Friend", &ThisClass::Friend, CPF_SaveGame)
    .Property("Note", &ThisClass::Note, CPF_SaveGame)
    .Property("Part", &ThisClass::Part);

// A lamp on a lantern: a scene component placed above the lantern's root, with a saved brightness.
class USaveLoadPathLamp : public USceneComponent
{
    DECLARE_CLASS(USaveLoadPathLamp, USceneComponent)

public:
    int32 Brightness = 0;
};
IMPLEMENT_CLASS(USaveLoadPathLamp).Property("Brightness", &ThisClass::Brightness, CPF_SaveGame);

// An actor with a second scene component besides its root. A test can move the root and see that a
// load brings back the root's place without touching the lamp's.
class ASaveLoadPathLantern : public AActor
{
    DECLARE_CLASS(ASaveLoadPathLantern, AActor)

public:
    ASaveLoadPathLantern()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Lamp = CreateDefaultSubobject<USaveLoadPathLamp>(TEXT("Lamp"));
        // An offset other than zero, so that a load which put the lamp at the origin would be
        // noticed.
        Lamp->SetRelativeLocation(FVector(0.0, 0.0, 50.0));
    }
    TObjectPtr<USaveLoadPathLamp> Lamp;
};
IMPLEMENT_CLASS(ASaveLoadPathLantern).Property("Lamp", &ThisClass::Lamp);

// A sign: an actor with no root component, so no place of its own.
class ASaveLoadPathSign : public AActor
{
    DECLARE_CLASS(ASaveLoadPathSign, AActor)

public:
    int32 Words = 0;
};
IMPLEMENT_CLASS(ASaveLoadPathSign).Property("Words", &ThisClass::Words, CPF_SaveGame);

// Writes every crate, lantern and sign of the level; restores every record in document order.
class USaveLoadPathWorldSave : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveLoadPathWorldSave, URZ_SaveLoadObject)

public:
    // Names only the actors. The records of parts, lamps and notes, which the tests find in the
    // same document, come from saving the actor that holds them.
    void SaveData() override
    {
        // Records follow the order of the level's actor array, and LoadData later walks them in
        // document order.
        for (AActor* Actor : GetLoadLevel()->Actors)
        {
            // A destroyed actor can still stand in the array, so garbage is left out; otherwise it
            // would be written and come back on the next load. Cast gives null for an empty entry
            // or another class, so an actor matches at most one of the three checks.
            if (ASaveLoadPathCrate* Crate = Cast<ASaveLoadPathCrate>(Actor); Crate && !Crate->IsGarbage()) SaveObjectToJson(Crate, SerializedData);
            if (ASaveLoadPathSign* Sign = Cast<ASaveLoadPathSign>(Actor); Sign && !Sign->IsGarbage()) SaveObjectToJson(Sign, SerializedData);
            if (ASaveLoadPathLantern* Lantern = Cast<ASaveLoadPathLantern>(Actor); Lantern && !Lantern->IsGarbage())
            {
                SaveObjectToJson(Lantern, SerializedData);
            }
        }
    }
    void LoadData() override
    {
        // Asks for every record, also those of parts and notes that were already restored along
        // with their crate. The tests expect such a record to be applied once per load all the
        // same.
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries()) StartLoadingObject(Entry);
    }
};
IMPLEMENT_CLASS(USaveLoadPathWorldSave);

namespace
{
// Two for a complete load of BuildWorld's crates, as each has one part.
int32 GPartLoadedCalls = 0;
// Runs while a part's record is applied; a test may start another load from here.
TFunction<void()> GOnPartLoaded;
}

// Counts how often parts are restored.
class USaveLoadPathPartHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveLoadPathPartHandler, URZ_SaveLoadHandler)

public:
    // Counts before it runs the hook, so a hook that starts another load finds its own call
    // already counted. The hook is empty in most tests and has to be checked, because an empty
    // TFunction must not be called.
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override
    {
        ++GPartLoadedCalls;
        if (GOnPartLoaded) GOnPartLoaded();
    }
};
IMPLEMENT_CLASS(USaveLoadPathPartHandler);

// The fixture of most tests here. On top of the base fixture it adds the set of classes that can
// be saved, a slot name of its own and two linked crates that a test builds on demand.
class FSaveLoadPathTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // code below would go on with an engine that did not come up.
        if (HasFatalFailure()) return;
        // The registration lasts as long as this object. Parts get their own handler, which is how
        // their restores are counted; the other classes name none.
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
            Entry(ASaveLoadPathCrate::StaticClass()), Entry(USaveLoadPathPart::StaticClass(), USaveLoadPathPartHandler::StaticClass()),
            Entry(USaveLoadPathNote::StaticClass()), Entry(ASaveLoadPathLantern::StaticClass()), Entry(USaveLoadPathLamp::StaticClass()),
            Entry(ASaveLoadPathSign::StaticClass())});
        // These globals keep their values from one test to the next, so the expected counts hold
        // only after a reset.
        GNotifyLog = FNotifyLog();
        GPartLoadedCalls = 0;
        GOnPartLoaded = nullptr;
        // Raised before use, so the first test writes "LoadPath1" and the next "LoadPath2"; no two
        // tests of one run share a save file.
        ++SlotCounter;
        Slot = FString::Printf(TEXT("LoadPath%d"), SlotCounter);
    }
    void TearDown() override
    {
        // The hook may capture locals of the test body by reference, and those are gone by now.
        GOnPartLoaded = nullptr;
        // Undoes SetUp in reverse: the class registration goes while the engine it was made in is
        // still there.
        Classes = nullptr;
        FSaveEngineTest::TearDown();
    }

    // A save object keeps the document it has read, so a test that edited the file needs a new one
    // to see the edit. Nothing is read or written until Save or Load is called.
    USaveLoadPathWorldSave* MakeSave(const FString& InSlot)
    {
        USaveLoadPathWorldSave* Save = NewObject<USaveLoadPathWorldSave>(Subsystem);
        Save->Initialize(GetWorld(), InSlot, nullptr, TEXT(""));
        return Save;
    }
    // Uses the test's own slot, so a save object and a later load object meet in the same file.
    USaveLoadPathWorldSave* MakeSave() { return MakeSave(Slot); }

    // The fixed name is what lets a load find a placed crate again once its GUID is no longer
    // registered.
    ASaveLoadPathCrate* SpawnCrate(const TCHAR* Name, bool bPlaced)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Name);
        ASaveLoadPathCrate* Crate = GetWorld()->SpawnActor<ASaveLoadPathCrate>(Parameters);
        // Marks the crate as part of the map when bPlaced is true. Such an actor is found again in
        // the world, while one without the mark is spawned anew if it is gone.
        Crate->SetNetStartup(bPlaced);
        return Crate;
    }

    // The background write and its completion on the game thread.
    static void FinishWrites()
    {
        // The order matters: the worker has to finish first, because its completion is then
        // waiting for the game thread. Handling the game thread's tasks first could miss that
        // completion and leave the save pending.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    // A placed crate and a spawned one that refer to each other; the placed one keeps a note.
    void BuildWorld()
    {
        Placed = SpawnCrate(TEXT("PlacedCrate"), true);
        Spawned = SpawnCrate(TEXT("SpawnedCrate"), false);
        // The values differ between the two crates and none is the default, so both a skipped
        // restore and a mix-up of records would show.
        Placed->Count = 7;
        Placed->Charge = 3;
        Placed->Part->Wear = 0.25;
        Placed->GetRootComponent()->SetRelativeLocation(FVector(10.0, 20.0, 30.0));
        Spawned->Count = 11;
        Spawned->Charge = 5;
        Spawned->Part->Wear = 0.75;
        Spawned->GetRootComponent()->SetRelativeLocation(FVector(-5.0, 0.0, 2.0));
        // Closes a circle: each crate is the other's friend, so a load that followed references
        // without remembering what it had restored would not end.
        Placed->Friend = Spawned;
        Spawned->Friend = Placed;
        // The placed crate is the note's outer, and the note's record names that outer; loading
        // creates the note inside the same crate again.
        Placed->Note = NewObject<USaveLoadPathNote>(Placed);
        Placed->Note->Text = TEXT("under the stairs");
        Spawned->SetOwner(Placed);
        // Taken while the objects are alive, because the tests look up records and restored
        // objects by these GUIDs after the originals are destroyed or unregistered.
        PlacedGuid = Subsystem->FindOrAddGuidByObject(Placed);
        SpawnedGuid = Subsystem->FindOrAddGuidByObject(Spawned);
        NoteGuid = Subsystem->FindOrAddGuidByObject(Placed->Note);
        SpawnedPartGuid = Subsystem->FindOrAddGuidByObject(Spawned->Part);
    }

    // Call it after BuildWorld or after spawning the actors to save. ReadDocument and
    // WriteDocument work only after it, as they use the path it stores.
    void SaveWorld()
    {
        USaveLoadPathWorldSave* Save = MakeSave();
        Save->Save();
        // Save returns before the file is written, so the result may be asked for only after
        // FinishWrites.
        EXPECT_TRUE(Save->IsSavePending());
        FinishWrites();
        ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
        SavePath = Save->GetSaveFilePath();
    }

    // Null both for a GUID that is not registered and for an object that is not a crate.
    ASaveLoadPathCrate* FindCrate(const FGuid& Guid) const { return Cast<ASaveLoadPathCrate>(Subsystem->GetObjectByGuid(Guid)); }

    int32 NumCrates() const
    {
        int32 Num = 0;
        // Leaves out destroyed crates that still stand in the array: after BuildWorld the count is
        // 2, and after destroying the spawned crate it is 1. The && binds before the ?:, so a
        // crate adds 1 only when both conditions hold.
        for (AActor* Actor : GetWorld()->PersistentLevel->Actors) Num += Cast<ASaveLoadPathCrate>(Actor) && !Actor->IsGarbage() ? 1 : 0;
        return Num;
    }

    // Parses the file anew on each call, so a caller may change the result without affecting a
    // document read earlier.
    TSharedPtr<FJsonObject> ReadDocument() const
    {
        FString Text;
        EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *SavePath));
        TSharedPtr<FJsonObject> Document;
        EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Document));
        return Document;
    }
    // Replaces the saved file through the save class's own functions, so a load meets an ordinary
    // document apart from the edit. A later ReadDocument returns the edited version.
    void WriteDocument(const TSharedPtr<FJsonObject>& Document) const
    {
        FString Text;
        ASSERT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Document, Text));
        ASSERT_TRUE(URZ_SaveLoadObject::WriteSaveDocumentFile(Text, SavePath));
    }

    // Static because googletest makes a new fixture object for each test; a plain member would
    // start at 0 every time and give each test the same slot.
    static inline int32 SlotCounter = 0;
    FString Slot;
    FString SavePath;
    TUniquePtr<FScopedSaveClasses> Classes;
    // Null until BuildWorld has run. After Destroy, Spawned still holds the old address, and the
    // tests use it only to tell the old actor from the new one.
    ASaveLoadPathCrate* Placed = nullptr;
    ASaveLoadPathCrate* Spawned = nullptr;
    FGuid PlacedGuid, SpawnedGuid, NoteGuid, SpawnedPartGuid;
};

TEST_F(FSaveLoadPathTest, AWorldComesBackWithItsIdentitiesReferencesComponentsAndSubObjects)
{
    BuildWorld();
    SaveWorld();

    // As in a new run: the spawned crate is gone and the placed one is known only by its name.
    Spawned->Destroy();
    // Without its GUID the placed crate cannot be found in the registry, so the load has to match
    // it by name, as it would after a restart.
    Subsystem->RemoveObjectFromSave(Placed, PlacedGuid);
    Subsystem->RemoveObjectFromSave(Placed->Note, NoteGuid);
    // Clears what was saved, so each expectation below proves a restore and not a value that was
    // simply left over.
    Placed->Count = 0;
    Placed->Charge = 0;
    Placed->Friend = nullptr;
    Placed->Note = nullptr;
    Placed->Part->Wear = 0.0;
    Placed->GetRootComponent()->SetRelativeLocation(FVector::ZeroVector);

    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();

    // The placed crate is the same actor, found by name and given its saved GUID again.
    EXPECT_EQ(FindCrate(PlacedGuid), Placed);
    EXPECT_EQ(Placed->Count, 7);
    EXPECT_DOUBLE_EQ(Placed->Part->Wear, 0.25);
    EXPECT_EQ(Placed->GetRootComponent()->GetRelativeLocation(), FVector(10.0, 20.0, 30.0));

    // The spawned crate is a new actor under its old GUID, with its transform and part.
    ASaveLoadPathCrate* Respawned = FindCrate(SpawnedGuid);
    // Stops the test here if nothing was spawned, since the lines below read through the pointer.
    ASSERT_NE(Respawned, nullptr);
    EXPECT_NE(Respawned, Spawned);
    EXPECT_EQ(Respawned->Count, 11);
    EXPECT_DOUBLE_EQ(Respawned->Part->Wear, 0.75);
    // The part also gets its saved GUID back, so references to a component keep working when its
    // actor is a new object.
    EXPECT_EQ(Subsystem->GetObjectByGuid(SpawnedPartGuid), Respawned->Part);
    EXPECT_EQ(Respawned->GetRootComponent()->GetRelativeLocation(), FVector(-5.0, 0.0, 2.0));
    EXPECT_EQ(Respawned->GetOwner(), Placed);

    // References between the crates and the note inside the placed crate.
    EXPECT_EQ(Placed->Friend, Respawned);
    EXPECT_EQ(Respawned->Friend, Placed);
    ASSERT_NE(Placed->Note, nullptr);
    EXPECT_EQ(Placed->Note->GetOuter(), Placed);
    EXPECT_EQ(Placed->Note->Text, TEXT("under the stairs"));
    EXPECT_EQ(Subsystem->GetObjectByGuid(NoteGuid), Placed->Note);

    // Each part restored once; the charge notification ran for both crates with the loaded value.
    EXPECT_EQ(GPartLoadedCalls, 2);
    // One call for the placed crate and one for the respawned one, although each is also reached
    // through the other's Friend.
    EXPECT_EQ(GNotifyLog.Calls, 2);
    EXPECT_EQ(NumCrates(), 2);
}

// Only an actor's record holds a transform (its root's): a scene component other than the root
// keeps where its actor placed it, with no warning of a missing transform, and gets its values.
TEST_F(FSaveLoadPathTest, ASceneComponentKeepsItsPlaceAndGetsItsSavedValues)
{
    FActorSpawnParameters Parameters;
    Parameters.Name = FName(TEXT("Lantern"));
    ASaveLoadPathLantern* Lantern = GetWorld()->SpawnActor<ASaveLoadPathLantern>(Parameters);
    // Placed, so the load works on this same lantern and the pointers held by the test stay valid.
    Lantern->SetNetStartup(true);
    Lantern->GetRootComponent()->SetRelativeLocation(FVector(100.0, 0.0, 0.0));
    Lantern->Lamp->Brightness = 4;
    SaveWorld();
    // Only the brightness and the root's place are disturbed. The lamp's own offset stays at 50,
    // so the check below shows that the load does not overwrite it.
    Lantern->Lamp->Brightness = 0;
    Lantern->GetRootComponent()->SetRelativeLocation(FVector::ZeroVector);

    // Starts after the save, so only messages of the load are searched.
    FLogCapture Capture;
    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_EQ(Lantern->Lamp->Brightness, 4);
    EXPECT_EQ(Lantern->Lamp->GetRelativeLocation(), FVector(0.0, 0.0, 50.0));
    EXPECT_EQ(Lantern->GetRootComponent()->GetRelativeLocation(), FVector(100.0, 0.0, 0.0));
    EXPECT_FALSE(Capture.Contains(TEXT("does not have transform field")));
}

// An actor with no root has no transform in its record: it is spawned again with its values and
// no warning of a missing transform.
TEST_F(FSaveLoadPathTest, AnActorWithoutARootIsSpawnedAgainWithoutAWarning)
{
    // Spawned without the placed mark and destroyed after the save, so the load has to create it
    // from its record alone.
    ASaveLoadPathSign* Sign = GetWorld()->SpawnActor<ASaveLoadPathSign>(FActorSpawnParameters());
    Sign->Words = 12;
    const FGuid SignGuid = Subsystem->FindOrAddGuidByObject(Sign);
    SaveWorld();
    Sign->Destroy();

    FLogCapture Capture;
    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    const ASaveLoadPathSign* Again = Cast<ASaveLoadPathSign>(Subsystem->GetObjectByGuid(SignGuid));
    ASSERT_NE(Again, nullptr);
    EXPECT_NE(Again, Sign);
    EXPECT_EQ(Again->Words, 12);
    EXPECT_FALSE(Capture.Contains(TEXT("does not have transform field")));
}

TEST_F(FSaveLoadPathTest, ARegisteredObjectOfThisRunGetsItsRecordAppliedOncePerLoad)
{
    BuildWorld();
    SaveWorld();
    // The crates stay alive and registered, so the load finds them by GUID and only their values
    // have to change.
    Placed->Count = 1;
    Placed->Part->Wear = 0.0;
    Spawned->Count = 2;

    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    // Still the same actors (nothing spawned), but with their saved values.
    EXPECT_EQ(FindCrate(PlacedGuid), Placed);
    EXPECT_EQ(FindCrate(SpawnedGuid), Spawned);
    EXPECT_EQ(Placed->Count, 7);
    EXPECT_EQ(Spawned->Count, 11);
    EXPECT_DOUBLE_EQ(Placed->Part->Wear, 0.25);
    EXPECT_EQ(NumCrates(), 2);
    // Each record once, although the crates are reached both by their records and by references.
    EXPECT_EQ(GNotifyLog.Calls, 2);
    EXPECT_EQ(GPartLoadedCalls, 2);

    // A second load of the same object applies everything again, once.
    Placed->Count = 0;
    // The same object loads again, so what it remembers as restored must last for one load only.
    // The counts go from 2 to 4; staying at 2 would mean the second load skipped the records.
    Load->Load();
    EXPECT_EQ(Placed->Count, 7);
    EXPECT_EQ(GNotifyLog.Calls, 4);
    EXPECT_EQ(GPartLoadedCalls, 4);
}

TEST_F(FSaveLoadPathTest, RecordsOfAClassTheGameNoLongerHasAreSkippedWithAWarningAndTheRestRestores)
{
    BuildWorld();
    SaveWorld();
    TSharedPtr<FJsonObject> Document = ReadDocument();
    // Only the crate's record is changed. The record of its part still names this crate as its
    // outer, so the part has nowhere to go and is left out too.
    Document->GetObjectField(RZ_SaveUtilities::GuidToSaveText(SpawnedGuid))->SetStringField(TEXT("Path"), TEXT("/Script/Gone.SaveLoadPathRemoved"));
    WriteDocument(Document);
    Spawned->Destroy();
    Placed->Count = 0;
    Placed->Part->Wear = 0.0;

    FLogCapture Capture;
    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_TRUE(Capture.Contains(TEXT("Saved records of the class /Script/Gone.SaveLoadPathRemoved are skipped: the game has no such class any more."),
                                 ELogVerbosity::Warning));
    // The placed crate is back; the removed class's crate and the part inside it are not.
    EXPECT_EQ(Placed->Count, 7);
    EXPECT_DOUBLE_EQ(Placed->Part->Wear, 0.25);
    // The test never cleared Friend, so the null comes from the load: a reference to a skipped
    // record is emptied and does not keep its old value.
    EXPECT_EQ(Placed->Friend, nullptr);
    EXPECT_EQ(NumCrates(), 1);
    EXPECT_EQ(Subsystem->GetObjectByGuid(SpawnedPartGuid), nullptr);
}

// Differs from a class that is gone: a well-formed path to an unknown class skips the record,
// while a path that cannot name a class at all fails the whole load.
TEST_F(FSaveLoadPathTest, ARecordWithoutAClassPathIsDamageAndFailsTheLoadBeforeAnythingChanges)
{
    struct FRow
    {
        const char* Label;
        TFunction<void(FJsonObject&)> Damage;
    };
    const FRow Rows[] = {
        {"no path", [](FJsonObject& Record) { Record.RemoveField(TEXT("Path")); }},
        {"empty path", [](FJsonObject& Record) { Record.SetStringField(TEXT("Path"), TEXT("")); }},
        {"no class path", [](FJsonObject& Record) { Record.SetStringField(TEXT("Path"), TEXT("garbage")); }},
    };
    BuildWorld();
    SaveWorld();
    const TSharedPtr<FJsonObject> Original = ReadDocument();
    // Destroyed once, before the rows, so each row expects one crate; a second one would mean a
    // failed load had already spawned something.
    Spawned->Destroy();
    for (const FRow& Row : Rows)
    {
        FString Text;
        // Going through text gives each row a full copy. Editing Original itself would carry one
        // row's damage into the next, because the pointers share their records.
        ASSERT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Original, Text));
        TSharedPtr<FJsonObject> Document;
        ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Document));
        Row.Damage(*Document->GetObjectField(RZ_SaveUtilities::GuidToSaveText(SpawnedGuid)));
        WriteDocument(Document);
        Placed->Count = 0;
        USaveLoadPathWorldSave* Load = MakeSave();
        Load->Load();
        // A failed load still counts as completed, so callers have to ask for success separately.
        EXPECT_TRUE(Load->HasLoadCompleted()) << Row.Label;
        EXPECT_FALSE(Load->DidLoadSucceed()) << Row.Label;
        EXPECT_EQ(Load->GetOperationError(), TEXT("Saved class is unavailable.")) << Row.Label;
        // Nothing of the document was applied: the placed crate keeps its value, nothing was spawned.
        EXPECT_EQ(Placed->Count, 0) << Row.Label;
        EXPECT_EQ(NumCrates(), 1) << Row.Label;
    }
}

TEST_F(FSaveLoadPathTest, ARecordOfNoKnownKindFailsTheLoadBeforeAnythingChanges)
{
    BuildWorld();
    SaveWorld();
    // The first value is a number that is no known kind, the second is text. A kind written as
    // text is refused even if its characters form a number.
    for (const TSharedPtr<FJsonValue>& Kind :
         {TSharedPtr<FJsonValue>(MakeShared<FJsonValueNumber>(5.0)), TSharedPtr<FJsonValue>(MakeShared<FJsonValueString>(TEXT("4")))})
    {
        // Reads back the file of the round before, which does no harm here because the same field
        // is overwritten each time.
        TSharedPtr<FJsonObject> Document = ReadDocument();
        Document->GetObjectField(RZ_SaveUtilities::GuidToSaveText(SpawnedGuid))->SetField(TEXT("Type"), Kind);
        WriteDocument(Document);
        Placed->Count = 0;
        USaveLoadPathWorldSave* Load = MakeSave();
        Load->Load();
        EXPECT_FALSE(Load->DidLoadSucceed());
        EXPECT_EQ(Load->GetOperationError(), TEXT("Saved record has no known kind: ") + RZ_SaveUtilities::GuidToSaveText(SpawnedGuid));
        EXPECT_EQ(Placed->Count, 0);
    }
}

TEST_F(FSaveLoadPathTest, ARecordWithAMissingOuterFailsTheLoadBeforeAnythingChanges)
{
    BuildWorld();
    SaveWorld();
    TSharedPtr<FJsonObject> Document = ReadDocument();
    // A well-formed GUID that no record of the document has, so the search for the outer fails and
    // not the parsing.
    Document->GetObjectField(RZ_SaveUtilities::GuidToSaveText(NoteGuid))->SetStringField(TEXT("Outer"), TEXT("0123456789ABCDEF0123456789ABCDEF"));
    WriteDocument(Document);
    Spawned->Destroy();
    // Unregistered, so the note cannot be found by its GUID and its record depends on the outer.
    Subsystem->RemoveObjectFromSave(Placed->Note, NoteGuid);
    Placed->Count = 0;
    Placed->Part->Wear = 0.0;

    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    EXPECT_FALSE(Load->DidLoadSucceed());
    EXPECT_EQ(Load->GetOperationError(), TEXT("Saved object has a missing outer: SaveLoadPathNote"));
    // The crates' own records are sound, so an unchanged 0 shows that the outers are checked
    // before the first record is applied.
    EXPECT_EQ(Placed->Count, 0);
    EXPECT_DOUBLE_EQ(Placed->Part->Wear, 0.0);
    EXPECT_EQ(NumCrates(), 1);
}

TEST_F(FSaveLoadPathTest, AComponentRecordBeforeItsActorRestoresTheActorFirstAndThePartOnce)
{
    BuildWorld();
    SaveWorld();
    // Move the spawned crate's part to the front of the document.
    TSharedPtr<FJsonObject> Document = ReadDocument();
    const FString PartKey = RZ_SaveUtilities::GuidToSaveText(SpawnedPartGuid);
    // Builds a new object because the order in which fields are added is the order in the file.
    // The part goes in first and is passed over in the loop, so it appears once.
    TSharedPtr<FJsonObject> Reordered = MakeShared<FJsonObject>();
    Reordered->SetObjectField(PartKey, Document->GetObjectField(PartKey));
    for (const FJsonObjectMember& Member : Document->Values)
    {
        if (!Member.Key.Equals(PartKey)) Reordered->SetField(Member.Key, Member.Value);
    }
    WriteDocument(Reordered);
    Spawned->Destroy();

    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    ASaveLoadPathCrate* Respawned = FindCrate(SpawnedGuid);
    ASSERT_NE(Respawned, nullptr);
    EXPECT_DOUBLE_EQ(Respawned->Part->Wear, 0.75);
    // One part for each crate: the early record is served by restoring its actor, and neither the
    // actor's component list nor the record applies it again.
    EXPECT_EQ(GPartLoadedCalls, 2);
    EXPECT_EQ(NumCrates(), 2);
}

TEST_F(FSaveLoadPathTest, NestedLoadsOfAWorldCountOneTwoOneZero)
{
    BuildWorld();
    SaveWorld();
    TArray<int32> Counts;
    // The handle is kept because the lambda refers to Counts on this stack, and it has to be
    // removed before the test returns.
    const FDelegateHandle Handle =
        URZ_SaveLoadObject::OnActiveLoadCountChanged().AddLambda([&Counts, this](UWorld* World, int32 NewCount)
                                                                 {
                                                                     EXPECT_EQ(World, GetWorld());
                                                                     Counts.Add(NewCount);
                                                                 });
    USaveLoadPathWorldSave* Inner = MakeSave();
    bool bStartedInner = false;
    // The inner load restores parts too and so runs this hook again; the flag keeps it from
    // starting loads without end.
    GOnPartLoaded = [&]()
    {
        if (bStartedInner) return;
        bStartedInner = true;
        // At this moment only the outer load is running; the inner one starts on the next line.
        EXPECT_EQ(URZ_SaveLoadObject::GetActiveLoadCount(GetWorld()), 1);
        Inner->Load();
    };
    USaveLoadPathWorldSave* Outer = MakeSave();
    Outer->Load();
    URZ_SaveLoadObject::OnActiveLoadCountChanged().Remove(Handle);

    // The outer load starts (1), the inner one starts inside it (2), the inner one ends (1) and
    // the outer one ends (0).
    EXPECT_EQ(Counts, (TArray<int32>{1, 2, 1, 0}));
    EXPECT_EQ(URZ_SaveLoadObject::GetActiveLoadCount(GetWorld()), 0);
    EXPECT_TRUE(Outer->DidLoadSucceed());
    EXPECT_TRUE(Inner->DidLoadSucceed());
}

TEST_F(FSaveLoadPathTest, TheFileIsReadOnceAndItsDocumentKept)
{
    BuildWorld();
    SaveWorld();
    USaveLoadPathWorldSave* Load = MakeSave();
    ASSERT_TRUE(Load->LoadSlotFromDisk());
    // With the file gone, a second read from disk would fail, so any success below rests on the
    // document kept in the save object.
    ASSERT_TRUE(IFileManager::Get().Delete(*SavePath));
    // No file any more: the document read before serves the second read and the load.
    EXPECT_TRUE(Load->LoadSlotFromDisk());
    Placed->Count = 0;
    Load->Load();
    EXPECT_TRUE(Load->DidLoadSucceed());
    EXPECT_EQ(Placed->Count, 7);
}

TEST_F(FSaveLoadPathTest, TheScriptExecutionSwitchIsOnForNotificationsAndComesBackAsItWas)
{
    BuildWorld();
    SaveWorld();
    // Both starting states are tried: with only false, a load that always switched off at the end
    // would pass as well.
    for (const bool bBefore : {false, true})
    {
        GAllowActorScriptExecutionInEditor = bBefore;
        GNotifyLog = FNotifyLog();
        // Differs from the saved 3, so the check of Charge below needs a real restore in each
        // round.
        Placed->Charge = 0;
        USaveLoadPathWorldSave* Load = MakeSave();
        Load->Load();
        EXPECT_TRUE(Load->DidLoadSucceed());
        EXPECT_EQ(GNotifyLog.Calls, 2);
        EXPECT_TRUE(GNotifyLog.bSwitchWasOn);
        EXPECT_EQ(Placed->Charge, 3);
        EXPECT_EQ(GAllowActorScriptExecutionInEditor, bBefore);
    }
    // The last round leaves this global on, and it would otherwise carry over into later tests.
    GAllowActorScriptExecutionInEditor = false;
}

TEST_F(FSaveLoadPathTest, AMissingFileFailsTheLoadAndItsParents)
{
    URZ_SaveLoadObject* Parent = NewObject<URZ_SaveLoadObject>(Subsystem);
    Parent->Initialize(GetWorld(), TEXT("LoadPathParent"), nullptr, TEXT(""));
    USaveLoadPathWorldSave* Child = NewObject<USaveLoadPathWorldSave>(Subsystem);
    // Passing Parent links the two operations: a failure of the child is also reported as the
    // parent's error, with the same text, although the parent itself never loads.
    Child->Initialize(GetWorld(), TEXT("NoSuchSlot"), Parent, TEXT(""));
    FLogCapture Capture;
    Child->Load();
    const FString Expected = FString(TEXT("Could not read save: ")) + Child->GetSaveFilePath() + TEXT(": the file does not exist");
    EXPECT_FALSE(Child->DidLoadSucceed());
    EXPECT_EQ(Child->GetOperationError(), Expected);
    EXPECT_EQ(Parent->GetOperationError(), Expected);
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to load save file ") + Child->GetSaveFilePath(), ELogVerbosity::Warning));
}

TEST_F(FSaveLoadPathTest, AReplicatedObjectMarkAddsTheObjectToItsActorsSubObjectsWhateverItsValue)
{
    BuildWorld();
    SaveWorld();
    TSharedPtr<FJsonObject> Document = ReadDocument();
    // Deliberately false: the load looks at whether the field is there and not at its value, so
    // the note is still registered.
    Document->GetObjectField(RZ_SaveUtilities::GuidToSaveText(NoteGuid))->SetBoolField(TEXT("ReplicatedObject"), false);
    WriteDocument(Document);
    // Unregistered here and cleared on the next line, so the load has to create the note, which is
    // when the mark takes effect.
    Subsystem->RemoveObjectFromSave(Placed->Note, NoteGuid);
    Placed->Note = nullptr;

    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    ASSERT_NE(Placed->Note, nullptr);
    EXPECT_TRUE(Placed->IsReplicatedSubObjectRegistered(Placed->Note));
}

// A game mode with a saved property of its own.
class ASaveLoadPathGameMode : public AGameModeBase
{
    DECLARE_CLASS(ASaveLoadPathGameMode, AGameModeBase)

public:
    int32 Round = 0;
};
IMPLEMENT_CLASS(ASaveLoadPathGameMode).Property("Round", &ThisClass::Round, CPF_SaveGame);

// A game instance class the tests' engine does not run.
class USaveLoadPathGameInstance : public UGameInstance
{
    DECLARE_CLASS(USaveLoadPathGameInstance, UGameInstance)
};
IMPLEMENT_CLASS(USaveLoadPathGameInstance);

// Saves the world's game mode.
class USaveLoadPathGameModeSave : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveLoadPathGameModeSave, URZ_SaveLoadObject)

public:
    // Writes a single object, so the document has exactly one entry, which the test checks before
    // using it.
    void SaveData() override { SaveObjectToJson(GetWorld()->GetAuthGameMode(), SerializedData); }
    void LoadData() override
    {
        // Keeps what each call returned, null included, so the test can compare it with the
        // running game mode.
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries()) Restored.Add(StartLoadingObject(Entry));
    }
    TArray<UObject*> Restored;
};
IMPLEMENT_CLASS(USaveLoadPathGameModeSave);

// A plain TEST with its own engine loop, because the world has to start with the game mode class
// defined above.
TEST(SaveLoadPathSingletons, TheGameModeIsFoundNotSpawnedAndAGameInstanceOfAnotherClassFails)
{
    TemporarySavedDir();
    FEngineLoop Loop;
    FEngineLoop::FInitParams Params;
    Params.GameModeClass = ASaveLoadPathGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    {
        // The braces end the registration before Loop.Exit, so it does not outlive the engine.
        FScopedSaveClasses Classes({Entry(ASaveLoadPathGameMode::StaticClass()), Entry(UGameInstance::StaticClass())});
        URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
        ASaveLoadPathGameMode* GameMode = Cast<ASaveLoadPathGameMode>(Loop.GetWorld()->GetAuthGameMode());
        ASSERT_NE(GameMode, nullptr);
        GameMode->Round = 4;

        USaveLoadPathGameModeSave* Save = NewObject<USaveLoadPathGameModeSave>(Subsystem);
        Save->Initialize(Loop.GetWorld(), TEXT("LoadPathSingletons"), nullptr, TEXT(""));
        // Builds the document in memory. This test never calls Save, so the Load below works on
        // this document and not on a file.
        Save->BuildSaveDocument();
        const TArray<FRZ_SavedObjectEntry> Entries = Save->GetSavedObjectEntries();
        ASSERT_EQ(Entries.Num(), 1);
        EXPECT_TRUE(Entries[0].Record->GetBoolField(TEXT("Singleton")));

        // As in a new run: the game mode is known by its kind only.
        const FGuid Guid = Entries[0].Guid;
        // Without its GUID the game mode has to be recognised by its kind; a wrong match would
        // show as a changed actor count below.
        Subsystem->RemoveObjectFromSave(GameMode, Guid);
        GameMode->Round = 0;
        const int32 ActorsBefore = Loop.GetWorld()->PersistentLevel->Actors.Num();
        Save->Load();
        EXPECT_TRUE(Save->DidLoadSucceed()) << *Save->GetOperationError();
        EXPECT_EQ(Save->Restored, TArray<UObject*>{GameMode});
        EXPECT_EQ(GameMode->Round, 4);
        EXPECT_EQ(Subsystem->GetObjectByGuid(Guid), GameMode);
        EXPECT_EQ(Loop.GetWorld()->PersistentLevel->Actors.Num(), ActorsBefore);

        // A saved game instance of a class the running one is not.
        TSharedPtr<FJsonObject> Instance = MakeShared<FJsonObject>();
        Instance->SetNumberField(TEXT("Type"), 1024);
        Instance->SetStringField(TEXT("Path"), USaveLoadPathGameInstance::StaticClass()->GetPathName());
        // Clears the outcome of the load above, so the error read afterwards belongs to the next
        // call alone.
        Save->OperationResult = FRZ_OperationResult::Success();
        // Calls the step for one record directly, outside a load. A class mismatch gives null and
        // an error and does not replace the running game instance.
        EXPECT_EQ(Save->StartLoadingObject(FRZ_SavedObjectEntry{FGuid::NewGuid(), Instance}), nullptr);
        EXPECT_EQ(Save->GetOperationError(),
                  TEXT("Current GameInstance does not match the saved class: ") + USaveLoadPathGameInstance::StaticClass()->GetName());
    }
    Loop.Exit();
}

TEST_F(FSaveLoadPathTest, AComponentTheActorNoLongerHasIsSkippedWithAWarningOnlyThroughItsOwnRecord)
{
    BuildWorld();
    SaveWorld();
    // The placed crate's part was renamed since the save (and, as in a new run, is not registered).
    Subsystem->RemoveObjectFromSave(Placed->Part, Subsystem->FindGuidByObject(Placed->Part));
    Placed->Part->Rename(TEXT("RenamedPart"));
    Placed->Part->Wear = 0.0;

    FLogCapture Capture;
    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    EXPECT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_DOUBLE_EQ(Placed->Part->Wear, 0.0);
    // The part is reached through the crate's component list and through its own record, yet the
    // message may appear only once. The load as a whole still succeeds.
    EXPECT_EQ(Capture.Count(TEXT("Skipping missing or changed saved component Part on ")), 1);
    EXPECT_EQ(Placed->Count, 7);
}

TEST_F(FSaveLoadPathTest, AKnownObjectIsRestoredFromItsRecordAndAMissingRecordFailsTheLoad)
{
    BuildWorld();
    SaveWorld();
    USaveLoadPathWorldSave* Load = MakeSave();
    // LoadExistingObject takes its record from the document in memory, so the slot has to be read
    // first; no full Load is needed.
    ASSERT_TRUE(Load->LoadSlotFromDisk());
    Spawned->Count = 0;
    Spawned->Part->Wear = 0.0;
    // Restores the part together with its crate, as the check of Wear shows.
    Load->LoadExistingObject(SpawnedGuid, Spawned);
    EXPECT_EQ(Spawned->Count, 11);
    EXPECT_DOUBLE_EQ(Spawned->Part->Wear, 0.75);
    EXPECT_TRUE(Load->GetOperationResult().bSuccess);

    FLogCapture Capture;
    // A valid GUID that the document has no record for. Here a missing record is an error, even
    // though the object passed in exists.
    const FGuid Unknown(1u, 2u, 3u, 4u);
    Load->LoadExistingObject(Unknown, Spawned);
    const FString Expected = FString::Printf(TEXT("Missing saved object record %s in %s"), *RZ_SaveUtilities::GuidToSaveText(Unknown), *SavePath);
    EXPECT_EQ(Load->GetOperationError(), Expected);
    EXPECT_TRUE(Capture.Contains(TEXT("LoadExistingObject: ") + Expected, ELogVerbosity::Error));
}

namespace
{
// Replaces one value of a record's "Data" (the crates write Count, Charge, Friend, Note in turn).
void SetSavedValue(const TSharedPtr<FJsonObject>& Record, int32 Index, const TSharedPtr<FJsonValue>& Value)
{
    // This is a copy of the array, so the change reaches the record only when the array is set
    // again at the end.
    TArray<TSharedPtr<FJsonValue>> Data = Record->GetArrayField(TEXT("Data"));
    ASSERT_LT(Index, Data.Num());
    Data[Index] = Value;
    Record->SetArrayField(TEXT("Data"), Data);
}
}

TEST_F(FSaveLoadPathTest, AValueThePartCannotHoldIsReportedOnceBeforeAnythingChangesAndTheRestLoads)
{
    BuildWorld();
    SaveWorld();
    // The placed crate's part is read last: its crate's friend (with its own part) comes first.
    const FGuid PlacedPartGuid = Subsystem->FindGuidByObject(Placed->Part);
    TSharedPtr<FJsonObject> Document = ReadDocument();
    // Text in place of a number; index 0 is Wear, the part's only saved value.
    SetSavedValue(Document->GetObjectField(RZ_SaveUtilities::GuidToSaveText(PlacedPartGuid)), 0, MakeShared<FJsonValueString>(TEXT("plenty")));
    WriteDocument(Document);
    Spawned->Destroy();
    Placed->Count = 0;
    // Neither the saved 0.25 nor the default 0, so finding 0.5 afterwards proves that the refused
    // value left the member alone.
    Placed->Part->Wear = 0.5;

    FLogCapture Capture;
    const FString Warning =
        TEXT("Refused the saved value \"plenty\" of 'Wear' (DoubleProperty) in record ") + RZ_SaveUtilities::GuidToSaveText(PlacedPartGuid);
    // The first restore of the load (the friend's part) already finds the warning written.
    TArray<bool> WarnedAtRestore;
    // Notes at each part restore whether the warning had been written by then, which shows the
    // order of checking and applying.
    GOnPartLoaded = [&] { WarnedAtRestore.Add(Capture.Contains(Warning, ELogVerbosity::Warning)); };
    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    ASSERT_EQ(WarnedAtRestore.Num(), 2);
    // The first restore is the friend's part, whose record is sound. That the warning is already
    // there means the values were checked before anything was applied.
    EXPECT_TRUE(WarnedAtRestore[0]);
    // The check beforehand and the later restore meet the same bad value, but it is reported a
    // single time.
    EXPECT_EQ(Capture.Count(TEXT("Refused the saved value")), 1);
    // The refused member keeps its value; everything else comes back.
    EXPECT_DOUBLE_EQ(Placed->Part->Wear, 0.5);
    EXPECT_EQ(Placed->Count, 7);
    ASaveLoadPathCrate* Respawned = FindCrate(SpawnedGuid);
    ASSERT_NE(Respawned, nullptr);
    EXPECT_DOUBLE_EQ(Respawned->Part->Wear, 0.75);
    EXPECT_EQ(Respawned->Friend, Placed);
}

TEST_F(FSaveLoadPathTest, AReferenceOrComponentListThatWouldFailTheLoadFailsItBeforeAnythingChanges)
{
    BuildWorld();
    SaveWorld();
    const FString Missing = TEXT("0123456789ABCDEF0123456789ABCDEF");
    struct FRow
    {
        const TCHAR* Label;
        TFunction<void(const TSharedPtr<FJsonObject>& PlacedRecord)> Edit;
        FString Error;
    };
    const FRow Rows[] = {
        {TEXT("external reference"),
         [&](const TSharedPtr<FJsonObject>& PlacedRecord)
         {
             TSharedPtr<FJsonObject> External = MakeShared<FJsonObject>();
             External->SetStringField(TEXT("ExternalObjectGuid"), Missing);
             // Index 2 is Friend in a crate's "Data"; the reference now names an object outside
             // the document that nothing is registered for.
             SetSavedValue(PlacedRecord, 2, MakeShared<FJsonValueObject>(External));
         },
         TEXT("External saved reference is unavailable: Friend ") + Missing},
        {TEXT("component of another actor"),
         [&](const TSharedPtr<FJsonObject>& PlacedRecord)
         {
             TArray<TSharedPtr<FJsonValue>> Components = PlacedRecord->GetArrayField(TEXT("Components"));
             // Adds the spawned crate's part to the placed crate's list. The GUID has a record,
             // but that record's outer is the other crate.
             Components.Add(MakeShared<FJsonValueString>(RZ_SaveUtilities::GuidToSaveText(SpawnedPartGuid)));
             PlacedRecord->SetArrayField(TEXT("Components"), Components);
         },
         TEXT("Saved component belongs to a different actor: ") + RZ_SaveUtilities::GuidToSaveText(SpawnedPartGuid)},
    };
    for (const FRow& Row : Rows)
    {
        // The file still holds the edit of the row before, so the second row's document also has
        // the unavailable friend. The component error is the one expected, so the order of the
        // rows matters.
        TSharedPtr<FJsonObject> Document = ReadDocument();
        Row.Edit(Document->GetObjectField(RZ_SaveUtilities::GuidToSaveText(PlacedGuid)));
        WriteDocument(Document);
        Placed->Count = 0;
        Placed->Part->Wear = 0.0;
        Spawned->Count = 0;

        USaveLoadPathWorldSave* Load = MakeSave();
        Load->Load();
        EXPECT_FALSE(Load->DidLoadSucceed()) << Row.Label;
        EXPECT_EQ(Load->GetOperationError(), Row.Error) << Row.Label;
        EXPECT_EQ(Placed->Count, 0) << Row.Label;
        EXPECT_DOUBLE_EQ(Placed->Part->Wear, 0.0) << Row.Label;
        EXPECT_EQ(Spawned->Count, 0) << Row.Label;
        // Not reset between the rows: it stays 0 over both loads because neither gets as far as
        // applying a part.
        EXPECT_EQ(GPartLoadedCalls, 0) << Row.Label;
        EXPECT_EQ(NumCrates(), 2) << Row.Label;
    }
}

namespace
{
// Whether the world subsystem below is wanted: not when the test's world was made, but by the time
// a save of it is loaded.
bool GWantLateSubsystem = false;
}

// A subsystem that this test's world does not have, since the flag is false when the world is
// made. Turning the flag on later makes the world one that should have it but lacks it.
class USaveLoadPathLateSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(USaveLoadPathLateSubsystem, UWorldSubsystem)

public:
    bool ShouldCreateSubsystem(UObject* Outer) const override { return GWantLateSubsystem; }
};
IMPLEMENT_CLASS(USaveLoadPathLateSubsystem);

TEST_F(FSaveLoadPathTest, ASubsystemTheWorldShouldHaveButLacksFailsTheLoadBeforeAnythingChanges)
{
    // Dropped first on purpose: a direct assignment would build the new registration while the old
    // one still exists and only then destroy the old one.
    Classes = nullptr;
    Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
        Entry(ASaveLoadPathCrate::StaticClass()), Entry(USaveLoadPathPart::StaticClass(), USaveLoadPathPartHandler::StaticClass()),
        Entry(USaveLoadPathNote::StaticClass()), Entry(USaveLoadPathLateSubsystem::StaticClass())});
    BuildWorld();
    SaveWorld();
    // The subsystem's record comes after every crate's.
    TSharedPtr<FJsonObject> Document = ReadDocument();
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Record->SetNumberField(TEXT("Type"), 64.0);
    Record->SetStringField(TEXT("Path"), USaveLoadPathLateSubsystem::StaticClass()->GetPathName());
    // The world is registered like any other object, so the record has an outer that can be found
    // and fails only for the missing subsystem.
    Record->SetStringField(TEXT("Outer"), RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(GetWorld())));
    // Added last, so the crates' records stand before it; without a check in advance they would be
    // restored before the failure was met.
    Document->SetObjectField(TEXT("00000000000000000000000000000777"), Record);
    WriteDocument(Document);
    Placed->Count = 0;
    Spawned->Count = 0;

    GWantLateSubsystem = true;
    FLogCapture Capture;
    USaveLoadPathWorldSave* Load = MakeSave();
    Load->Load();
    // Turned off right after the load, so a failing expectation cannot leave it on for worlds made
    // by later tests.
    GWantLateSubsystem = false;
    EXPECT_FALSE(Load->DidLoadSucceed());
    EXPECT_EQ(Load->GetOperationError(), TEXT("Could not restore subsystem: SaveLoadPathLateSubsystem"));
    EXPECT_TRUE(Capture.Contains(TEXT("LoadSubsystemFromJson: Missing expected subsystem of class SaveLoadPathLateSubsystem."),
                                 ELogVerbosity::Warning));
    // Both crates were set to 0 and stay there, although their records come first in the document.
    EXPECT_EQ(Placed->Count, 0);
    EXPECT_EQ(Spawned->Count, 0);
    EXPECT_EQ(GPartLoadedCalls, 0);

    // Not wanted, it is skipped without a message and the rest loads.
    FLogCapture Quiet;
    // Loads the same file with the flag off. A subsystem the world does not want is no failure, so
    // its record is passed over and the crates are restored.
    USaveLoadPathWorldSave* Again = MakeSave();
    Again->Load();
    EXPECT_TRUE(Again->DidLoadSucceed()) << *Again->GetOperationError();
    EXPECT_FALSE(Quiet.Contains(TEXT("SaveLoadPathLateSubsystem")));
    EXPECT_EQ(Placed->Count, 7);
}
