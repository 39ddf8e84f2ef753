// What scripts reach of the callback system: the world's subsystem, registering a script method on a
// category, emitting and unregistering; the script trigger base's events. A script listener class
// registers on the debug category and hears one emission, and none after it unregistered.

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "RZCallbackTags.h"
#include "RZ_CallbackObjects.h"
#include "RZ_CallbackSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UnrealType.h"

#include <angelscript.h>

#include <gtest/gtest.h>

namespace
{
// The subsystem's four script calls (native listeners and triggers register natively) and the
// script trigger base's events.
const FScriptNameEntry CallbackNames[] = {
    {"URZ_CallbackSubsystem", "Get", EScriptName::Function},
    {"URZ_CallbackSubsystem", "RegisterCallback", EScriptName::Function},
    {"URZ_CallbackSubsystem", "UnregisterCallback", EScriptName::Function},
    {"URZ_CallbackSubsystem", "EmitCallback", EScriptName::Function},
    {"URZ_CallbackObjectAngelscriptBase", "K2_ProcessCallback", EScriptName::Override},
    {"URZ_CallbackObjectAngelscriptBase", "K2_DescribeCallback", EScriptName::Override},
    {"URZ_CallbackObjectAngelscriptBase", "K2_GetPayloadCategory", EScriptName::Override},
    {"URZ_CallbackObjectAngelscriptBase", "K2_GetPayloadType", EScriptName::Override},
    {"URZ_CallbackObjectAngelscriptBase", "K2_Validate", EScriptName::Override},
};
// Each entry pairs a class with a snippet in which Self stands for an object of that class. The
// snippets exercise signatures, not results: RegisterCallback with a null type would return false
// at run time, and EmitCallback would ignore the empty payload.
const FScriptReachEntry CallbackReach[] = {
    {"UWorld", "URZ_CallbackSubsystem@ S = RZ_CallbackSubsystem::Get(Self);"},
    {"URZ_CallbackSubsystem", "FRZ_K2CallbackDelegate D; bool B = Self.RegisterCallback(FGameplayTag(), null, D); Self.UnregisterCallback(FGameplayTag(), D);"},
    {"URZ_CallbackSubsystem", "FInstancedStruct Payload; Self.EmitCallback(FGameplayTag(), Payload);"},
};

// A script trigger overrides the base's events.
const char* const TriggerScript = R"(
class UScriptTrigger : URZ_CallbackObjectAngelscriptBase
{
    bool K2_ProcessCallback(UObject@ WorldContext, const FInstancedStruct&in Payload) const override { return false; }
    FText K2_DescribeCallback(UObject@ WorldContext) const override { return FText(); }
    FGameplayTag K2_GetPayloadCategory() const override { return FGameplayTag(); }
    void K2_Validate(FRZ_ValidationContext&out ValidationContext) const override {}
}
)";

// Listen and Stop report through distinct numbers, so a failing test shows how far the script
// came: 0 means no subsystem, 1 a refused registration, 2 an accepted one, and 3 that Stop ran to
// its end. ListenerDelegate builds a new delegate at each call, so Stop depends on
// UnregisterCallback matching by object and function name.
const char* const ListenerScript = R"(
class UScriptCallbackListener : UObject
{
    UPROPERTY() int Heard = 0;
    UPROPERTY() bool bSawWorld = false;
    void OnCallback(UWorld@ World, const FInstancedStruct&in Payload)
    {
        Heard += 1;
        bSawWorld = World !is null;
    }
}

FGameplayTag DebugCategory()
{
    FGameplayTag Category;
    Category.TagName = FName("RZ.Callback.DebugCallback");
    return Category;
}

FRZ_K2CallbackDelegate ListenerDelegate(UObject@ Listener)
{
    FRZ_K2CallbackDelegate Delegate;
    Delegate.BindUFunction(Listener, FName("OnCallback"));
    return Delegate;
}

int Listen(UObject@ Listener, UWorld@ World, UScriptStruct@ Type)
{
    URZ_CallbackSubsystem@ Callbacks = RZ_CallbackSubsystem::Get(World);
    if (Callbacks is null) return 0;
    return Callbacks.RegisterCallback(DebugCategory(), Type, ListenerDelegate(Listener)) ? 2 : 1;
}

