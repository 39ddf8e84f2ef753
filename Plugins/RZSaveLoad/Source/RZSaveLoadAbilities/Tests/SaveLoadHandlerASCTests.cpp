/*
 * Drives the ability system handler through whole level saves and loads in a running engine, and
 * in the last test by direct calls. The fixture registers the handler and gives each test a slot;
 * a test spawns actors, saves, and then either inspects the JSON file or rewrites its "Attributes"
 * member and loads again. SaveLevel must come before the document helpers, since it sets the path
 * they read. Live values are usually changed between save and load, so that a loaded value can be
 * told from one left alone.
 */
#include "AbilitySystemComponent.h"
#include "AttributeSet.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/Level.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveLoadHandler_ASC.h"
#include "RZ_SaveUtilities.h"
#include "SaveTestSupport.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

// Vitals: two saved attributes (a data one and a float one), one that is not saved.
class USaveASCTestVitals : public UAttributeSet
{
    DECLARE_CLASS(USaveASCTestVitals, UAttributeSet)

public:
    // FGameplayAttributeData holds a base and a current value, while the plain float below has a
    // single value for both. The handler has to deal with either form.
    FGameplayAttributeData Health = 100.0f;
    FGameplayAttributeData Mana = 50.0f;
    float Stamina = 10.0f;
};
// These flags decide what the tests expect in a record: Health and Stamina are written, Mana is
// not.
IMPLEMENT_CLASS(USaveASCTestVitals)
    .Property("Health", &ThisClass::Health, CPF_SaveGame)
    .Property("Mana", &ThisClass::Mana, CPF_None)
    .Property("Stamina", &ThisClass::Stamina, CPF_SaveGame);

// A set none of whose attributes is saved.
class USaveASCTestMovement : public UAttributeSet
{
    DECLARE_CLASS(USaveASCTestMovement, UAttributeSet)

public:
    // Its property carries no SaveGame flag, so the component has an attribute but the filter
    // leaves an empty list. That differs from a component with no set at all.
    FGameplayAttributeData Speed = 600.0f;
};
IMPLEMENT_CLASS(USaveASCTestMovement).Property("Speed", &ThisClass::Speed, CPF_None);

// A creature with an ability system component and its vitals.
class ASaveASCTestCreature : public AActor
{
    DECLARE_CLASS(ASaveASCTestCreature, AActor)

public:
    ASaveASCTestCreature()
    {
        AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
        // The set is not handed to the component here; the restart test checks that the
        // component's GetSet returns this very object.
        Vitals = CreateDefaultSubobject<USaveASCTestVitals>(TEXT("Vitals"));
    }
    TObjectPtr<UAbilitySystemComponent> AbilitySystem;
    TObjectPtr<USaveASCTestVitals> Vitals;
};
IMPLEMENT_CLASS(ASaveASCTestCreature).Property("AbilitySystem", &ThisClass::AbilitySystem).Property("Vitals", &ThisClass::Vitals);

// A cart: an ability system component whose only set saves nothing.
class ASaveASCTestCart : public AActor
{
    DECLARE_CLASS(ASaveASCTestCart, AActor)

public:
    ASaveASCTestCart()
    {
        AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
        Movement = CreateDefaultSubobject<USaveASCTestMovement>(TEXT("Movement"));
    }
    TObjectPtr<UAbilitySystemComponent> AbilitySystem;
    TObjectPtr<USaveASCTestMovement> Movement;
};
IMPLEMENT_CLASS(ASaveASCTestCart).Property("AbilitySystem", &ThisClass::AbilitySystem).Property("Movement", &ThisClass::Movement);

