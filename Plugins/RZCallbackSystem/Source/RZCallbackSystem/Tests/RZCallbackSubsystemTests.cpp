/*
 * Exercises the subsystem through its public calls in a small game world built anew for each test.
 * The fixture supplies payloads with a live player, script listeners and native lambdas, which
 * write their names into one shared list, Calls. A test registers some of them, emits, and then
 * compares Calls, the binding counts, the binding records and the history. The type check switch
 * is global to the process, so tearing down the fixture turns it on again.
 */
#include "Engine/EngineTypes.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Logging/LogCapture.h"
#include "NativeGameplayTags.h"
#include "RZ_CallbackObjects.h"
#include "RZ_CallbackSubsystem.h"
#include "RZ_CallbackSystemConsoleVariables.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

struct FRZTestCallbackPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZTestCallbackPayload)
    int32 Value = 0;
};
// The link to the parent makes this a callback payload for PassesValidation, so an instance
// without a player is refused.
IMPLEMENT_STRUCT(FRZTestCallbackPayload).Super<FRZ_CallbackSubsystemPayloadType>().Property("Value", &ThisStruct::Value);

// Derived from the registered type: still another type to the category.
struct FRZTestDerivedCallbackPayload : public FRZTestCallbackPayload
{
    // Gives the struct a type object of its own. Registration and the type check compare these
    // objects by identity, so inheriting from the bound type does not help.
    DECLARE_STRUCT(FRZTestDerivedCallbackPayload)
};
IMPLEMENT_STRUCT(FRZTestDerivedCallbackPayload).Super<FRZTestCallbackPayload>();

// Refuses itself while Value is negative, whatever its player.
struct FRZTestCheckedCallbackPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FRZTestCheckedCallbackPayload)
    bool Validate(FString& OutReason) const override
    {
        // Written even when the value is accepted; the caller reads the reason only after a false
        // result.
        OutReason = TEXT("negative value");
        return Value >= 0;
    }
    int32 Value = 0;
};
IMPLEMENT_STRUCT(FRZTestCheckedCallbackPayload).Super<FRZ_CallbackSubsystemPayloadType>().Property("Value", &ThisStruct::Value);

// Not a callback payload: never validated.
struct FRZTestPlainStruct
{
    DECLARE_STRUCT(FRZTestPlainStruct)
    int32 Value = 0;
};
IMPLEMENT_STRUCT(FRZTestPlainStruct).Property("Value", &ThisStruct::Value);

// A script listener: records its calls into a shared log under its name.
class URZTestCallbackListener : public UObject
{
    DECLARE_CLASS(URZTestCallbackListener, UObject)

public:
    void OnCallback(UWorld* World, const FInstancedStruct& Payload)
    {
        // The log is optional, so a listener made without the fixture's helper can still be
        // called.
        if (Log) Log->Add(Name);
        SeenWorld = World;
        if (OnCall) OnCall();
    }
    void OnOther(UWorld* World, const FInstancedStruct& Payload)
    {
        // The suffix tells calls of this function from calls of OnCallback on the same object.
        if (Log) Log->Add(Name + TEXT(".Other"));
    }
    FString Name;
    // Borrowed: it points at the fixture's Calls list, which has to outlive the calls made to this
    // listener.
    TArray<FString>* Log = nullptr;
    UWorld* SeenWorld = nullptr;
    TFunction<void()> OnCall;
};
// BroadcastScript looks a listener's function up by name and passes over an object that lacks it,
// so both methods have to be registered here to be heard.
IMPLEMENT_CLASS(URZTestCallbackListener)
    .Function("OnCallback", &ThisClass::OnCallback, FUNC_None, {"World", "Payload"})
    .Function("OnOther", &ThisClass::OnOther, FUNC_None, {"World", "Payload"});

// A trigger that fires when the payload's value is its threshold or more.
class URZTestThresholdTrigger : public URZ_CallbackObjectTriggerBase
{
    DECLARE_CLASS(URZTestThresholdTrigger, URZ_CallbackObjectTriggerBase)

public:
    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override
    {
        // GetPtr gives null for a payload of an unrelated type, and the trigger then does not
        // fire.
        const FRZTestCallbackPayload* Typed = Payload.GetPtr<FRZTestCallbackPayload>();
        return Typed && Typed->Value >= Threshold;
    }
    const UScriptStruct* GetPayloadType() const override { return StaticStruct<FRZTestCallbackPayload>(); }
    // RegisterTrigger reads the category once, at registration. It has to be set before that, and
    // changing it later does not move the registration.
    FGameplayTag GetPayloadCategory() const override { return Category; }
    int32 Threshold = 0;
    FGameplayTag Category;
};
IMPLEMENT_CLASS(URZTestThresholdTrigger);

