// A save collects on the game thread and builds its document on the write's worker thread. These
// tests hold the built document to the one a save converting every record on the spot writes, and
// show that what the game thread does after Save returns never reaches the file.
#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "GameFramework/Actor.h"
#include "JsonUtilitiesTestTypes.h"
#include "Logging/LogCapture.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveFileWriter.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"
#include "SaveTestSupport.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace SaveTestSupport;

enum class ESaveCollectionTestMood : uint8
{
    Calm,
    Grumpy,
    Merry,
};
DECLARE_ENUM(ESaveCollectionTestMood)
IMPLEMENT_ENUM(ESaveCollectionTestMood)
    .Value("Calm", ESaveCollectionTestMood::Calm)
    .Value("Grumpy", ESaveCollectionTestMood::Grumpy)
    .Value("Merry", ESaveCollectionTestMood::Merry);

// Met only inside arrays: its layout is recorded when the first cart with a twig is written.
struct FSaveCollectionTestTwig
{
    DECLARE_STRUCT(FSaveCollectionTestTwig)
    int32 Length = 0;
    FName Kind;
};
IMPLEMENT_STRUCT(FSaveCollectionTestTwig).Property("Length", &ThisStruct::Length, CPF_SaveGame).Property("Kind", &ThisStruct::Kind, CPF_SaveGame);

struct FSaveCollectionTestBranch
{
    DECLARE_STRUCT(FSaveCollectionTestBranch)
    FString Note;
    TArray<FSaveCollectionTestTwig> Twigs;
    int32 Scratch = 0;
};
IMPLEMENT_STRUCT(FSaveCollectionTestBranch)
    .Property("Note", &ThisStruct::Note, CPF_SaveGame)
    .Property("Twigs", &ThisStruct::Twigs, CPF_SaveGame)
    .Property("Scratch", &ThisStruct::Scratch);

// A struct with a reference in it.
struct FSaveCollectionTestLink
{
    DECLARE_STRUCT(FSaveCollectionTestLink)
    TObjectPtr<AActor> Target;
    int32 Weight = 0;
};
IMPLEMENT_STRUCT(FSaveCollectionTestLink).Property("Target", &ThisStruct::Target, CPF_SaveGame).Property("Weight", &ThisStruct::Weight, CPF_SaveGame);

// Stamped by its handler, which sees the record it is written into.
class USaveCollectionTestStamp : public UObject
{
    DECLARE_CLASS(USaveCollectionTestStamp, UObject)

public:
    int32 Serial = 0;
};
IMPLEMENT_CLASS(USaveCollectionTestStamp).Property("Serial", &ThisClass::Serial, CPF_SaveGame);

class USaveCollectionTestStampHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveCollectionTestStampHandler, URZ_SaveLoadHandler)

public:
    void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record) override { Record->SetStringField(TEXT("Stamp"), TEXT("inked")); }
    void OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record) override
    {
        const TArray<TSharedPtr<FJsonValue>>* Data = nullptr;
        Record->SetNumberField(TEXT("SeenData"), Record->TryGetArrayField(TEXT("Data"), Data) && Data ? Data->Num() : -1);
    }
};
IMPLEMENT_CLASS(USaveCollectionTestStampHandler);

class USaveCollectionTestWheel : public UActorComponent
{
    DECLARE_CLASS(USaveCollectionTestWheel, UActorComponent)

public:
    double Wear = 0.0;
    TArray<FString> Scratches;
};
IMPLEMENT_CLASS(USaveCollectionTestWheel).Property("Wear", &ThisClass::Wear, CPF_SaveGame).Property("Scratches", &ThisClass::Scratches, CPF_SaveGame);