// Fixture whose class registration lives inside the engine's lifetime: it is set up after the loop
// starts and dropped before the loop ends, also across Restart.
class FSaveLoadHandlerASCTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below would run without a working engine.
        if (HasFatalFailure()) return;
        ListClasses();
        ++SlotCounter;
        Slot = FString::Printf(TEXT("AbilitySystems%d"), SlotCounter);
    }
    void TearDown() override
    {
        // The guard's destructor writes to the save settings' default object and rebuilds its
        // table, so it runs while the engine is still up.
        Classes = nullptr;
        FSaveEngineTest::TearDown();
    }

    // Classes must be null on entry. MakeUnique builds the new guard before the assignment
    // destroys the old one, whose destructor would then put the earlier configuration back over
    // the new list. Only the component entry names a handler; the actors are listed without one.
    void ListClasses()
    {
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
            Entry(ASaveASCTestCreature::StaticClass()), Entry(ASaveASCTestCart::StaticClass()),
            Entry(UAbilitySystemComponent::StaticClass(), URZ_SaveLoadHandler_ASC::StaticClass())});
    }

    // Starts the world again, as a new run of the program: a fresh registry and fresh objects.
    void Restart()
    {
        // Same order as in TearDown, and it also leaves Classes null for the ListClasses call
        // below. Object pointers from before this call must not be used afterwards.
        Classes = nullptr;
        Loop.Exit();
        ASSERT_TRUE(Loop.Init({}));
        Subsystem = URZ_SaveSubsystem::Get();
        ASSERT_NE(Subsystem, nullptr);
        ListClasses();
    }

    template <typename T = ASaveASCTestCreature>
    T* Spawn(const TCHAR* Name)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Name);
        return GetWorld()->SpawnActor<T>(Parameters);
    }

    URZ_LevelSaveLoadObject* MakeLevelSave()
    {
        // A new object for every save and every load, tied together only by the world and the slot
        // name, so a load depends on the file and not on state kept by the saving object.
        URZ_LevelSaveLoadObject* Save = NewObject<URZ_LevelSaveLoadObject>(Subsystem);
        Save->Initialize(GetWorld(), Slot, nullptr, TEXT(""));
        return Save;
    }

    void SaveLevel()
    {
        URZ_LevelSaveLoadObject* Save = MakeLevelSave();
        Save->Save();
        // The pool is drained first and the game thread's tasks second, so a game-thread task
        // queued by pool work has also run before the result is checked.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        ASSERT_TRUE(Save->DidSaveSucceed()) << *Save->GetOperationError();
        SavePath = Save->GetSaveFilePath();
    }

    void LoadLevel()
    {
        URZ_LevelSaveLoadObject* Load = MakeLevelSave();
        Load->Load();
        // An ASSERT in a helper ends the helper, not the calling test; the failure is still
        // recorded.
        ASSERT_TRUE(Load->DidLoadSucceed()) << *Load->GetOperationError();
    }

    TSharedPtr<FJsonObject> ReadDocument() const
    {
        FString Text;
        // EXPECT instead of ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *SavePath));
        TSharedPtr<FJsonObject> Document;
        EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Document));
        return Document;
    }
    void WriteDocument(const TSharedPtr<FJsonObject>& Document) const
    {
        FString Text;
        ASSERT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(Document, Text));
        ASSERT_TRUE(URZ_SaveLoadObject::WriteSaveDocumentFile(Text, SavePath));
    }
    // The record of Object in a document read from the save file.
    TSharedPtr<FJsonObject> RecordOf(const TSharedPtr<FJsonObject>& Document, UObject* Object) const
    {
        const TSharedPtr<FJsonObject>* Record = nullptr;
        // Records are top-level members of the document, keyed by the object's GUID as text. The
        // lookup goes through the current subsystem, so Object must belong to the present run.
        if (!Document || !Document->TryGetObjectField(RZ_SaveUtilities::GuidToSaveText(Subsystem->FindOrAddGuidByObject(Object)), Record) ||
            !Record)
        {
            return nullptr;
        }
        return *Record;
    }
    // The text of the "Attributes" member of Object's saved record; empty when it has none.
    FString SavedAttributesText(UObject* Object) const
    {
        // Reads the file anew on each call. A missing record also gives an empty string, so an
        // empty result alone does not show that the object was saved.
        TSharedPtr<FJsonObject> Record = RecordOf(ReadDocument(), Object);
        const TSharedPtr<FJsonObject>* Attributes = nullptr;
        if (!Record || !Record->TryGetObjectField(RZ_SaveLoadFieldNames::Attributes, Attributes) || !Attributes) return FString();
        FString Text;
        EXPECT_TRUE(URZ_SaveLoadObject::SerializeSaveDocument(*Attributes, Text));
        return Text;
    }
    // Replaces the "Attributes" member of Object's record in the save file (removes it for null).
    void ReplaceSavedAttributes(UObject* Object, const TSharedPtr<FJsonValue>& Attributes) const
    {
        // Reads, changes and rewrites the whole document, so the other records and the record's
        // other members stay in place and the next load sees an otherwise complete file.
        TSharedPtr<FJsonObject> Document = ReadDocument();
        TSharedPtr<FJsonObject> Record = RecordOf(Document, Object);
        ASSERT_TRUE(Record);
        if (Attributes) Record->SetField(RZ_SaveLoadFieldNames::Attributes, Attributes);
        else Record->RemoveField(RZ_SaveLoadFieldNames::Attributes);
        WriteDocument(Document);
    }
    static TSharedPtr<FJsonObject> ParseObject(const FString& Text)
    {
        TSharedPtr<FJsonObject> Object;
        EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Object)) << *Text;
        return Object;
    }

    static void SetVitals(ASaveASCTestCreature* Creature, float Health, float Mana, float Stamina)
    {
        // Base and current are set alike, so a test that wants them to differ must change one
        // afterwards.
        Creature->Vitals->Health.SetBaseValue(Health);
        Creature->Vitals->Health.SetCurrentValue(Health);
        Creature->Vitals->Mana.SetBaseValue(Mana);
        Creature->Vitals->Mana.SetCurrentValue(Mana);
        Creature->Vitals->Stamina = Stamina;
    }

    // Static because the test framework builds a new fixture object for each test; a plain member
    // would start at 0 each time and every test would use the same slot.
    static inline int32 SlotCounter = 0;
    FString Slot;
    FString SavePath;
    TUniquePtr<FScopedSaveClasses> Classes;
};

