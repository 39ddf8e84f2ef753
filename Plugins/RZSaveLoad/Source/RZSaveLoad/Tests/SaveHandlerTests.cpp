/*
 * Checks how save handlers take part in a save: which events count as script overrides, what the
 * hooks see of a record, how handlers are shared, and what a veto or a reported failure does. The
 * first tests create handlers on their own, some from native classes flagged as script classes and
 * some from a real script module. FSaveHandlerTest instead registers a recorder for one class and
 * runs whole builds, in which the save object's SaveData passes each listed object to
 * SaveObjectToJson and the handler's hooks run around its record. Calls of flagged events are
 * counted in globals that tests reset before each count.
 */
#include "Logging/LogCapture.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"
#include "SaveTestSupport.h"
#include "ScriptHost.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using namespace SaveTestSupport;

namespace
{
// The events below are const, so they record their calls here instead of in members.
int32 GScriptCalls = 0;
FString GLastScriptEvent;
}

// A handler as a script would make it: compiled from script, overriding only K2_OnSaved.
class USaveHandlerTestScriptOnSaved : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveHandlerTestScriptOnSaved, URZ_SaveLoadHandler)

public:
    void ScriptOnSaved(UObject* SavedObject) const
    {
        ++GScriptCalls;
        // Names the event and the object, so a test can tell that the argument arrived; a null
        // object is written as None.
        GLastScriptEvent = FString(TEXT("K2_OnSaved ")) + (SavedObject ? SavedObject->GetName() : FString(TEXT("None")));
    }
};
// The flag makes the class count as a script class, and the name given to Event is what the
// handler looks for. The C++ name of the method plays no part.
IMPLEMENT_CLASS(USaveHandlerTestScriptOnSaved)
    .ClassFlags(CLASS_CompiledFromBlueprint)
    .Event("K2_OnSaved", &ThisClass::ScriptOnSaved, FUNC_Protected | FUNC_Const, {{TEXT("SavedObject")}});

// A script handler that vetoes every object.
class USaveHandlerTestScriptVeto : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveHandlerTestScriptVeto, URZ_SaveLoadHandler)

public:
    bool ScriptCanSave(UObject* ObjectToSave) const
    {
        // Counted so that a test can tell a refusal by the event from one decided without it.
        ++GScriptCalls;
        return false;
    }
};
IMPLEMENT_CLASS(USaveHandlerTestScriptVeto)
    .ClassFlags(CLASS_CompiledFromBlueprint)
    .Event("K2_CanSave", &ThisClass::ScriptCanSave, FUNC_Protected | FUNC_Const, {{TEXT("ObjectToSave")}});

// A native class that declares the same event is no script override.
class USaveHandlerTestNativeOverride : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveHandlerTestNativeOverride, URZ_SaveLoadHandler)

public:
    void NativeOnSaved(UObject* SavedObject) const { ++GScriptCalls; }
};
// The event has the same name as in the script class above but the class lacks the
// CLASS_CompiledFromBlueprint flag, so it is not taken as an override and the base hook never
// calls it.
IMPLEMENT_CLASS(USaveHandlerTestNativeOverride)
    .Event("K2_OnSaved", &ThisClass::NativeOnSaved, FUNC_Protected | FUNC_Const, {{TEXT("SavedObject")}});

// A script class derived from a script class inherits the override.
class USaveHandlerTestScriptGrandchild : public USaveHandlerTestScriptOnSaved
{
    DECLARE_CLASS(USaveHandlerTestScriptGrandchild, USaveHandlerTestScriptOnSaved)
};
// Flagged as a script class but declares no event itself, so the override is found only if the
// search goes up to the parent class.
IMPLEMENT_CLASS(USaveHandlerTestScriptGrandchild).ClassFlags(CLASS_CompiledFromBlueprint);

class USaveHandlerTestThing : public UObject
{
    DECLARE_CLASS(USaveHandlerTestThing, UObject)

public:
    int32 Value = 5;
};
// CPF_SaveGame marks the property for saving, which gives the record some content between the two
// hooks.
IMPLEMENT_CLASS(USaveHandlerTestThing).Property("Value", &ThisClass::Value, CPF_SaveGame);

class USaveHandlerTestThingChild : public USaveHandlerTestThing
{
    // Has no handler entry of its own, so a handler for it can only come from its parent class.
    DECLARE_CLASS(USaveHandlerTestThingChild, USaveHandlerTestThing)
};
IMPLEMENT_CLASS(USaveHandlerTestThingChild);