namespace
{
// The third tag is a child of the first, which lets a test show that the tag hierarchy plays no
// part in delivery.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_RZTest_Callback, "Test.Callback.Category");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_RZTest_OtherCallback, "Test.Callback.Other");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_RZTest_ChildCallback, "Test.Callback.Category.Child");

// Owns the world and the rooted listeners of one test. Calls collects the names of listeners in
// the order in which they ran.
class FRZCallbackSubsystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("CallbackTestMap")));
        ASSERT_NE(World, nullptr);
        // The subsystem is fetched and the player spawned only after the world is initialized,
        // since both depend on it.
        World->InitWorld();
        Callbacks = URZ_CallbackSubsystem::Get(World);
        ASSERT_NE(Callbacks, nullptr);
        Player = World->SpawnActor<APlayerState>();
        ASSERT_NE(Player, nullptr);
    }
    // Listeners leave the root set and the world is destroyed before garbage is collected, so the
    // collection can take both and nothing reaches the next test.
    void TearDown() override
    {
        // Some tests switch the type check off, and without this line the tests after them would
        // run unchecked.
        RZ_CallbackSystemCVars::TypeCallbackPayloads->Set(true);
        for (UObject* Object : Rooted) Object->RemoveFromRoot();
        // A failed assertion in SetUp can leave the world null, and this step has to cope with
        // that.
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
    }
    // Builds a payload that passes the base validation, because its player is the live one of the
    // fixture.
    template <typename T = FRZTestCallbackPayload>
    FInstancedStruct Payload(int32 Value = 0) const
    {
        T Typed;
        Typed.PlayerContext = Player;
        // Assigns the value only where the struct has such a member, so the helper also compiles
        // for payload types without one and then ignores the argument.
        if constexpr (requires { Typed.Value; }) Typed.Value = Value;
        return FInstancedStruct::Make(Typed);
    }
    URZTestCallbackListener* Listener(const TCHAR* Name)
    {
        URZTestCallbackListener* Made = NewObject<URZTestCallbackListener>();
        // The test holds plain pointers, which do not keep an object from being collected. The
        // root set does, until TearDown.
        Made->AddToRoot();
        Rooted.Add(Made);
        Made->Name = Name;
        Made->Log = &Calls;
        return Made;
    }
    // Each call builds a separate delegate. Two of them for the same object and function are
    // interchangeable when unregistering.
    static FRZ_K2CallbackDelegate Script(UObject* Object, const TCHAR* Function = TEXT("OnCallback"))
    {
        FRZ_K2CallbackDelegate Delegate;
        Delegate.BindUFunction(Object, FName(Function));
        return Delegate;
    }
    TOptional<FDelegateHandle> Native(FGameplayTag Category, const TCHAR* Name, const UScriptStruct* Type = StaticStruct<FRZTestCallbackPayload>())
    {
        // Copied into a string that the lambda owns, so the listener does not depend on the
        // caller's character pointer staying valid.
        const FString Label = Name;
        return Callbacks->RegisterNativeCallback(Category, Type,
                                                 FRZ_NativeCallbackDelegate::CreateLambda([this, Label](UWorld*, const FInstancedStruct&) { Calls.Add(Label); }));
    }
    UWorld* World = nullptr;
    URZ_CallbackSubsystem* Callbacks = nullptr;
    APlayerState* Player = nullptr;
    TArray<UObject*> Rooted;
    TArray<FString> Calls;
};
}

