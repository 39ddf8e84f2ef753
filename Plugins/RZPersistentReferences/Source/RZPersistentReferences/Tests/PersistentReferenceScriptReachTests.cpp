// What scripts reach of the persistent references: the registry's binding operations, the binding
// and reference records, the observation, and the two script reference types. A script publishes an
// actor under an identity, watches the reference and withdraws it.

#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "PersistentReferenceTestTypes.h"
#include "RZ_ReferenceSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// The registry's binding operations (its end-of-play handler and the resolution are native), the
// reference and binding records, and the observation's functions and event. The two script
// reference types are script types of their own, compiled in the table below.
const FScriptNameEntry ReferenceNames[] = {
    {"URZ_ReferenceSubsystem", "BeginBinding", EScriptName::Function},
    {"URZ_ReferenceSubsystem", "BeginSavedBinding", EScriptName::Function},
    {"URZ_ReferenceSubsystem", "Publish", EScriptName::Function},
    {"URZ_ReferenceSubsystem", "Withdraw", EScriptName::Function},
    {"URZ_ReferenceSubsystem", "RemovePermanently", EScriptName::Function},
    {"FRZ_PersistentReference", "Id", EScriptName::AssignableProperty},
    {"FRZ_ReferenceBinding", "Id", EScriptName::Property},
    {"FRZ_ReferenceBinding", "Generation", EScriptName::Property},
    {"URZ_ReferenceObservation", "GetStatus", EScriptName::Function},
    {"URZ_ReferenceObservation", "IsActive", EScriptName::Function},
    {"URZ_ReferenceObservation", "Stop", EScriptName::Function},
    {"URZ_ReferenceObservation", "OnChanged", EScriptName::Event},
};
// The registry is a world subsystem, so its rows use it through Self like any other object;
// sharing the constant keeps both rows on exactly one spelling of the class name.
constexpr const char* Registry = "URZ_ReferenceSubsystem";
// Each row pairs a type name with script statements in which Self is a value of that type.
// Together the rows use each name listed in ReferenceNames, both template types and all eight
// status values. The row for FRZ_PersistentReference writes Id back because that field is listed
// as assignable; the row for the binding only reads its two fields. A new name in the list above
// needs a statement here as well, since the two tables are checked separately.
const FScriptReachEntry ReferenceReach[] = {
    {Registry, "FRZ_PersistentReference R; FRZ_ReferenceBinding B = Self.BeginBinding(null, R); FRZ_ReferenceBinding S = Self.BeginSavedBinding(null);"},
    {Registry, "FRZ_ReferenceBinding B; bool P = Self.Publish(B) || Self.Withdraw(B) || Self.RemovePermanently(B);"},
    {"FRZ_ReferenceBinding", "FGuid Id = Self.Id; int64 G = Self.Generation;"},
    {"FRZ_PersistentReference", "FGuid Id = Self.Id; Self.Id = Id;"},
    {"URZ_ReferenceObservation", "ERZ_ReferenceStatus S = Self.GetStatus(); bool A = Self.IsActive(); Self.Stop(); Self.OnChanged.AddUFunction(null, FName(\"X\"));"},
    {"AActor", "TPersistentRef<AActor> R(Self); TPersistentRef<AActor> C(R); TPersistentRef<AActor> G(R.GetIdentity()); R = G; bool E = R == C || R.IsEmpty(); uint H = R.GetTypeHash(); R.Reset();"},
    {"AActor", "TPersistentRef<AActor> R(Self); ERZ_ReferenceStatus S = R.Inspect(Self); AActor@ A = R.Resolve(Self); URZ_ReferenceObservation@ O = R.Observe(Self);"},
    {"AActor", "TActorWithComponentRef<AActor, UActorComponent> R(Self); AActor@ A = R.ResolveActor(Self); UActorComponent@ C = R.ResolveComponent(Self); ERZ_ReferenceStatus S = R.Inspect(Self);"},
    {"AActor", "ERZ_ReferenceStatus S = ERZ_ReferenceStatus::Empty; S = ERZ_ReferenceStatus::Unavailable; S = ERZ_ReferenceStatus::Initializing; S = ERZ_ReferenceStatus::TypeMismatch;"},
    {"AActor", "ERZ_ReferenceStatus S = ERZ_ReferenceStatus::MissingComponent; S = ERZ_ReferenceStatus::AmbiguousComponent; S = ERZ_ReferenceStatus::Available; S = ERZ_ReferenceStatus::Removed;"},
};