// A native handler that records what it saw of the record at each step and adds its own members.
class USaveHandlerTestRecorder : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(USaveHandlerTestRecorder, URZ_SaveLoadHandler)

public:
    // Counts before answering, so vetoed objects are counted too.
    bool CanSave(UObject* Object) override
    {
        ++CanSaveCalls;
        return !bVeto;
    }
    void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record) override
    {
        // The keys are taken before the hook adds its own, so the list shows just what was in the
        // record on arrival. OnSaved keeps the same order.
        Record->Values.GetKeys(KeysAtPrepare);
        Record->SetStringField(TEXT("Prepared"), TEXT("yes"));
        // The failure goes to the save object and not into the record. Neither the hook nor its
        // caller gets a return value from it.
        if (!FailureReason.IsEmpty()) GetSaveLoadObject()->ReportFailure(FailureReason);
    }
    void OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record) override
    {
        Record->Values.GetKeys(KeysAtSaved);
        Record->SetBoolField(TEXT("Finished"), true);
    }
    int32 CanSaveCalls = 0;
    // This and FailureReason are set by tests between builds; they work because the same handler
    // instance serves each build of a save object.
    bool bVeto = false;
    FString FailureReason;
    TArray<FString> KeysAtPrepare;
    TArray<FString> KeysAtSaved;
};
IMPLEMENT_CLASS(USaveHandlerTestRecorder);

class USaveHandlerTestSaveObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveHandlerTestSaveObject, URZ_SaveLoadObject)

public:
    // Called during BuildSaveDocument. Objects are written in the order of ToSave, which the test
    // fills beforehand.
    void SaveData() override
    {
        for (UObject* Object : ToSave) SaveObjectToJson(Object, SerializedData);
    }
    TArray<UObject*> ToSave;
};
IMPLEMENT_CLASS(USaveHandlerTestSaveObject);

TEST(SaveHandler, ScriptFlagsAreSetOnlyForScriptClassesThatOverrideTheEvent)
{
    struct FRow
    {
        UClass* Class;
        bool bCanSave, bPrepareSave, bOnSaved, bOnLoaded;
    };
    // The rows separate the two conditions, a script class and an overridden event. The base class
    // meets neither, the native class has only the event, and each script class sets the flag of
    // its own event alone.
    const FRow Rows[] = {
        {URZ_SaveLoadHandler::StaticClass(), false, false, false, false},
        {USaveHandlerTestScriptOnSaved::StaticClass(), false, false, true, false},
        {USaveHandlerTestScriptGrandchild::StaticClass(), false, false, true, false},
        {USaveHandlerTestScriptVeto::StaticClass(), true, false, false, false},
        {USaveHandlerTestNativeOverride::StaticClass(), false, false, false, false},
    };
    for (const FRow& Row : Rows)
    {
        URZ_SaveLoadHandler* Handler = NewObject<URZ_SaveLoadHandler>(GetTransientPackage(), Row.Class);
        ASSERT_NE(Handler, nullptr);
        EXPECT_EQ(Handler->ScriptOverridesCanSave(), Row.bCanSave) << *Row.Class->GetName();
        EXPECT_EQ(Handler->ScriptOverridesPrepareSave(), Row.bPrepareSave) << *Row.Class->GetName();
        EXPECT_EQ(Handler->ScriptOverridesOnSaved(), Row.bOnSaved) << *Row.Class->GetName();
        EXPECT_EQ(Handler->ScriptOverridesOnLoaded(), Row.bOnLoaded) << *Row.Class->GetName();
    }
}

