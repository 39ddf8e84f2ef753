/*
 * The JSON save document is checked here from both sides: the exact text, key order and file
 * encoding that are written, and which top-level members are accepted when it is read. Tests put
 * objects into ToSave, call BuildSaveDocument and then compare the text or look up single records
 * by GUID. Fixed GUIDs make the output predictable. A document holds the object records first,
 * then a header record named after the slot, then StructLayouts and SaveSystemVersion. The fixture
 * clears the shared version settings for each test and puts them back afterwards.
 */
#include "Components/SceneComponent.h"
#include "GameFramework/GameModeBase.h"
#include "Engine/Level.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"
#include "SaveTestSupport.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

// A crate with two saved properties of its own and a root component.
class ASaveDocTestCrate : public AActor
{
    DECLARE_CLASS(ASaveDocTestCrate, AActor)

public:
    // The root component carries the location that ends up in the record's "Transform".
    ASaveDocTestCrate() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
    int32 Count = 0;
    TArray<FName> CrateTags;
    // Registered without CPF_SaveGame, so it must appear neither in "Data" nor in the class's
    // layout.
    int32 NotSaved = 9;
};
// Documents use the registered names, so CrateTags appears as "Tags". The order counts too: "Data"
// holds bare values, and the layout gives each one's index.
IMPLEMENT_CLASS(ASaveDocTestCrate)
    .Property("Count", &ThisClass::Count, CPF_SaveGame)
    .Property("Tags", &ThisClass::CrateTags, CPF_SaveGame)
    .Property("NotSaved", &ThisClass::NotSaved);

// A component with one saved property.
class USaveDocTestPart : public UActorComponent
{
    DECLARE_CLASS(USaveDocTestPart, UActorComponent)

public:
    double Wear = 0.0;
};
IMPLEMENT_CLASS(USaveDocTestPart)
    .Property("Wear", &ThisClass::Wear, CPF_SaveGame);

// An object replicated as a sub-object of its actor.
class USaveDocTestReplicated : public UObject
{
    DECLARE_CLASS(USaveDocTestReplicated, UObject)

public:
    // This answer is what gets the record its "ReplicatedObject" mark.
    bool IsSupportedForNetworking() const override { return true; }
};
IMPLEMENT_CLASS(USaveDocTestReplicated);

// Writes the objects it is given.
class USaveDocTestSaveObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveDocTestSaveObject, URZ_SaveLoadObject)

public:
    void SaveData() override
    {
        for (UObject* Object : ToSave) SaveObjectToJson(Object, SerializedData);
    }
    // Overridden so a test can narrow the kinds between two builds of the same object.
    int32 GetSavedObjectKinds() const override { return Kinds; }
    TArray<UObject*> ToSave;
    int32 Kinds = static_cast<int32>(ERZ_ObjectFlag::SaveAll);
};
IMPLEMENT_CLASS(USaveDocTestSaveObject);

// A save-load object with saved properties of its own: they form the header record's "Data".
class USaveDocTestHeaderObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveDocTestHeaderObject, URZ_SaveLoadObject)

public:
    // 0.1 has no exact binary form, so seventeen significant digits show it as
    // 0.10000000000000001.
    double Small = 0.1;
    double Big = 1e20;
    int32 Negative = -1;
};
IMPLEMENT_CLASS(USaveDocTestHeaderObject)
    .Property("Small", &ThisClass::Small, CPF_SaveGame)
    .Property("Big", &ThisClass::Big, CPF_SaveGame)
    .Property("Negative", &ThisClass::Negative, CPF_SaveGame);