class ASaveCollectionTestCart : public AActor
{
    DECLARE_CLASS(ASaveCollectionTestCart, AActor)

public:
    ASaveCollectionTestCart()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Wheel = CreateDefaultSubobject<USaveCollectionTestWheel>(TEXT("Wheel"));
    }

    int32 Count = 0;
    bool bOpen = false;
    uint8 Latches = 0;
    ESaveCollectionTestMood Mood = ESaveCollectionTestMood::Calm;
    FString Label;
    FName Home;
    TArray<int32> Slots;
    int32 Fixed[3] = {0, 0, 0};
    FSaveCollectionTestBranch Branch;
    TArray<FSaveCollectionTestBranch> Branches;
    FSaveCollectionTestLink Link;
    TObjectPtr<AActor> Friend;
    TObjectPtr<URZJsonTestKinds> Kinds;
    TObjectPtr<USaveCollectionTestStamp> Stamp;
    TObjectPtr<USaveCollectionTestWheel> Wheel;
    TSet<int32> Marks;
};
IMPLEMENT_CLASS(ASaveCollectionTestCart)
    .Property("Count", &ThisClass::Count, CPF_SaveGame)
    .Property("bOpen", &ThisClass::bOpen, CPF_SaveGame)
    .BitProperty("bLatchLow", &ThisClass::Latches, 0x01, CPF_SaveGame)
    .BitProperty("bLatchHigh", &ThisClass::Latches, 0x08, CPF_SaveGame)
    .Property("Mood", &ThisClass::Mood, CPF_SaveGame)
    .Property("Label", &ThisClass::Label, CPF_SaveGame)
    .Property("Home", &ThisClass::Home, CPF_SaveGame)
    .Property("Slots", &ThisClass::Slots, CPF_SaveGame)
    .Property("Fixed", &ThisClass::Fixed, CPF_SaveGame)
    .Property("Branch", &ThisClass::Branch, CPF_SaveGame)
    .Property("Branches", &ThisClass::Branches, CPF_SaveGame)
    .Property("Link", &ThisClass::Link, CPF_SaveGame)
    .Property("Friend", &ThisClass::Friend, CPF_SaveGame)
    .Property("Kinds", &ThisClass::Kinds, CPF_SaveGame)
    .Property("Stamp", &ThisClass::Stamp, CPF_SaveGame)
    .Property("Wheel", &ThisClass::Wheel)
    .Property("Marks", &ThisClass::Marks, CPF_SaveGame);

// Writes the objects it is given. With bConvertOnTheSpot it hands SaveObjectToJson a document of its
// own, so that every record is converted at once, then puts those records in front of the header:
// the document a save converting on the game thread writes.
class USaveCollectionTestSave : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveCollectionTestSave, URZ_SaveLoadObject)

public:
    void SaveData() override
    {
        if (!bConvertOnTheSpot)
        {
            for (UObject* Object : ToSave) SaveObjectToJson(Object, SerializedData);
            return;
        }
        const TSharedPtr<FJsonObject> Collected = SerializedData;
        SerializedData = MakeShared<FJsonObject>();
        for (UObject* Object : ToSave) SaveObjectToJson(Object, SerializedData);
        for (const FJsonObjectMember& Member : SerializedData->Values) Collected->SetField(Member.Key, Member.Value);
        SerializedData = Collected;
    }
    void LoadData() override
    {
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries()) StartLoadingObject(Entry);
    }

    TArray<UObject*> ToSave;
    bool bConvertOnTheSpot = false;
};
IMPLEMENT_CLASS(USaveCollectionTestSave);

namespace
{
// Keeps every worker of the global pool busy until released, so that a save's background work
// starts only after what the test does in between.
class FBlockedWorkers
{
public:
    FBlockedWorkers()
    {
        const int32 Num = GThreadPool->GetNumThreads();
        for (int32 Index = 0; Index < Num; ++Index)
        {
            AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [this]() {
                std::unique_lock Lock(Mutex);
                ++Waiting;
                Changed.notify_all();
                Changed.wait(Lock, [this]() { return bReleased; });
            });
        }
        std::unique_lock Lock(Mutex);
        Changed.wait(Lock, [this, Num]() { return Waiting == Num; });
    }
    ~FBlockedWorkers() { Release(); }
    void Release()
    {
        std::lock_guard Lock(Mutex);
        bReleased = true;
        Changed.notify_all();
    }

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    int32 Waiting = 0;
    bool bReleased = false;
};
}

class FSaveCollectionTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        if (HasFatalFailure()) return;
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
            Entry(ASaveCollectionTestCart::StaticClass()), Entry(USaveCollectionTestWheel::StaticClass()),
            Entry(USaveCollectionTestStamp::StaticClass(), USaveCollectionTestStampHandler::StaticClass()),
            Entry(URZJsonTestKinds::StaticClass()), Entry(URZJsonTestTarget::StaticClass())});
        ++SlotCounter;
        Slot = FString::Printf(TEXT("Collection%d"), SlotCounter);
    }
    void TearDown() override
    {
        Classes = nullptr;
        FSaveEngineTest::TearDown();
    }

    ASaveCollectionTestCart* SpawnCart(const TCHAR* Name, bool bPlaced)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Name);
        ASaveCollectionTestCart* Cart = GetWorld()->SpawnActor<ASaveCollectionTestCart>(Parameters);
        Cart->SetNetStartup(bPlaced);
        return Cart;
    }

    // Two carts that refer to each other. The first has no twigs, so the twig layout is first met
    // in the second; the first keeps a sub-object of every property kind and a stamped sub-object.
    void BuildWorld()
    {
        First = SpawnCart(TEXT("FirstCart"), true);
        Second = SpawnCart(TEXT("SecondCart"), false);
        First->Count = 3;
        First->bOpen = true;
        First->Latches = 0x08 | 0x02;
        First->Mood = ESaveCollectionTestMood::Merry;
        First->Label = TEXT("Turnips and \"leeks\"");
        First->Home = FName(TEXT("Burrow"), 4);
        First->Slots = {5, 6};
        First->Fixed[1] = 9;
        First->Branch.Note = TEXT("bare");
        First->Branch.Scratch = 77;
        First->Link.Target = Second;
        First->Link.Weight = 2;
        First->Friend = Second;
        First->Wheel->Wear = 0.5;
        First->Wheel->Scratches = {TEXT("left"), TEXT("right")};
        First->GetRootComponent()->SetRelativeLocation(FVector(1.0, 2.0, 3.0));
        First->Marks = {1, 2, 3};
        First->Marks.Remove(2);

        URZJsonTestTarget* Target = NewObject<URZJsonTestTarget>(First);
        Target->Value = 12;
        URZJsonTestKinds* Kinds = NewObject<URZJsonTestKinds>(First);
        Kinds->bFlag = true;
        Kinds->Bits = 0x04;
        Kinds->U64 = 1ull << 60;
        Kinds->F32 = 0.1f;
        Kinds->Color = ERZJsonTestColor::Blue;
        Kinds->Plain = RZJTP_Second;
        Kinds->Str = TEXT("pebble");
        Kinds->Text = FText::FromString(TEXT("Hello"));
        Kinds->Name = TEXT("Mushroom");
        Kinds->IntArray = {3, 1, 2};
        Kinds->NameToInt.Add(TEXT("X"), 1);
        Kinds->MaybeInt = 42;
        Kinds->Inner = FRZJsonTestInner{5, TEXT("Label"), 99};
        Kinds->InnerArray = {FRZJsonTestInner{1, TEXT("One"), 0}};
        FRZJsonTestPayload Payload;
        Payload.Weight = 2.5f;
        Payload.Tags = {TEXT("Heavy")};
        Kinds->Instanced.InitializeAs(Payload);
        Kinds->Soft = FSoftObjectPath(TEXT("/Game/Items/Acorn.Acorn"));
        Kinds->SubClass = URZJsonTestTarget::StaticClass();
        Kinds->Ref = Target;
        Kinds->Weak = Target;
        Kinds->List.Items.AddDefaulted_GetRef().Count = 4;
        First->Kinds = Kinds;
        First->Stamp = NewObject<USaveCollectionTestStamp>(First);
        First->Stamp->Serial = 31;

        Second->Count = 8;
        Second->Label = TEXT("spare");
        Second->Branch.Twigs = {FSaveCollectionTestTwig{4, TEXT("Oak")}};
        Second->Branches = {FSaveCollectionTestBranch{TEXT("one"), {FSaveCollectionTestTwig{1, TEXT("Ash")}}, 0}, FSaveCollectionTestBranch{}};
        Second->Friend = First;
        Second->SetOwner(First);
        Second->Wheel->Wear = 0.25;
    }

    USaveCollectionTestSave* MakeSave(bool bConvertOnTheSpot)
    {
        USaveCollectionTestSave* Save = NewObject<USaveCollectionTestSave>(Subsystem);
        Save->Initialize(GetWorld(), Slot, nullptr, FString());
        Save->ToSave = {First, Second};
        Save->bConvertOnTheSpot = bConvertOnTheSpot;
        return Save;
    }

    // The document of a save that converts every record on the spot, as text.
    FString ConvertedOnTheSpot()
    {
        USaveCollectionTestSave* Save = MakeSave(true);
        Save->BuildSaveDocument();
        FString Text;
        EXPECT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Save->SerializedData, Text));
        return Text;
    }

    static void FinishWrites()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    static FString ReadText(const FString& Path)
    {
        FString Text;
        EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
        return Text;
    }
    // A document's text as the file holds it: followed by its checksum.
    static FString WithChecksum(FString Text)
    {
        RZ_SaveFileWriter::AppendChecksum(Text);
        return Text;
    }

    static inline int32 SlotCounter = 0;
    FString Slot;
    TUniquePtr<FScopedSaveClasses> Classes;
    ASaveCollectionTestCart* First = nullptr;
    ASaveCollectionTestCart* Second = nullptr;
};