TEST_F(FSaveLoadHandlerASCTest, SavedBaseValuesComeBackInANewRunAndUnsavedAttributesKeepTheirDefaults)
{
    ASaveASCTestCreature* Creature = Spawn(TEXT("Badger"));
    SetVitals(Creature, 30.0f, 7.0f, 4.5f);
    // The base is what is saved, not the current value.
    Creature->Vitals->Health.SetCurrentValue(45.0f);
    // The GUID is what carries the creature's identity across the restart, since the pointer
    // belongs to the run that ends.
    const FGuid CreatureGuid = Subsystem->FindOrAddGuidByObject(Creature);
    SaveLevel();
    // Health is written as its base 30 although the current value is 45, and Mana's 7 is absent
    // because its property is not flagged.
    EXPECT_EQ(SavedAttributesText(Creature->AbilitySystem), TEXT("{\"Health\":30,\"Stamina\":4.5}"));
    // The attributes belong to the component's record, not to that of the actor owning it.
    EXPECT_EQ(SavedAttributesText(Creature), FString());

    Restart();
    LoadLevel();
    // Nothing is spawned by the test after the restart, so the load itself must bring the creature
    // back under its old GUID.
    ASaveASCTestCreature* Restored = Cast<ASaveASCTestCreature>(Subsystem->GetObjectByGuid(CreatureGuid));
    ASSERT_NE(Restored, nullptr);
    ASSERT_EQ(Restored->AbilitySystem->GetSet<USaveASCTestVitals>(), Restored->Vitals);
    EXPECT_FLOAT_EQ(Restored->Vitals->Health.GetBaseValue(), 30.0f);
    // Overriding the base also sets the current value: it is 30, not the 45 it had when saved.
    EXPECT_FLOAT_EQ(Restored->Vitals->Health.GetCurrentValue(), 30.0f);
    EXPECT_FLOAT_EQ(Restored->Vitals->Stamina, 4.5f);
    // 50 is the class default; the 7 set before saving was never written.
    EXPECT_FLOAT_EQ(Restored->Vitals->Mana.GetBaseValue(), 50.0f);
}