namespace
{
// A GUID is written as its four words, eight hex digits each, with leading zeros kept: this one
// becomes 0A0B0C0D112233445566778899AABBCC.
const FGuid CrateGuid(0x0A0B0C0Du, 0x11223344u, 0x55667788u, 0x99AABBCCu);
const FGuid LevelGuid(0xDEADBEEFu, 0x00000001u, 0x00000002u, 0x00000003u);
const FGuid PartGuid(0x12345678u, 0x9ABCDEF0u, 0x0FEDCBA9u, 0x87654321u);
const FGuid OwnerGuid(0x01010101u, 0x02020202u, 0x03030303u, 0x04040404u);

// A failed expectation does not stop the helper; the caller then compares whatever text was
// produced.
FString Text(const TSharedPtr<FJsonObject>& Document)
{
    FString Out;
    EXPECT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Document, Out));
    return Out;
}

// Keys come back in document order, so comparing the array checks the order of the members as well
// as their names.
TArray<FString> Keys(const TSharedPtr<FJsonObject>& Object)
{
    TArray<FString> Out;
    Object->Values.GetKeys(Out);
    return Out;
}

// Reads the file undecoded, so that a byte-order mark and the width of the characters can be seen.
TArray<uint8> ReadBytes(const FString& Path)
{
    TArray<uint8> Bytes;
    EXPECT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Path));
    return Bytes;
}

// Goes through the string loader, which detects the encoding, so the same helper reads both
// seven-bit and UTF-16 files.
TSharedPtr<FJsonObject> ParseFile(const FString& Path)
{
    FString Loaded;
    EXPECT_TRUE(FFileHelper::LoadFileToString(Loaded, Path));
    TSharedPtr<FJsonObject> Parsed;
    EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Loaded), Parsed));
    return Parsed;
}
}

class FSaveDocumentTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        if (HasFatalFailure()) return;
        Classes = MakeUnique<FScopedSaveClasses>(
            std::initializer_list<FSaveLoadHandlerInfo>{Entry(ASaveDocTestCrate::StaticClass()), Entry(USaveDocTestPart::StaticClass())});
        // The settings are the class default object, shared by the whole process. Without the
        // copy, versions set by one test would leak into the next. With the list empty, documents
        // carry the version -1.
        SavedVersions = GetMutableDefault<URZ_SaveSettings>()->SaveVersions;
        GetMutableDefault<URZ_SaveSettings>()->SaveVersions.Empty();
    }
    void TearDown() override
    {
        GetMutableDefault<URZ_SaveSettings>()->SaveVersions = SavedVersions;
        // Ends the class registration before the base fixture takes down the engine parts.
        Classes = nullptr;
        FSaveEngineTest::TearDown();
    }

    // Besides the crate, this fixes the GUID of its level, which is written as the crate's
    // "Outer". Every call claims CrateGuid, so a test that needs a second crate must give one of
    // them another GUID.
    ASaveDocTestCrate* SpawnCrate()
    {
        ASaveDocTestCrate* Crate = GetWorld()->SpawnActor<ASaveDocTestCrate>();
        Crate->Count = 3;
        Crate->CrateTags = {FName(TEXT("A")), FName(TEXT("B"))};
        Crate->GetRootComponent()->SetRelativeLocation(FVector(100.0, 250.0, 0.0));
        Subsystem->UpdateObjectGuid(Crate, CrateGuid);
        Subsystem->UpdateObjectGuid(Crate->GetLevel(), LevelGuid);
        return Crate;
    }

    // The empty folder makes the slot name the folder too, so each slot has a directory of its
    // own.
    template <typename T = USaveDocTestSaveObject>
    T* MakeSaveObject(const TCHAR* Slot)
    {
        T* Save = NewObject<T>(Subsystem);
        Save->Initialize(GetWorld(), Slot, nullptr, TEXT(""));
        return Save;
    }

    TUniquePtr<FScopedSaveClasses> Classes;
    TArray<FRZ_SaveVersionInfo> SavedVersions;
};