TEST_F(FSaveCollectionTest, TheWrittenFileIsTheDocumentOfAConversionOnTheSpot)
{
    BuildWorld();
    const FString Expected = ConvertedOnTheSpot();
    // Sanity of the reference: every object is in it, the stamp's handler saw its data.
    ASSERT_FALSE(Expected.IsEmpty());
    for (UObject* Object : TArray<UObject*>{First, Second, First->Wheel, Second->Wheel, First->Kinds, First->Kinds->Ref, First->Stamp})
    {
        EXPECT_TRUE(Expected.Contains(RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Object)))) << *Object->GetName();
    }
    EXPECT_TRUE(Expected.Contains(TEXT("\"Stamp\":\"inked\""))) << *Expected;
    EXPECT_TRUE(Expected.Contains(TEXT("\"SeenData\":1"))) << *Expected;

    USaveCollectionTestSave* Save = MakeSave(false);
    FLogCapture Capture;
    Save->Save();
    FinishWrites();
    ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    EXPECT_EQ(ReadText(Save->GetSaveFilePath()), WithChecksum(Expected));
    FString Held;
    ASSERT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Save->SerializedData, Held));
    EXPECT_EQ(Held, Expected);
    // The free slot of the set is reported once, on the game thread, as a direct conversion does.
    EXPECT_EQ(Capture.Count(TEXT("PropertyToJson: Invalid index 1 for set property 'Marks'. Skipping element.")), 1);

    // Saving again with the same object gives the same file.
    Save->Save();
    FinishWrites();
    ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    EXPECT_EQ(ReadText(Save->GetSaveFilePath()), WithChecksum(Expected));
}

TEST_F(FSaveCollectionTest, WhatTheGameThreadDoesAfterSaveReturnsNeverReachesTheFile)
{
    BuildWorld();
    const FString Expected = ConvertedOnTheSpot();
    const FGuid SecondGuid = Subsystem->FindOrAddGuidByObject(Second);

    USaveCollectionTestSave* Save = MakeSave(false);
    // Kept through the collection of garbage below.
    Save->AddToRoot();
    {
        FBlockedWorkers Workers;
        Save->Save();
        EXPECT_TRUE(Save->IsSavePending());
        // Values change, containers are emptied, an actor and a sub-object are destroyed and collected
        // before the document is built.
        First->Count = 1000;
        First->Label = TEXT("changed");
        First->Slots.Empty();
        First->Kinds->IntArray.Empty();
        First->Kinds->Str = TEXT("changed");
        First->Wheel->Scratches.Empty();
        Second->Branches.Empty();
        Second->Branch.Twigs.Empty();
        Second->Destroy();
        First->Stamp->MarkAsGarbage();
        First->Stamp = nullptr;
        Save->ToSave = {First};
        CollectGarbage();
        Workers.Release();
        FinishWrites();
    }
    Save->RemoveFromRoot();
    ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    EXPECT_EQ(ReadText(Save->GetSaveFilePath()), WithChecksum(Expected));

    // The file brings the world back as it was when Save was called.
    USaveCollectionTestSave* Load = MakeSave(false);
    Load->Load();
    ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    EXPECT_EQ(First->Count, 3);
    EXPECT_TRUE(First->Label.Equals(TEXT("Turnips and \"leeks\""), ESearchCase::CaseSensitive)) << *First->Label;
    EXPECT_EQ(First->Slots, (TArray<int32>{5, 6}));
    ASSERT_NE(First->Kinds, nullptr);
    EXPECT_EQ(First->Kinds->IntArray, (TArray<int32>{3, 1, 2}));
    const ASaveCollectionTestCart* Restored = Cast<ASaveCollectionTestCart>(Subsystem->GetObjectByGuid(SecondGuid));
    ASSERT_NE(Restored, nullptr);
    EXPECT_EQ(Restored->Count, 8);
    ASSERT_EQ(Restored->Branches.Num(), 2);
    EXPECT_EQ(Restored->Branches[0].Twigs.Num(), 1);
}