// Covers both ways of registering, since script and native listeners share the binding of a
// category: the script registration made first is what refuses the native one with a derived type.
TEST_F(FRZCallbackSubsystemTest, TheFirstRegistrationBindsTheCategoryToItsType)
{
    URZTestCallbackListener* A = Listener(TEXT("A"));
    EXPECT_TRUE(Callbacks->RegisterCallback(TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>(), Script(A)));
    // Another type, a derived type and no type are all refused, and nothing is recorded for them.
    EXPECT_FALSE(Callbacks->RegisterCallback(TAG_RZTest_Callback, StaticStruct<FRZTestCheckedCallbackPayload>(), Script(A)));
    EXPECT_FALSE(Native(TAG_RZTest_Callback, TEXT("B"), StaticStruct<FRZTestDerivedCallbackPayload>()).IsSet());
    EXPECT_FALSE(Native(TAG_RZTest_OtherCallback, TEXT("C"), nullptr).IsSet());
    EXPECT_EQ(Callbacks->GetCallbackType(TAG_RZTest_Callback), StaticStruct<FRZTestCallbackPayload>());
    // The null type was refused before anything was stored, so the attempt did not bind the
    // category.
    EXPECT_EQ(Callbacks->GetCallbackType(TAG_RZTest_OtherCallback), nullptr);
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 1);
    // Of four attempts one was accepted, so the count and the records both stand at 1.
    EXPECT_EQ(Callbacks->GetCallbackBindings().Num(), 1);

    // The first registration stays in place and is called.
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload());
    // One entry only: had the refused attempt with the same delegate been stored, A would appear
    // twice.
    EXPECT_EQ(Calls, TArray<FString>{TEXT("A")});
    EXPECT_EQ(A->SeenWorld, World);
}

TEST_F(FRZCallbackSubsystemTest, TheTypeCheckDropsOtherTypesUntilItIsSwitchedOff)
{
    Listener(TEXT("unused"));
    ASSERT_TRUE(Native(TAG_RZTest_Callback, TEXT("L")).IsSet());
    // One emission to the single listener L. bTypeCheck is the switch during the emission,
    // bDelivered whether L and the history should each gain an entry.
    struct FCase
    {
        const char* Name;
        bool bTypeCheck;
        FInstancedStruct Payload;
        bool bDelivered;
    };
    // All four payloads pass their own validation, with a live player or the value 0, so the type
    // check alone decides between delivery and a drop.
    const FCase Cases[] = {
        {"bound type", true, Payload(), true},
        {"other type, check on", true, Payload<FRZTestCheckedCallbackPayload>(), false},
        {"derived type, check on", true, Payload<FRZTestDerivedCallbackPayload>(), false},
        {"other type, check off", false, Payload<FRZTestCheckedCallbackPayload>(), true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        RZ_CallbackSystemCVars::TypeCallbackPayloads->Set(Case.bTypeCheck);
        // The calls are cleared for each case, while the history can only grow, so it is compared
        // with its length before the emission.
        Calls.Reset();
        const int32 HistoryBefore = Callbacks->GetHistory().Num();
        FLogCapture Capture;
        Callbacks->EmitCallback(TAG_RZTest_Callback, Case.Payload);
        EXPECT_EQ(Calls.Num(), Case.bDelivered ? 1 : 0);
        EXPECT_EQ(Callbacks->GetHistory().Num(), HistoryBefore + (Case.bDelivered ? 1 : 0));
        // A type mismatch is dropped silently, unlike a failed validation, which logs an error.
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error) + Capture.Count(ELogVerbosity::Warning), 0);
    }
}

TEST_F(FRZCallbackSubsystemTest, PayloadsThatFailTheirValidationAreLoggedAndNotDelivered)
{
    ASSERT_TRUE(Native(TAG_RZTest_Callback, TEXT("L")).IsSet());
    FRZTestCallbackPayload NoPlayer;
    FRZTestCheckedCallbackPayload Negative;
    Negative.PlayerContext = Player;
    // The player is valid here, so a refusal can come only from the payload's own override.
    Negative.Value = -1;
    // With the type check off, a payload that fails to arrive was stopped by validation. The plain
    // struct at the end needs this too, as it is not the type bound to the category.
    RZ_CallbackSystemCVars::TypeCallbackPayloads->Set(false);
    struct FInvalidCase
    {
        const char* Name;
        FInstancedStruct Payload;
        const TCHAR* Message;
    };
    // The expected texts carry the struct names without their leading F, as reflection reports
    // them.
    const FInvalidCase Cases[] = {
        {"no player", FInstancedStruct::Make(NoPlayer),
         TEXT("Trying to emit callback with type RZTestCallbackPayload, but it fails validation. Validation fail reason: Player context cannot be invalid!")},
        {"own validation", FInstancedStruct::Make(Negative),
         TEXT("Trying to emit callback with type RZTestCheckedCallbackPayload, but it fails validation. Validation fail reason: negative value")},
    };
    for (const FInvalidCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLogCapture Capture;
        Callbacks->EmitCallback(TAG_RZTest_Callback, Case.Payload);
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Error));
    }
    {
        // Empty payloads are ignored without a word.
        FLogCapture Capture;
        Callbacks->EmitCallback(TAG_RZTest_Callback, FInstancedStruct());
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    }
    EXPECT_TRUE(Calls.IsEmpty());
    // Validation comes before RecordHistory, so refused payloads leave no trace in the history.
    EXPECT_TRUE(Callbacks->GetHistory().IsEmpty());

    // Controls: a payload of another kind is not validated; a valid one goes through.
    Callbacks->EmitCallback(TAG_RZTest_Callback, FInstancedStruct::Make(FRZTestPlainStruct()));
    // This payload has a player and the bound type. Together with the plain struct before it, that
    // makes two calls of L.
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload());
    EXPECT_EQ(Calls.Num(), 2);
}