TEST(SaveHandler, TheBaseHooksCallOnlyTheEventsTheScriptOverrides)
{
    UObject* Thing = NewObject<USaveHandlerTestThing>(GetTransientPackage(), FName(TEXT("Thing")));
    TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();

    URZ_SaveLoadHandler* OnSavedOnly = NewObject<URZ_SaveLoadHandler>(GetTransientPackage(), USaveHandlerTestScriptOnSaved::StaticClass());
    GScriptCalls = 0;
    // Without an override the base hook answers true, so objects are saved unless a handler
    // objects.
    EXPECT_TRUE(OnSavedOnly->CanSave(Thing));
    OnSavedOnly->PrepareSave(Thing, Record);
    OnSavedOnly->OnLoaded(Thing, Record);
    // Three hooks ran and none reached the script, because only K2_OnSaved is overridden.
    EXPECT_EQ(GScriptCalls, 0);
    OnSavedOnly->OnSaved(Thing, Record);
    EXPECT_EQ(GScriptCalls, 1);
    EXPECT_EQ(GLastScriptEvent, TEXT("K2_OnSaved Thing"));
    // The base hooks add nothing to the record themselves.
    EXPECT_TRUE(Record->Values.IsEmpty());

    URZ_SaveLoadHandler* Veto = NewObject<URZ_SaveLoadHandler>(GetTransientPackage(), USaveHandlerTestScriptVeto::StaticClass());
    GScriptCalls = 0;
    EXPECT_FALSE(Veto->CanSave(Thing));
    EXPECT_EQ(GScriptCalls, 1);

    URZ_SaveLoadHandler* Native = NewObject<URZ_SaveLoadHandler>(GetTransientPackage(), USaveHandlerTestNativeOverride::StaticClass());
    GScriptCalls = 0;
    Native->OnSaved(Thing, Record);
    EXPECT_EQ(GScriptCalls, 0);
}

// A handler written as a script: its overridden events are the ones that run.
TEST(SaveHandler, AScriptHandlerClassAnswersThroughItsEvents)
{
    // Declared first, so the host outlives the use of the classes made from its module.
    FScriptHost Host;
    // The veto answers true only for null. For the real object below it must give false, which
    // neither the default answer nor an argument lost on the way would produce.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Handlers"), TEXT("Handlers.as"), R"(
        class UScriptSaveVeto : URZ_SaveLoadHandler
        {
            bool K2_CanSave(UObject@ ObjectToSave) const override { return ObjectToSave is null; }
        }
        class UScriptSaveQuiet : URZ_SaveLoadHandler
        {
        }
    )"));
    UClass* VetoClass = Host.FindScriptClass(TEXT("UScriptSaveVeto"));
    UClass* QuietClass = Host.FindScriptClass(TEXT("UScriptSaveQuiet"));
    ASSERT_NE(VetoClass, nullptr);
    ASSERT_NE(QuietClass, nullptr);
    UObject* Thing = NewObject<USaveHandlerTestThing>(GetTransientPackage(), FName(TEXT("ScriptedThing")));

    URZ_SaveLoadHandler* Veto = NewObject<URZ_SaveLoadHandler>(GetTransientPackage(), VetoClass);
    EXPECT_TRUE(Veto->ScriptOverridesCanSave());
    EXPECT_FALSE(Veto->ScriptOverridesOnSaved());
    EXPECT_FALSE(Veto->CanSave(Thing)) << "the script's answer";
    URZ_SaveLoadHandler* Quiet = NewObject<URZ_SaveLoadHandler>(GetTransientPackage(), QuietClass);
    // Being a script class is not enough: without the event the flag stays false and the default
    // answer holds.
    EXPECT_FALSE(Quiet->ScriptOverridesCanSave());
    EXPECT_TRUE(Quiet->CanSave(Thing));
}

class FSaveHandlerTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        if (HasFatalFailure()) return;
        // Ties the recorder to USaveHandlerTestThing for the length of a test, and is in place
        // before the save object is made.
        Classes = MakeUnique<FScopedSaveClasses>(std::initializer_list<FSaveLoadHandlerInfo>{
            Entry(USaveHandlerTestThing::StaticClass(), USaveHandlerTestRecorder::StaticClass())});
        Save = NewObject<USaveHandlerTestSaveObject>(Subsystem);
        Save->Initialize(GetWorld(), TEXT("Handlers"), nullptr, TEXT(""));
    }
    void TearDown() override
    {
        // Released by hand because a member would otherwise live until the fixture is destroyed,
        // which is after the base TearDown.
        Classes = nullptr;
        FSaveEngineTest::TearDown();
    }
    TUniquePtr<FScopedSaveClasses> Classes;
    USaveHandlerTestSaveObject* Save = nullptr;
};