TEST_F(FSaveDocumentTest, TheCrateExampleIsWrittenByteForByte)
{
    ASaveDocTestCrate* Crate = SpawnCrate();
    USaveDocTestSaveObject* Save = MakeSaveObject(TEXT("CrateSlot"));
    Save->ToSave = {Crate};
    Save->BuildSaveDocument();

    const FString CratePath = ASaveDocTestCrate::StaticClass()->GetPathName();
    const FString SavePath = USaveDocTestSaveObject::StaticClass()->GetPathName();
    // The crate's "Data" is [3,["A","B"]], without names; the layouts supply them, with
    // "Tags.Tags" describing the array's element. Each saved class is followed by its parents.
    // CoreUObject.Object is listed once, although both the crate and the save object derive from
    // it. The header record is empty because this save object has no saved properties.
    const FString Expected =
        FString(TEXT("{\"0A0B0C0D112233445566778899AABBCC\":{\"Type\":4,\"Path\":\"")) + CratePath +
        TEXT("\",\"Outer\":\"DEADBEEF000000010000000200000003\","
             "\"Transform\":\"100.000000,250.000000,0.000000|0.000000,0.000000,0.000000|1.000000,1.000000,1.000000\","
             "\"Data\":[3,[\"A\",\"B\"]]},"
             "\"CrateSlot\":{},"
             "\"StructLayouts\":{\"") +
        CratePath +
        TEXT("\":[{\"Name\":\"Count\",\"Type\":\"IntProperty\",\"LocalPropertyIndex\":0},"
             "{\"Name\":\"Tags\",\"Type\":\"ArrayProperty\",\"LocalPropertyIndex\":1},"
             "{\"Name\":\"Tags.Tags\",\"Type\":\"NameProperty\",\"LocalPropertyIndex\":0}],"
             "\"/Script/Engine.Actor\":[],\"/Script/CoreUObject.Object\":[],\"") +
        SavePath + TEXT("\":[],\"/Script/RZSaveLoad.RZ_SaveLoadObject\":[]},\"SaveSystemVersion\":-1}");
    EXPECT_EQ(Text(Save->SerializedData), Expected);
    // The path drops the C++ prefix letter: ASaveDocTestCrate is known as SaveDocTestCrate.
    EXPECT_EQ(CratePath, FString(TEXT("/Script/")) + TEXT(TW_MODULE_NAME) + TEXT(".SaveDocTestCrate"));
    EXPECT_TRUE(Save->GetOperationResult().bSuccess);

    // On disk: seven-bit text, one byte per character, no byte-order mark.
    const FString Path = Save->GetSaveFilePath();
    ASSERT_TRUE(URZ_SaveLoadObject::WriteSaveDocumentFile(Expected, Path));
    const TArray<uint8> Bytes = ReadBytes(Path);
    // Equal sizes rule out both a mark at the front and a trailing terminator.
    ASSERT_EQ(Bytes.Num(), Expected.NumBytes());
    EXPECT_EQ(Bytes[0], '{');
    EXPECT_EQ(FString(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num()), Expected);

    // Read back: one record, found under the crate's GUID.
    Save->SerializedData = ParseFile(Path);
    ASSERT_TRUE(Save->SerializedData);
    const TArray<FRZ_SavedObjectEntry> Entries = Save->GetSavedObjectEntries();
    // The header, layouts and version are top-level members too, but they are not counted as
    // records.
    ASSERT_EQ(Entries.Num(), 1);
    EXPECT_EQ(Entries[0].Guid, CrateGuid);
    EXPECT_EQ(Save->FindSavedRecord(CrateGuid), Entries[0].Record);
    EXPECT_EQ(Entries[0].Record->GetStringField(TEXT("Outer")), TEXT("DEADBEEF000000010000000200000003"));
}