// The registrations alternate between script and native, so the expected order can come only from
// the two separate lists and not from the overall order of registering.
TEST_F(FRZCallbackSubsystemTest, NativeListenersRunNewestFirstThenScriptListenersOldestFirst)
{
    URZTestCallbackListener* S1 = Listener(TEXT("S1"));
    URZTestCallbackListener* S2 = Listener(TEXT("S2"));
    ASSERT_TRUE(Callbacks->RegisterCallback(TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>(), Script(S1)));
    ASSERT_TRUE(Native(TAG_RZTest_Callback, TEXT("L1")).IsSet());
    ASSERT_TRUE(Callbacks->RegisterCallback(TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>(), Script(S2)));
    ASSERT_TRUE(Native(TAG_RZTest_Callback, TEXT("L2")).IsSet());
    // Categories are exact: a parent's or a child's listeners hear nothing.
    ASSERT_TRUE(Native(TAG_RZTest_ChildCallback, TEXT("Child")).IsSet());

    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload());
    // L2 was registered after L1 and runs before it; the script listeners follow in the order S1,
    // S2.
    EXPECT_EQ(Calls, (TArray<FString>{TEXT("L2"), TEXT("L1"), TEXT("S1"), TEXT("S2")}));

    // An emission on a category nobody registered is recorded with no bindings and reaches nobody.
    Calls.Reset();
    Callbacks->EmitCallback(TAG_RZTest_OtherCallback, Payload());
    EXPECT_TRUE(Calls.IsEmpty());
    ASSERT_EQ(Callbacks->GetHistory().Num(), 2);
    const FRZ_CallbackHistoryRecord& First = Callbacks->GetHistory()[0];
    const FRZ_CallbackHistoryRecord& Second = Callbacks->GetHistory()[1];
    // Two native and two script registrations make 4. The listener on the child tag is counted
    // under its own category.
    EXPECT_EQ(First.BindingCount, 4);
    EXPECT_EQ(Second.BindingCount, 0);
    EXPECT_EQ(Second.Category, TAG_RZTest_OtherCallback);
    // Ids run on across categories, so the two records have neighbouring numbers.
    EXPECT_EQ(Second.Id, First.Id + 1);
    EXPECT_GT(First.Timestamp, int64(1600000000));
    EXPECT_EQ(First.Payload.GetScriptStruct(), StaticStruct<FRZTestCallbackPayload>());
}

// The newer listener runs first and, from inside the broadcast, removes the older one and emits on
// another category. Both must work without disturbing the broadcast in progress.
TEST_F(FRZCallbackSubsystemTest, ListenersMayUnregisterAndEmitFromInsideACall)
{
    const TOptional<FDelegateHandle> Older = Native(TAG_RZTest_Callback, TEXT("older"));
    ASSERT_TRUE(Older.IsSet());
    const TOptional<FDelegateHandle> Newer = Callbacks->RegisterNativeCallback(
        TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>(), FRZ_NativeCallbackDelegate::CreateLambda([&](UWorld*, const FInstancedStruct& In) {
            Calls.Add(TEXT("newer"));
            // The older listener has not run yet in this broadcast: removed now, it is not called.
            Callbacks->UnregisterNativeCallback(TAG_RZTest_Callback, Older.GetValue());
            // The outer payload has the value 0, so the nested emission happens. It goes to a
            // category without listeners and carries 1, so it cannot start a chain.
            if (In.Get<FRZTestCallbackPayload>().Value == 0) Callbacks->EmitCallback(TAG_RZTest_OtherCallback, Payload(1));
        }));
    ASSERT_TRUE(Newer.IsSet());
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload());
    EXPECT_EQ(Calls, TArray<FString>{TEXT("newer")});
    // The nested emission was recorded after the outer one.
    ASSERT_EQ(Callbacks->GetHistory().Num(), 2);
    EXPECT_EQ(Callbacks->GetHistory()[1].Category, TAG_RZTest_OtherCallback);
    // Two registrations less the older one, removed during the call, leave 1.
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 1);

    Calls.Reset();
    URZ_CallbackSubsystem::UnregisterNativeCallback(World, TAG_RZTest_Callback, Newer.GetValue());
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload(5));
    EXPECT_TRUE(Calls.IsEmpty());
    // The count reaches 0, while the category stays bound to its type.
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 0);
    EXPECT_TRUE(Callbacks->GetCallbackBindings().IsEmpty());
    // A handle given back twice changes nothing.
    Callbacks->UnregisterNativeCallback(TAG_RZTest_Callback, Newer.GetValue());
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 0);
}