TEST_F(FSaveLoadHandlerASCTest, AComponentWithNothingToSaveHasNoAttributesMember)
{
    ASaveASCTestCart* Cart = Spawn<ASaveASCTestCart>(TEXT("Cart"));
    ASaveASCTestCreature* Bare = Spawn(TEXT("Bare"));
    // Without any set, the component has no attribute at all.
    Bare->Vitals->MarkAsGarbage();
    // The collection has to run before the check below, which makes sure the component really has
    // lost its set.
    CollectGarbage();
    ASSERT_EQ(Bare->AbilitySystem->GetSet<USaveASCTestVitals>(), nullptr);
    SaveLevel();
    TSharedPtr<FJsonObject> Document = ReadDocument();
    for (UObject* Component : {static_cast<UObject*>(Cart->AbilitySystem), static_cast<UObject*>(Bare->AbilitySystem)})
    {
        TSharedPtr<FJsonObject> Record = RecordOf(Document, Component);
        // The record itself must exist, otherwise the absence of the member would prove nothing.
        ASSERT_TRUE(Record) << *Component->GetPathName();
        EXPECT_FALSE(Record->HasField(RZ_SaveLoadFieldNames::Attributes)) << *Component->GetPathName();
    }

    // Loading such a record leaves everything as it is.
    Cart->Movement->Speed.SetBaseValue(12.0f);
    FLogCapture Capture;
    LoadLevel();
    EXPECT_FLOAT_EQ(Cart->Movement->Speed.GetBaseValue(), 12.0f);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST_F(FSaveLoadHandlerASCTest, AnAttributeWithoutAMemberKeepsItsValueAndUnsavedAttributesAreNotRead)
{
    ASaveASCTestCreature* Creature = Spawn(TEXT("Badger"));
    SetVitals(Creature, 30.0f, 7.0f, 4.5f);
    SaveLevel();
    // A file of an older build: Stamina was not saved then; a member for the unsaved Mana is ignored.
    ReplaceSavedAttributes(Creature->AbilitySystem, MakeShared<FJsonValueObject>(ParseObject(TEXT("{\"Health\":12,\"Mana\":1}"))));
    // Live values differ from the file's, so each result names its source: Health 12 comes from
    // the file, Stamina 6 and Mana 9 are the live ones.
    SetVitals(Creature, 80.0f, 9.0f, 6.0f);

    FLogCapture Capture;
    LoadLevel();
    EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetBaseValue(), 12.0f);
    EXPECT_FLOAT_EQ(Creature->Vitals->Stamina, 6.0f);
    EXPECT_FLOAT_EQ(Creature->Vitals->Mana.GetBaseValue(), 9.0f);
    // A missing attribute is an expected case, so neither this message nor any warning may appear.
    EXPECT_FALSE(Capture.Contains(TEXT("was not found")));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);

    // Member names are matched without regard to case, as the document's are.
    ReplaceSavedAttributes(Creature->AbilitySystem, MakeShared<FJsonValueObject>(ParseObject(TEXT("{\"health\":3,\"STAMINA\":2}"))));
    // Values still stand at 12 and 6 from the first load, so 3 and 2 can only come from the
    // differently cased members.
    LoadLevel();
    EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetBaseValue(), 3.0f);
    EXPECT_FLOAT_EQ(Creature->Vitals->Stamina, 2.0f);
}