TEST_F(FSaveDocumentTest, NumbersUseSeventeenSignificantDigitsInTheHeaderRecord)
{
    USaveDocTestHeaderObject* Save = MakeSaveObject<USaveDocTestHeaderObject>(TEXT("Numbers"));
    // Of the listed versions 1 and 3, the document must carry 3.
    GetMutableDefault<URZ_SaveSettings>()->SaveVersions = {FRZ_SaveVersionInfo{1, ERZ_SaveVersionFlags::None},
                                                           FRZ_SaveVersionInfo{3, ERZ_SaveVersionFlags::BreakingChange}};
    // ToSave does not exist on this class, so the document starts directly with the header record,
    // whose "Data" holds the save object's own three values.
    Save->BuildSaveDocument();
    const FString HeaderPath = USaveDocTestHeaderObject::StaticClass()->GetPathName();
    EXPECT_EQ(Text(Save->SerializedData),
              FString(TEXT("{\"Numbers\":{\"Data\":[0.10000000000000001,1e+20,-1]},\"StructLayouts\":{\"")) + HeaderPath +
                  TEXT("\":[{\"Name\":\"Small\",\"Type\":\"DoubleProperty\",\"LocalPropertyIndex\":0},"
                       "{\"Name\":\"Big\",\"Type\":\"DoubleProperty\",\"LocalPropertyIndex\":1},"
                       "{\"Name\":\"Negative\",\"Type\":\"IntProperty\",\"LocalPropertyIndex\":2}],"
                       "\"/Script/RZSaveLoad.RZ_SaveLoadObject\":[],\"/Script/CoreUObject.Object\":[]},\"SaveSystemVersion\":3}"));
}

TEST_F(FSaveDocumentTest, ACharacterAbove127MakesTheWholeFileUtf16WithAByteOrderMark)
{
    ASaveDocTestCrate* Crate = SpawnCrate();
    // The two escaped bytes are the UTF-8 form of one character, U+00F6. It is the only one above
    // 127, and it is enough to switch the whole file to UTF-16.
    Crate->CrateTags = {FName(TEXT("Gn\xC3\xB6m"))};
    USaveDocTestSaveObject* Save = MakeSaveObject(TEXT("Wide"));
    Save->ToSave = {Crate};
    Save->BuildSaveDocument();
    FString Written;
    ASSERT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Save->SerializedData, Written));
    ASSERT_TRUE(Written.Contains(TEXT("[\"Gn\xC3\xB6m\"]")));

    const FString Path = Save->GetSaveFilePath();
    ASSERT_TRUE(URZ_SaveLoadObject::WriteSaveDocumentFile(Written, Path));
    const TArray<uint8> Bytes = ReadBytes(Path);
    // Fatal, because the lines below index into the array.
    ASSERT_GE(Bytes.Num(), 6);
    // FF FE marks little-endian UTF-16, so the opening brace follows as its own byte and then a
    // zero.
    EXPECT_EQ(Bytes[0], 0xFF);
    EXPECT_EQ(Bytes[1], 0xFE);
    EXPECT_EQ(Bytes[2], '{');
    EXPECT_EQ(Bytes[3], 0x00);
    // Every character of this text is in the basic plane: two bytes each after the mark.
    EXPECT_EQ(Bytes.Num(), 2 + 2 * Written.Len());

    TSharedPtr<FJsonObject> Parsed = ParseFile(Path);
    ASSERT_TRUE(Parsed);
    // Writing the parsed document again must give the same text, which shows that neither
    // characters nor member order were lost.
    EXPECT_EQ(Text(Parsed), Written);
}