// A is registered twice with OnCallback and once with OnOther on the first category, and once on
// the other category. Taking one OnCallback registration away must leave the remaining three
// alone.
TEST_F(FRZCallbackSubsystemTest, UnregisteringAScriptListenerTakesOnlyItsOwnCategorysRecord)
{
    URZTestCallbackListener* A = Listener(TEXT("A"));
    ASSERT_TRUE(Callbacks->RegisterCallback(TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>(), Script(A)));
    ASSERT_TRUE(Callbacks->RegisterCallback(TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>(), Script(A)));
    ASSERT_TRUE(Callbacks->RegisterCallback(TAG_RZTest_OtherCallback, StaticStruct<FRZTestCallbackPayload>(), Script(A)));
    ASSERT_TRUE(Callbacks->RegisterCallback(TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>(), Script(A, TEXT("OnOther"))));

    Callbacks->UnregisterCallback(TAG_RZTest_Callback, Script(A));
    // One of the two registrations goes; the other category's record and the other function stay.
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 2);
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_OtherCallback), 1);
    int32 RecordsOfCategory = 0;
    int32 RecordsOfOther = 0;
    // The records are counted by category, because a correct total alone would not show that the
    // right category lost one.
    for (const FRZ_CallbackBindingRecord& Record : Callbacks->GetCallbackBindings())
    {
        RecordsOfCategory += Record.Category == TAG_RZTest_Callback ? 1 : 0;
        RecordsOfOther += Record.Category == TAG_RZTest_OtherCallback ? 1 : 0;
    }
    EXPECT_EQ(RecordsOfCategory, 2);
    EXPECT_EQ(RecordsOfOther, 1);
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload());
    // One call from the remaining OnCallback registration and one from OnOther.
    EXPECT_EQ(Calls.Num(), 2);
    EXPECT_TRUE(Calls.Contains(TEXT("A")));
    EXPECT_TRUE(Calls.Contains(TEXT("A.Other")));

    // Unknown category or delegate: nothing changes.
    Callbacks->UnregisterCallback(TAG_RZTest_ChildCallback, Script(A));
    // B is a live listener that was never registered here, so the search finds no match and
    // returns early.
    Callbacks->UnregisterCallback(TAG_RZTest_Callback, Script(Listener(TEXT("B"))));
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 2);
    // Two records of the first category and one of the other.
    EXPECT_EQ(Callbacks->GetCallbackBindings().Num(), 3);
}

TEST_F(FRZCallbackSubsystemTest, ATriggerCallsItsDelegateOnlyForThePayloadsItAccepts)
{
    URZTestThresholdTrigger* Trigger = NewObject<URZTestThresholdTrigger>();
    Trigger->AddToRoot();
    Rooted.Add(Trigger);
    // Threshold and category are set before registering; RegisterTrigger asks the trigger for its
    // category at that moment.
    Trigger->Threshold = 3;
    Trigger->Category = TAG_RZTest_Callback;
    TArray<int32> Fired;
    const TOptional<FDelegateHandle> Handle = URZ_CallbackSubsystem::RegisterTrigger(
        Trigger, World, FRZ_OnCallbackTriggered::CreateLambda([&](const FInstancedStruct& In) { Fired.Add(In.Get<FRZTestCallbackPayload>().Value); }));
    ASSERT_TRUE(Handle.IsSet());
    // A plain native registration leaves Object empty. RegisterTrigger fills it in afterwards, so
    // the record leads back to the trigger.
    EXPECT_EQ(Callbacks->GetCallbackBindings().Last().Object.Get(), Trigger);
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload(1));
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload(3));
    // The value 1 is below the threshold of 3 and is rejected; 3 is equal to it and fires.
    EXPECT_EQ(Fired, TArray<int32>{3});

    // Without a world there is no subsystem to register with.
    EXPECT_FALSE(URZ_CallbackSubsystem::RegisterTrigger(Trigger, nullptr, FRZ_OnCallbackTriggered()).IsSet());
    URZ_CallbackSubsystem::UnregisterNativeCallback(World, Trigger->GetPayloadCategory(), Handle.GetValue());
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload(9));
    // The value 9 would pass the threshold, so its absence shows that the registration has gone.
    EXPECT_EQ(Fired, TArray<int32>{3});
}