TEST_F(FSaveHandlerTest, HooksSeeTheRecordBeforeAndAfterItsPropertiesAndAddTheirMembers)
{
    UObject* Thing = NewObject<USaveHandlerTestThing>(GetTransientPackage());
    Save->ToSave = {Thing};
    Save->BuildSaveDocument();
    TSharedPtr<FJsonObject> Record = Save->FindSavedRecord(Subsystem->FindGuidByObject(Thing));
    ASSERT_TRUE(Record);
    // Asking after the build returns the instance that the build used; a new one would have empty
    // key lists.
    USaveHandlerTestRecorder* Handler = Cast<USaveHandlerTestRecorder>(Save->GetHandlerForObject(Thing));
    ASSERT_NE(Handler, nullptr);
    EXPECT_EQ(Handler->GetSaveLoadObject(), Save);
    // The order of the keys shows the order of the steps: Type, Path and Outer are there before
    // PrepareSave, which adds Prepared; then come the properties under Data, and OnSaved adds
    // Finished last.
    EXPECT_EQ(Handler->KeysAtPrepare, (TArray<FString>{TEXT("Type"), TEXT("Path"), TEXT("Outer")}));
    EXPECT_EQ(Handler->KeysAtSaved, (TArray<FString>{TEXT("Type"), TEXT("Path"), TEXT("Outer"), TEXT("Prepared"), TEXT("Data")}));
    TArray<FString> Keys;
    Record->Values.GetKeys(Keys);
    EXPECT_EQ(Keys, (TArray<FString>{TEXT("Type"), TEXT("Path"), TEXT("Outer"), TEXT("Prepared"), TEXT("Data"), TEXT("Finished")}));
    EXPECT_EQ(Record->GetNumberField(TEXT("Type")), 1.0);
}

TEST_F(FSaveHandlerTest, OneHandlerServesAClassAndItsSubclassesWithinOneSaveLoadObject)
{
    UObject* Thing = NewObject<USaveHandlerTestThing>(GetTransientPackage());
    UObject* Child = NewObject<USaveHandlerTestThingChild>(GetTransientPackage());
    URZ_SaveLoadHandler* First = Save->GetHandlerForObject(Thing);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Save->GetHandlerForObject(Child), First);
    EXPECT_EQ(Save->GetHandlerForObject(Thing), First);
    EXPECT_EQ(Save->SaveLoadHandlers.Num(), 1);
    // A class without a matching entry gets null, and that answer leaves no trace in the list,
    // whose count stays 1.
    EXPECT_EQ(Save->GetHandlerForObject(NewObject<UObject>(GetTransientPackage())), nullptr);
    EXPECT_EQ(Save->SaveLoadHandlers.Num(), 1);

    // Another save-load object makes its own.
    USaveHandlerTestSaveObject* Other = NewObject<USaveHandlerTestSaveObject>(Subsystem);
    Other->Initialize(GetWorld(), TEXT("Other"), nullptr, TEXT(""));
    // Handlers are not shared between save objects, since each one points back to the save object
    // it belongs to.
    EXPECT_NE(Other->GetHandlerForObject(Thing), First);
}

TEST_F(FSaveHandlerTest, AVetoLeavesTheObjectOutAndAFailureIsKeptOnTheSaveLoadObject)
{
    UObject* Thing = NewObject<USaveHandlerTestThing>(GetTransientPackage());
    // Fetched before the build, so the flags are set on the very instance the build will ask.
    USaveHandlerTestRecorder* Handler = Cast<USaveHandlerTestRecorder>(Save->GetHandlerForObject(Thing));
    ASSERT_NE(Handler, nullptr);
    Handler->bVeto = true;
    Save->ToSave = {Thing};
    Save->BuildSaveDocument();
    EXPECT_EQ(Handler->CanSaveCalls, 1);
    EXPECT_FALSE(Save->FindSavedRecord(Subsystem->FindGuidByObject(Thing)));
    // A veto is a normal outcome: the object has no record, yet the save counts as a success.
    EXPECT_TRUE(Save->GetOperationResult().bSuccess);

    Handler->bVeto = false;
    Handler->FailureReason = TEXT("The thing is broken.");
    Save->BuildSaveDocument();
    EXPECT_FALSE(Save->GetOperationResult().bSuccess);
    // The reason given in the hook arrives unchanged as the error of the whole save.
    EXPECT_EQ(Save->GetOperationResult().Error, TEXT("The thing is broken."));
    // The next build starts from success again.
    Handler->FailureReason.Reset();
    // Same handler and same save object as before, so success here shows that the build itself
    // clears the old failure.
    Save->BuildSaveDocument();
    EXPECT_TRUE(Save->GetOperationResult().bSuccess);
}