TEST_F(FSaveDocumentTest, ActorRecordsListTheirComponentsOwnerAndNameInOrder)
{
    ASaveDocTestCrate* Owner = SpawnCrate();
    // SpawnCrate gave this actor CrateGuid. It has to move to OwnerGuid before the second crate
    // takes that GUID.
    Subsystem->UpdateObjectGuid(Owner, OwnerGuid);
    ASaveDocTestCrate* Crate = GetWorld()->SpawnActor<ASaveDocTestCrate>();
    Subsystem->UpdateObjectGuid(Crate, CrateGuid);
    Crate->SetOwner(Owner);
    // The crate in the byte-for-byte test, spawned without this flag, has no "Name" in its record;
    // this one must have it.
    Crate->SetNetStartup(true);
    USaveDocTestPart* Part = NewObject<USaveDocTestPart>(Crate, FName(TEXT("Part")));
    Crate->AddOwnedComponent(Part);
    Part->Wear = 0.5;
    Subsystem->UpdateObjectGuid(Part, PartGuid);

    USaveDocTestSaveObject* Save = MakeSaveObject(TEXT("Actors"));
    // The part is reached twice, once through its actor and once by itself.
    Save->ToSave = {Crate, Part};
    Save->BuildSaveDocument();
    const TSharedPtr<FJsonObject>& Document = Save->SerializedData;

    const TArray<FString> TopLevel = Keys(Document);
    ASSERT_GE(TopLevel.Num(), 5);
    // The crate comes before its component, and the header follows the last record. With
    // StructLayouts and SaveSystemVersion that makes five members.
    EXPECT_EQ(TopLevel[0], TEXT("0A0B0C0D112233445566778899AABBCC"));
    EXPECT_EQ(TopLevel[1], TEXT("123456789ABCDEF00FEDCBA987654321"));
    EXPECT_EQ(TopLevel[2], TEXT("Actors"));
    // The owner is named, not written; the component is written once although asked for twice.
    EXPECT_EQ(TopLevel.Num(), 5);

    TSharedPtr<FJsonObject> CrateRecord = Save->FindSavedRecord(CrateGuid);
    ASSERT_TRUE(CrateRecord);
    EXPECT_EQ(Keys(CrateRecord),
              (TArray<FString>{TEXT("Type"), TEXT("Path"), TEXT("Outer"), TEXT("Transform"), TEXT("Owner"), TEXT("Name"), TEXT("Components"), TEXT("Data")}));
    EXPECT_EQ(CrateRecord->GetStringField(TEXT("Owner")), TEXT("01010101020202020303030304040404"));
    EXPECT_EQ(CrateRecord->GetStringField(TEXT("Name")), Crate->GetName());
    TArray<FString> Components;
    ASSERT_TRUE(CrateRecord->TryGetStringArrayField(TEXT("Components"), Components));
    // The crate's root component is missing from the list, because its class is not registered for
    // saving.
    EXPECT_EQ(Components, (TArray<FString>{TEXT("123456789ABCDEF00FEDCBA987654321")}));

    TSharedPtr<FJsonObject> PartRecord = Save->FindSavedRecord(PartGuid);
    ASSERT_TRUE(PartRecord);
    // Unlike the actor, this component has no "Transform": it is a plain UActorComponent without a
    // position.
    EXPECT_EQ(Keys(PartRecord), (TArray<FString>{TEXT("Type"), TEXT("Path"), TEXT("Outer"), TEXT("Name"), TEXT("Data")}));
    EXPECT_EQ(PartRecord->GetNumberField(TEXT("Type")), 8.0);
    EXPECT_EQ(PartRecord->GetStringField(TEXT("Outer")), TEXT("0A0B0C0D112233445566778899AABBCC"));
    EXPECT_EQ(PartRecord->GetStringField(TEXT("Name")), TEXT("Part"));
}

TEST_F(FSaveDocumentTest, ObjectsOutsideTheSettingsOrTheKindMaskAreNotWritten)
{
    ASaveDocTestCrate* Crate = SpawnCrate();
    USaveDocTestSaveObject* Save = MakeSaveObject(TEXT("Mask"));
    // A spawned crate has the kind 4, which this mask does not include, so the build succeeds
    // without writing it.
    Save->Kinds = static_cast<int32>(ERZ_ObjectFlag::PlayerObjects);
    Save->ToSave = {Crate};
    Save->BuildSaveDocument();
    EXPECT_FALSE(Save->FindSavedRecord(CrateGuid));

    // Unlisted: refused before a GUID is looked at.
    UObject* Unlisted = NewObject<UObject>(GetTransientPackage());
    // Calls the writer directly, so the return value shows the refusal. The subsystem must not
    // have made a GUID for the object either.
    EXPECT_FALSE(Save->SaveObjectToJson(Unlisted, Save->SerializedData));
    EXPECT_FALSE(Subsystem->FindGuidByObject(Unlisted).IsValid());

    // The sentinel 255 writes every kind, spawned actors included.
    Save->Kinds = static_cast<int32>(ERZ_ObjectFlag::SaveAll);
    // Building again on the same object must give the crate its record; the earlier refusal leaves
    // nothing behind that blocks it.
    Save->BuildSaveDocument();
    EXPECT_TRUE(Save->FindSavedRecord(CrateGuid));
}