// The category has no listeners and no bound type, so these emissions pass the type check and do
// nothing but fill the history.
TEST_F(FRZCallbackSubsystemTest, AFullHistoryReplacesItsNewestRecord)
{
    // Values 0 to 1023 fill the history. Each of the six emissions after them, 1024 to 1029,
    // replaces the record in the last place.
    for (int32 Index = 0; Index < 1030; ++Index) Callbacks->EmitCallback(TAG_RZTest_Callback, Payload(Index));
    const TArray<FRZ_CallbackHistoryRecord>& History = Callbacks->GetHistory();
    ASSERT_EQ(History.Num(), URZ_CallbackSubsystem::HistoryCapacity);
    EXPECT_EQ(History[0].Payload.Get<FRZTestCallbackPayload>().Value, 0);
    // The place before the last is never replaced, so it keeps the value it got while the history
    // was filling.
    EXPECT_EQ(History[1022].Payload.Get<FRZTestCallbackPayload>().Value, 1022);
    EXPECT_EQ(History[1023].Payload.Get<FRZTestCallbackPayload>().Value, 1029);
    // The id counts emissions, not places: the last of 1030 emissions has id 1030, although it
    // stands at index 1023.
    EXPECT_EQ(History[1023].Id, 1030);
}

// A native registration without a bound delegate is still a registration: it binds the category,
// is counted and recorded, and hands back a handle of none.
TEST_F(FRZCallbackSubsystemTest, AnUnboundNativeDelegateIsRecordedWithAHandleOfNone)
{
    const TOptional<FDelegateHandle> Handle =
        Callbacks->RegisterNativeCallback(TAG_RZTest_Callback, StaticStruct<FRZTestCallbackPayload>(), FRZ_NativeCallbackDelegate());
    // A set optional means the registration was accepted; whether the handle inside is usable is a
    // separate question, asked next.
    ASSERT_TRUE(Handle.IsSet());
    EXPECT_FALSE(Handle->IsValid());
    EXPECT_EQ(Callbacks->GetCallbackType(TAG_RZTest_Callback), StaticStruct<FRZTestCallbackPayload>());
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 1);
    ASSERT_EQ(Callbacks->GetCallbackBindings().Num(), 1);
    EXPECT_FALSE(Callbacks->GetCallbackBindings()[0].Handle.IsValid());
    // Nothing was added to the native list, so this reaches nobody, but the emission is still
    // recorded.
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload());
    ASSERT_EQ(Callbacks->GetHistory().Num(), 1);
    // The history takes the number of registrations, not of listeners that can be called, so the
    // unbound one is included.
    EXPECT_EQ(Callbacks->GetHistory().Last().BindingCount, 1);
}

// The static form finds the subsystem through any object of its world.
TEST_F(FRZCallbackSubsystemTest, NativeListenersLeaveThroughAnObjectOfTheirWorld)
{
    const TOptional<FDelegateHandle> Handle = Native(TAG_RZTest_Callback, TEXT("L"));
    ASSERT_TRUE(Handle.IsSet());
    // Without a context object Get returns null and the call ends there, leaving the handle usable
    // for the next attempt.
    URZ_CallbackSubsystem::UnregisterNativeCallback(nullptr, TAG_RZTest_Callback, *Handle);
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 1) << "no world, nothing changes";
    // The player was spawned in the fixture's world, so Get reaches the same subsystem through it.
    URZ_CallbackSubsystem::UnregisterNativeCallback(Player, TAG_RZTest_Callback, *Handle);
    EXPECT_EQ(Callbacks->GetBindingCount(TAG_RZTest_Callback), 0);
    EXPECT_TRUE(Callbacks->GetCallbackBindings().IsEmpty());
    Callbacks->EmitCallback(TAG_RZTest_Callback, Payload());
    // The emission has a valid payload of the bound type, so an empty list shows that the listener
    // itself has left.
    EXPECT_TRUE(Calls.IsEmpty());
}