TEST_F(FSaveCollectionTest, TheDocumentIsCompleteForReadersBeforeTheWriteRuns)
{
    BuildWorld();
    const FString Expected = ConvertedOnTheSpot();
    const FGuid FirstGuid = Subsystem->FindOrAddGuidByObject(First);

    USaveCollectionTestSave* Save = MakeSave(false);
    {
        FBlockedWorkers Workers;
        Save->Save();
        ASSERT_TRUE(Save->IsSavePending());
        EXPECT_TRUE(Save->HasSerializedData());
        const TSharedPtr<FJsonObject> Record = Save->FindSavedRecord(FirstGuid);
        ASSERT_TRUE(Record);
        const TArray<TSharedPtr<FJsonValue>>* Data = nullptr;
        ASSERT_TRUE(Record->TryGetArrayField(TEXT("Data"), Data) && Data);
        ASSERT_FALSE(Data->IsEmpty());
        EXPECT_EQ((*Data)[0]->AsNumber(), 3.0);
        EXPECT_EQ(Save->GetSavedObjectEntries().Num(), 7);
        Workers.Release();
        FinishWrites();
    }
    ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
    EXPECT_EQ(ReadText(Save->GetSaveFilePath()), WithChecksum(Expected));
}

TEST_F(FSaveCollectionTest, AFailedSaveStillHoldsItsDocumentAndWritesNothing)
{
    BuildWorld();
    USaveCollectionTestSave* Save = MakeSave(false);
    // A slot name that cannot be a file fails the save after the collection.
    Save->SaveFileName = FString();
    Save->Save();
    FinishWrites();
    EXPECT_FALSE(Save->DidSaveSucceed());
    EXPECT_TRUE(Save->GetOperationError().StartsWith(TEXT("Save slot name is not usable as a file name"))) << *Save->GetOperationError();
    EXPECT_FALSE(IFileManager::Get().FileExists(*Save->GetSaveFilePath()));
    ASSERT_TRUE(Save->HasSerializedData());
    const TSharedPtr<FJsonObject> Record = Save->FindSavedRecord(Subsystem->FindOrAddGuidByObject(Second));
    ASSERT_TRUE(Record);
    EXPECT_EQ(Record->GetStringField(TEXT("Owner")), RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(First)));
}

TEST_F(FSaveCollectionTest, AWriteWaitingBehindAnotherLandsWhenItsSaveObjectIsCollected)
{
    BuildWorld();
    USaveCollectionTestSave* Save = MakeSave(false);
    const FString Path = Save->GetSaveFilePath();
    int32 Started = 0;
    int32 Finished = 0;
    Subsystem->OnSaveStarted.AddLambda([&Started](const FString&) { ++Started; });
    Subsystem->OnSaveFinished.AddLambda([&Finished](const FString&, const FString&) { ++Finished; });
    {
        FBlockedWorkers Workers;
        Save->Save();
        // The second write of the object waits for the first, which the blocked workers hold.
        First->Count = 41;
        Save->Save();
        // Nothing holds the save object any more (a departed player's, say): a collection takes it
        // while both of its writes are still to come.
        Save = nullptr;
        CollectGarbage();
        Workers.Release();
        // The first write's end starts the second: a round of writes each.
        FinishWrites();
        FinishWrites();
    }
    // Both writes were told as ended, and the file holds what the second save collected.
    EXPECT_EQ(Started, 2);
    EXPECT_EQ(Finished, 2);
    // (the first cart's count leads its record's data)
    EXPECT_TRUE(ReadText(Path).Contains(TEXT("\"Data\":[41,true,"))) << *ReadText(Path);
}