TEST_F(FSaveDocumentTest, AnEmptySaveStillWritesItsHeaderLayoutsAndVersion)
{
    USaveDocTestSaveObject* Save = MakeSaveObject(TEXT("Empty"));
    Save->BuildSaveDocument();
    // The header appears even with nothing in it, named after the slot.
    EXPECT_EQ(Keys(Save->SerializedData), (TArray<FString>{TEXT("Empty"), TEXT("StructLayouts"), TEXT("SaveSystemVersion")}));
    EXPECT_EQ(Save->SerializedData->GetNumberField(TEXT("SaveSystemVersion")), -1.0);
    const TSharedPtr<FJsonObject>& Layouts = Save->SerializedData->GetObjectField(TEXT("StructLayouts"));
    // The save object's own class is described like that of any saved object, so its parents have
    // layouts although no record was written.
    EXPECT_TRUE(Layouts->HasField(TEXT("/Script/RZSaveLoad.RZ_SaveLoadObject")));
    EXPECT_TRUE(Layouts->HasField(TEXT("/Script/CoreUObject.Object")));
    EXPECT_TRUE(Save->HasSerializedData());
}

TEST_F(FSaveDocumentTest, TopLevelMembersThatAreNotRecordsAreSkippedAndMalformedOnesWarned)
{
    USaveDocTestSaveObject* Save = MakeSaveObject(TEXT("Reader"));
    // The reader accepts three spellings of a GUID. The test uses one GUID for each, so every
    // entry can be traced to its form.
    const FGuid Hyphenated(0x10000000u, 0x20000000u, 0x30000000u, 0x40000000u);
    const FGuid Braced(0x50000000u, 0x60000000u, 0x70000000u, 0x80000000u);
    const FGuid Digits(0x90000000u, 0xA0000000u, 0xB0000000u, 0xC0000000u);
    // The first three names differ from the slot "Reader" and the reserved members only in case,
    // so they must be recognised without regard to it. The next three are malformed in different
    // ways: a zero GUID, a name that is no GUID, and a valid GUID whose value is a number instead
    // of an object.
    const FString Document = FString(TEXT("{\"READER\":{},\"structlayouts\":{},\"savesystemversion\":2,"
                                          "\"00000000000000000000000000000000\":{\"Type\":1},"
                                          "\"NotAGuid\":{\"Type\":1},"
                                          "\"0A0B0C0D112233445566778899AABBCC\":5,\"")) +
                             Hyphenated.ToString(EGuidFormats::DigitsWithHyphens) + TEXT("\":{\"Type\":1},\"") +
                             Braced.ToString(EGuidFormats::DigitsWithHyphensInBraces) + TEXT("\":{\"Type\":2},\"") +
                             Digits.ToString(EGuidFormats::Digits) + TEXT("\":{\"Type\":4}}");
    ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Document), Save->SerializedData));

    FLogCapture Capture;
    const TArray<FRZ_SavedObjectEntry> Entries = Save->GetSavedObjectEntries();
    // The three good records come last in the document, so bad members before them must not end
    // the reading early.
    ASSERT_EQ(Entries.Num(), 3);
    EXPECT_EQ(Entries[0].Guid, Hyphenated);
    EXPECT_EQ(Entries[1].Guid, Braced);
    EXPECT_EQ(Entries[2].Guid, Digits);

    const FString Path = Save->GetSaveFilePath();
    for (const TCHAR* Name : {TEXT("00000000000000000000000000000000"), TEXT("NotAGuid"), TEXT("0A0B0C0D112233445566778899AABBCC")})
    {
        EXPECT_TRUE(Capture.Contains(FName("LogRZ_SaveLoad"), ELogVerbosity::Warning,
                                     FString::Printf(TEXT("Skipping malformed saved object '%s' in %s; expected a valid GUID and JSON object."), Name,
                                                     *Path)))
            << Name;
    }
    // Exactly three: the header, layouts and version members are skipped without a warning.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 3);
    // Records are looked up by their 32-digit name only.
    EXPECT_TRUE(Save->FindSavedRecord(Digits));
    EXPECT_FALSE(Save->FindSavedRecord(Hyphenated));
    // An invalid GUID finds nothing, even though the document has a member under the all-zero
    // name.
    EXPECT_FALSE(Save->FindSavedRecord(FGuid()));
}