TEST_F(FSaveLoadHandlerASCTest, AMemberThatIsNoUsableNumberIsRefusedAndTheValueKept)
{
    ASaveASCTestCreature* Creature = Spawn(TEXT("Badger"));
    SaveLevel();
    struct FRow
    {
        // A raw JSON fragment pasted into the document text, so a JSON string has to bring its own
        // quotes.
        const TCHAR* HealthJson;
        const TCHAR* Message;
    };
    // The first four rows fail the conversion to a number. The last two convert, but exceed a
    // float's largest value of about 3.4e38; the negative one shows that the size is compared
    // without its sign.
    const FRow Rows[] = {
        {TEXT("\"twelve\""), TEXT("Attribute Health of")}, {TEXT("{\"Value\":12}"), TEXT("Attribute Health of")},
        {TEXT("[12]"), TEXT("Attribute Health of")},
        {TEXT("null"), TEXT("Attribute Health of")},     {TEXT("1e300"), TEXT("is beyond the range of a float")},
        {TEXT("-1e39"), TEXT("is beyond the range of a float")},
    };
    for (const FRow& Row : Rows)
    {
        ReplaceSavedAttributes(Creature->AbilitySystem,
                               MakeShared<FJsonValueObject>(ParseObject(FString::Printf(TEXT("{\"Health\":%s,\"Stamina\":2}"), Row.HealthJson))));
        // Reset for every row: Stamina would otherwise still be 2 from the row before, and the
        // check that it was loaded could not fail.
        SetVitals(Creature, 80.0f, 9.0f, 6.0f);
        // A new capture per row, so a warning from an earlier row cannot satisfy this one.
        FLogCapture Capture;
        LoadLevel();
        EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetBaseValue(), 80.0f) << Row.HealthJson;
        EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetCurrentValue(), 80.0f) << Row.HealthJson;
        // The other attributes are still loaded.
        EXPECT_FLOAT_EQ(Creature->Vitals->Stamina, 2.0f) << Row.HealthJson;
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZ_SaveLoad")), ELogVerbosity::Warning, Row.Message)) << Row.HealthJson;
        EXPECT_TRUE(Capture.Contains(TEXT("URZ_SaveLoadHandler_ASC::OnLoaded: Attribute Health of"))) << Row.HealthJson;
    }

    // Numeric text and booleans read as the numbers they stand for.
    struct FConvertible
    {
        const TCHAR* HealthJson;
        float Expected;
    };
    // The text "12" gives 12 and true gives 1, both different from the 80 set before loading.
    const FConvertible Convertible[] = {{TEXT("\"12\""), 12.0f}, {TEXT("true"), 1.0f}};
    for (const auto& [HealthJson, Expected] : Convertible)
    {
        ReplaceSavedAttributes(Creature->AbilitySystem,
                               MakeShared<FJsonValueObject>(ParseObject(FString::Printf(TEXT("{\"Health\":%s,\"Stamina\":2}"), HealthJson))));
        SetVitals(Creature, 80.0f, 9.0f, 6.0f);
        LoadLevel();
        EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetBaseValue(), Expected) << HealthJson;
    }

    // "Attributes" that is no object: nothing is loaded.
    ReplaceSavedAttributes(Creature->AbilitySystem, MakeShared<FJsonValueString>(TEXT("Health=12")));
    SetVitals(Creature, 80.0f, 9.0f, 6.0f);
    FLogCapture Capture;
    LoadLevel();
    EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetBaseValue(), 80.0f);
    EXPECT_FLOAT_EQ(Creature->Vitals->Stamina, 6.0f);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZ_SaveLoad")), ELogVerbosity::Warning,
                                 TEXT("URZ_SaveLoadHandler_ASC::OnLoaded: Attributes of")));

    // No "Attributes" at all: nothing is loaded, quietly.
    ReplaceSavedAttributes(Creature->AbilitySystem, nullptr);
    // Drops the warning from the load above, which would otherwise be counted here. The values
    // need no reset, as that load changed nothing.
    Capture.Clear();
    LoadLevel();
    EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetBaseValue(), 80.0f);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST_F(FSaveLoadHandlerASCTest, ALoadWhereTheOwnerHasNoAuthorityChangesNoAttribute)
{
    ASaveASCTestCreature* Creature = Spawn(TEXT("Badger"));
    SetVitals(Creature, 30.0f, 7.0f, 4.5f);
    SaveLevel();
    SetVitals(Creature, 80.0f, 9.0f, 6.0f);
    // LoadLevel still requires the load to succeed: without authority the attributes are skipped,
    // but the operation does not fail.
    Creature->SetRole(ROLE_SimulatedProxy);
    LoadLevel();
    EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetBaseValue(), 80.0f);
    EXPECT_FLOAT_EQ(Creature->Vitals->Stamina, 6.0f);

    // The same file now takes effect, which shows that the role, not the record, held the values
    // back.
    Creature->SetRole(ROLE_Authority);
    LoadLevel();
    EXPECT_FLOAT_EQ(Creature->Vitals->Health.GetBaseValue(), 30.0f);
    EXPECT_FLOAT_EQ(Creature->Vitals->Stamina, 4.5f);
}

// A plain TEST, so the fixture starts no engine and no level is saved; the handler is called
// directly to reach its early returns.
TEST(SaveLoadHandlerASC, ObjectsThatAreNoAbilitySystemComponentsAndMissingRecordsAreLeftAlone)
{
    URZ_SaveLoadHandler_ASC* Handler = NewObject<URZ_SaveLoadHandler_ASC>(GetTransientPackage());
    USaveASCTestVitals* NotAComponent = NewObject<USaveASCTestVitals>(GetTransientPackage());
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
    Handler->OnSaved(NotAComponent, Record);
    EXPECT_TRUE(Record->Values.IsEmpty());
    // With the member present, a missing "Attributes" can no longer be the reason that nothing
    // happens; the failed cast ends the call before the member is looked up.
    Record->SetObjectField(RZ_SaveLoadFieldNames::Attributes, MakeShared<FJsonObject>());
    Handler->OnLoaded(NotAComponent, Record);
    UAbilitySystemComponent* Component = NewObject<UAbilitySystemComponent>(GetTransientPackage());
    // A real component with a null record covers the other half of the guard. The parent class's
    // methods are called before that guard, so they meet the null too.
    Handler->OnSaved(Component, nullptr);
    Handler->OnLoaded(Component, nullptr);
    // The reverse case: a usable record with no object to apply it to.
    Handler->OnLoaded(nullptr, Record);
    // Still the class default, so neither call with the attribute set wrote to it.
    EXPECT_FLOAT_EQ(NotAComponent->Health.GetBaseValue(), 100.0f);
}