// A negative result tells which step refused: -1 for binding or publishing, -2 for observing, -3
// for withdrawing. The watcher is added after Publish and Observe, so its counter sees only what
// happens later, which here is the withdrawal. The identity of four sevens is repeated by the
// native check at the end of the test that runs this script.
const char* const PublisherScript = R"(
class UReferenceWatcher : UObject
{
    UPROPERTY() int Changes = 0;
    void Changed() { Changes += 1; }
}

// Publishes the target under an identity, watches it from the consumer and withdraws it: the
// statuses seen, as digits (published, withdrawn).
int PublishWatchWithdraw(URZ_ReferenceSubsystem@ Registry, AActor@ Target, AActor@ Consumer, UObject@ Watcher)
{
    FRZ_PersistentReference Identity;
    Identity.Id.A = 7; Identity.Id.B = 7; Identity.Id.C = 7; Identity.Id.D = 7;
    FRZ_ReferenceBinding Binding = Registry.BeginBinding(Target, Identity);
    if (Binding.Generation == 0 || !Registry.Publish(Binding)) return -1;
    TPersistentRef<AActor> Reference(Identity.Id);
    URZ_ReferenceObservation@ Watch = Reference.Observe(Consumer);
    if (Watch is null) return -2;
    Watch.OnChanged.AddUFunction(Watcher, FName("Changed"));
    int Published = int(Reference.Inspect(Consumer));
    if (!Registry.Withdraw(Binding)) return -3;
    return Published * 10 + int(Reference.Inspect(Consumer));
}
)";
}

TEST(PersistentReferenceScripts, EveryNameTheReferencesGiveScriptsIsReachable)
{
    // The helper gives back the names it could not find, so comparing with an empty array shows
    // the missing ones in the failure text, where a plain true or false would not.
    EXPECT_EQ(FindNamesScriptsCannotReach(ReferenceNames), TArray<FString>());
}

TEST(PersistentReferenceScripts, EveryNameThePersistentReferencesGiveScriptsCompiles)
{
    // A script host is enough here: no engine loop is started and no world exists, because the
    // snippets are judged by whether they compile.
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ReferenceReach"), ReferenceReach));
}

TEST(PersistentReferenceScripts, AScriptPublishesWatchesAndWithdrawsAReference)
{
    // The loop comes first because the world, its registry and both actors are taken from it.
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    UWorld* World = Loop.GetWorld();
    URZ_ReferenceSubsystem* Registry = World->GetSubsystem<URZ_ReferenceSubsystem>();
    AActor* Target = World->SpawnActor(AActor::StaticClass());
    AActor* Consumer = World->SpawnActor(AActor::StaticClass());
    ASSERT_NE(Registry, nullptr);
    ASSERT_NE(Target, nullptr);
    ASSERT_NE(Consumer, nullptr);
    {
        // The host lives in this inner block, so it is destroyed before the native resolution and
        // Loop.Exit further down.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Publisher"), TEXT("Publisher.as"), PublisherScript));
        UClass* WatcherClass = Host.FindScriptClass(TEXT("UReferenceWatcher"));
        ASSERT_NE(WatcherClass, nullptr);
        // The watcher's class exists only in the script, so the object is created from the UClass
        // found by name and held as a plain UObject, with the consumer as its outer.
        UObject* Watcher = NewObject<UObject>(Consumer, WatcherClass);
        // The function is looked up by its full declaration, so this text has to change together
        // with the script's signature, and the arguments follow its order. The optional result
        // keeps a call that gave no value apart from the script's own negative codes.
        const TOptional<int32> Statuses = RunScriptIntFunction(
            Host, TEXT("Publisher"), "int PublishWatchWithdraw(URZ_ReferenceSubsystem@, AActor@, AActor@, UObject@)", {Registry, Target, Consumer, Watcher});
        // Available is 6 and Unavailable is 1, so the expected value is 6 * 10 + 1 = 61.
        EXPECT_EQ(Statuses, TOptional<int32>(int32(ERZ_ReferenceStatus::Available) * 10 + int32(ERZ_ReferenceStatus::Unavailable)));
        // The counter has no C++ member to read; the reflected property supplies its type and its
        // place inside the watcher.
        const FIntProperty* Changes = CastField<FIntProperty>(WatcherClass->FindPropertyByName(TEXT("Changes")));
        ASSERT_NE(Changes, nullptr);
        EXPECT_EQ(*Changes->ContainerPtrToValuePtr<int32>(Watcher), 1) << "the withdrawal changed the observed answer once";
    }
    // The same identity asked natively gives the status the script saw last. It is Unavailable and
    // not Removed, because the script withdrew the binding and did not remove it for good.
    EXPECT_EQ(Registry->Resolve(FGuid(7, 7, 7, 7), AActor::StaticClass(), nullptr).Status, ERZ_ReferenceStatus::Unavailable);
    Loop.Exit();
}