TEST_F(FSaveDocumentTest, SingletonsAndReplicatedSubObjectsAreMarkedAndUnsavableOwnersAreLeftOut)
{
    // AActor itself is not among these classes, which is what makes the plain actor below an owner
    // that cannot be saved.
    FScopedSaveClasses More({Entry(AGameModeBase::StaticClass()), Entry(USaveDocTestReplicated::StaticClass()),
                             Entry(ASaveDocTestCrate::StaticClass())});
    AGameModeBase* GameMode = GetWorld()->SpawnActor<AGameModeBase>();
    ASSERT_NE(GameMode, nullptr);
    ASaveDocTestCrate* Crate = SpawnCrate();
    AActor* UnlistedOwner = GetWorld()->SpawnActor<AActor>();
    Crate->SetOwner(UnlistedOwner);
    // The crate is the outer, so the record's "Outer" must be the crate's GUID.
    UObject* Replicated = NewObject<USaveDocTestReplicated>(Crate);

    USaveDocTestSaveObject* Save = MakeSaveObject(TEXT("Marks"));
    Save->ToSave = {GameMode, Crate, Replicated};
    Save->BuildSaveDocument();

    TSharedPtr<FJsonObject> ModeRecord = Save->FindSavedRecord(Subsystem->FindGuidByObject(GameMode));
    ASSERT_TRUE(ModeRecord);
    EXPECT_EQ(ModeRecord->GetNumberField(TEXT("Type")), 128.0);
    bool bSingleton = false;
    EXPECT_TRUE(ModeRecord->TryGetBoolField(TEXT("Singleton"), bSingleton));
    EXPECT_TRUE(bSingleton);
    // The singleton mark stands without a name in this record.
    EXPECT_FALSE(ModeRecord->HasField(TEXT("Name")));

    TSharedPtr<FJsonObject> CrateRecord = Save->FindSavedRecord(CrateGuid);
    ASSERT_TRUE(CrateRecord);
    // A reference to an owner without a record could not be resolved on loading, so the field is
    // left out altogether.
    EXPECT_FALSE(CrateRecord->HasField(TEXT("Owner")));
    EXPECT_FALSE(CrateRecord->HasField(TEXT("Singleton")));
    // The crate still has its root component, but with no savable component the field is absent
    // and not an empty array.
    EXPECT_FALSE(CrateRecord->HasField(TEXT("Components")));

    TSharedPtr<FJsonObject> ReplicatedRecord = Save->FindSavedRecord(Subsystem->FindGuidByObject(Replicated));
    ASSERT_TRUE(ReplicatedRecord);
    // This local hides the Keys helper, so the key list is fetched directly.
    TArray<FString> Keys;
    ReplicatedRecord->Values.GetKeys(Keys);
    // There is no "Data" member, because the class has no saved properties.
    EXPECT_EQ(Keys, (TArray<FString>{TEXT("Type"), TEXT("Path"), TEXT("Outer"), TEXT("ReplicatedObject")}));
    EXPECT_EQ(ReplicatedRecord->GetStringField(TEXT("Outer")), TEXT("0A0B0C0D112233445566778899AABBCC"));
}