int Stop(UObject@ Listener, UWorld@ World, UScriptStruct@ Type)
{
    RZ_CallbackSubsystem::Get(World).UnregisterCallback(DebugCategory(), ListenerDelegate(Listener));
    return 3;
}
)";
}

TEST(CallbackSystemScripts, EveryNameTheCallbackSystemGivesScriptsIsReachable)
{
    // Comparing with an empty array, instead of testing for emptiness, lets a failure print the
    // names that are out of reach.
    EXPECT_EQ(FindNamesScriptsCannotReach(CallbackNames), TArray<FString>());
}

TEST(CallbackSystemScripts, EveryNameTheCallbackSystemGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("CallbackReach"), CallbackReach));
    EXPECT_TRUE(Host.LoadModuleSource(TEXT("Triggers"), TEXT("Triggers.as"), TriggerScript));
    // Loading the module does not prove that a method replaced the event of the base class, so two
    // of the overrides are looked up by name as well.
    EXPECT_TRUE(Host.DoesScriptOverride(Host.FindScriptClass(TEXT("UScriptTrigger")), TEXT("K2_ProcessCallback")));
    EXPECT_TRUE(Host.DoesScriptOverride(Host.FindScriptClass(TEXT("UScriptTrigger")), TEXT("K2_Validate")));
}

// Runs the whole path with a real world: a script registers, C++ emits, the script unregisters,
// C++ emits again. The listener's own counter tells the outcome.
TEST(CallbackSystemScripts, AScriptListenerHearsTheCategoryItRegistered)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ScriptCallbackMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    // A failed ASSERT returns from the test at once, so the world is ended by a destructor. The
    // script host is declared later and is therefore destroyed before the world.
    struct FWorldEnd
    {
        UWorld* World;
        ~FWorldEnd()
        {
            World->DestroyWorld(false);
            CollectGarbage();
        }
    } WorldEnd{World};
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(World);
    ASSERT_NE(Callbacks, nullptr);
    // The debug payload inherits the base validation, which needs a live player; without this
    // actor the emissions below would be logged and dropped.
    APlayerState* Player = World->SpawnActor<APlayerState>();
    ASSERT_NE(Player, nullptr);

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Listeners"), TEXT("Listeners.as"), ListenerScript));
    UClass* ListenerClass = Host.FindScriptClass(TEXT("UScriptCallbackListener"));
    ASSERT_NE(ListenerClass, nullptr);
    UObject* Listener = NewObject<UObject>(World, ListenerClass);
    UScriptStruct* Type = StaticStruct<FRZ_CallbackSubsystemDebugPayloadType>();
    // The two functions share one parameter list, so both calls can pass the same arguments,
    // although Stop has no use for the type.
    const char* const Listen = "int Listen(UObject@, UWorld@, UScriptStruct@)";
    const char* const Stop = "int Stop(UObject@, UWorld@, UScriptStruct@)";
    // The value 2 means that the subsystem was found and the registration accepted. The fallback
    // of -1 is none of the script's own results, so a call that yields no value cannot pass.
    ASSERT_EQ(RunScriptIntFunction(Host, TEXT("Listeners"), Listen, {Listener, World, Type}).Get(-1), 2);

    FRZ_CallbackSubsystemDebugPayloadType Payload;
    Payload.PlayerContext = Player;
    Payload.Message = TEXT("hello");
    Callbacks->EmitCallback(RZCallbackTags::RZ_Callback_DebugCallback, FInstancedStruct::Make(Payload));
    // The listener class exists only in script, so its fields have no C++ members and are read
    // through reflection.
    const FProperty* Heard = ListenerClass->FindPropertyByName(TEXT("Heard"));
    ASSERT_NE(Heard, nullptr);
    EXPECT_EQ(*Heard->ContainerPtrToValuePtr<int32>(Listener), 1);
    EXPECT_TRUE(*ListenerClass->FindPropertyByName(TEXT("bSawWorld"))->ContainerPtrToValuePtr<bool>(Listener));

    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Listeners"), Stop, {Listener, World, Type}).Get(-1), 3);
    Callbacks->EmitCallback(RZCallbackTags::RZ_Callback_DebugCallback, FInstancedStruct::Make(Payload));
    // Still 1 from the first emission: the second one passed validation and the type check but
    // found no listener.
    EXPECT_EQ(*Heard->ContainerPtrToValuePtr<int32>(Listener), 1);
}
