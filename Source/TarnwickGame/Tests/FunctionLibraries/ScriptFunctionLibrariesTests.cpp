// The small libraries that give scripts engine facilities: actor ordering, component look-up,
// class and asset loading, montage timing. Each operation is called from a script too.

#include "Animation/AnimMontage.h"
#include "Animation/AnimSequence.h"
#include "Components/SceneComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "FunctionLibraries/RZ_ActorFunctionLibrary.h"
#include "FunctionLibraries/RZ_AnimationFunctionLibrary.h"
#include "FunctionLibraries/RZ_AssetManagerFunctionLibrary.h"
#include "FunctionLibraries/RZ_ClassFunctionLibrary.h"
#include "FunctionLibraries/RZ_ComponentFunctionLibrary.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// An actor standing where its scene root is.
class ATwLibraryMarker : public AActor
{
    DECLARE_CLASS(ATwLibraryMarker, AActor)

public:
    ATwLibraryMarker()
    {
        // The root holds the actor's place: the transform handed to SpawnActor needs a component
        // to land on. Without it each marker would count as standing at the origin, as the
        // rootless actor in the ordering test does, and distances between markers would all be
        // zero.
        Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        RootComponent = Root.Get();
    }
    TObjectPtr<USceneComponent> Root;
};
IMPLEMENT_CLASS(ATwLibraryMarker).Property("Root", &ThisClass::Root, CPF_None);

// Counts the finished loads it is told about.
class UTwLoadListener : public UObject
{
    DECLARE_CLASS(UTwLoadListener, UObject)

public:
    UTwLoadListener() = default;
    void OnLoaded()
    {
        // Two counts of the same call: one dies with the listener, the other can still be read
        // after the listener has been collected.
        ++Calls;
        ++AllCalls;
    }
    int32 Calls = 0;
    // Shared by all listeners and not set back between tests, so a test compares it with a value
    // it took beforehand rather than with zero.
    static inline int32 AllCalls = 0;
};
// Delegates find the handler by this name: both the C++ helper and the scripts bind with FName
// "OnLoaded". A rename here has to be made in those strings too, as no compiler check ties them
// together.
IMPLEMENT_CLASS(UTwLoadListener).Function("OnLoaded", &ThisClass::OnLoaded, FUNC_None);

namespace
{
// Each row pairs the type of Self with a snippet that uses it. The snippets spell the libraries
// without the leading U, and some signatures differ from C++: the montage calls return a bool and
// fill a double passed in, where C++ returns a TOptional<double>. A changed binding shows up here
// as a snippet that no longer compiles.
const FScriptReachEntry ScriptLibrariesReach[] = {
    {"AActor", "array<AActor@> A; A.insertLast(Self); array<AActor@> O = RZ_ActorFunctionLibrary::OrderByDistance(Self, A);"},
    {"AActor", "UActorComponent@ C = RZ_ComponentFunctionLibrary::GetExpected(SceneComponent::StaticClass(), Self, true); RZ_ComponentFunctionLibrary::RegisterComponent(C);"},
    {"AActor", "UClass@ C = RZ_ClassFunctionLibrary::LoadClass_Synchronous_DoNotOveruseThis(Actor::StaticClass());"},
    {"UAnimMontage", "double L; double S; bool B = RZ_AnimationFunctionLibrary::GetMontageSectionLength(Self, FName(\"Loop\"), L) && RZ_AnimationFunctionLibrary::GetMontageSectionStartTime(Self, FName(\"Loop\"), S);"},
    {"UAnimSequence", "array<FAnimNotifyEvent> N = RZ_AnimationFunctionLibrary::GetAnimNotifies(Self); float T = RZ_AnimationFunctionLibrary::GetAnimNotifyTriggerTime(N[0]) + RZ_AnimationFunctionLibrary::GetAnimNotifyTriggerEndTime(N[0]);"},
    {"FAnimNotifyEvent", "FName N = Self.NotifyName;"},
    {"UObject", "array<UObject@> A; FOnAsyncLoadComplete D; D.BindUFunction(Self, FName(\"OnLoaded\")); RZ_AssetManagerFunctionLibrary::AsyncLoadAssets(A, D);"},
    {"UObject", "array<UObject@> L; FPrimaryAssetType T; bool B = RZ_AssetManagerFunctionLibrary::GetPrimaryAssetObjectList(T, L);"},
    {"URZ_LocalizationDeveloperSettings", "FName Id = Self.GetStringTableIdFromReferencedData(FName(\"Settings\"));"},
};

// These rows use the C++ class names, with the U, unlike the snippets above. A newly exposed
// operation belongs in both tables: here for its name, above for a call with real argument types.
const FScriptNameEntry ScriptLibrariesNames[] = {
    {"URZ_ActorFunctionLibrary", "OrderByDistance", EScriptName::Function},
    {"URZ_ComponentFunctionLibrary", "GetExpected", EScriptName::Function},
    {"URZ_ComponentFunctionLibrary", "RegisterComponent", EScriptName::Function},
    {"URZ_ClassFunctionLibrary", "LoadClass_Synchronous_DoNotOveruseThis", EScriptName::Function},
    {"URZ_AnimationFunctionLibrary", "GetAnimNotifies", EScriptName::Function},
    {"URZ_AnimationFunctionLibrary", "GetAnimNotifyTriggerTime", EScriptName::Function},
    {"URZ_AnimationFunctionLibrary", "GetAnimNotifyTriggerEndTime", EScriptName::Function},
    {"URZ_AnimationFunctionLibrary", "GetMontageSectionLength", EScriptName::Function},
    {"URZ_AnimationFunctionLibrary", "GetMontageSectionStartTime", EScriptName::Function},
    {"URZ_AssetManagerFunctionLibrary", "AsyncLoadAssets", EScriptName::Function},
    {"URZ_AssetManagerFunctionLibrary", "GetPrimaryAssetObjectList", EScriptName::Function},
    {"URZ_LocalizationDeveloperSettings", "GetStringTableIdFromReferencedData", EScriptName::Function},
};

class FTwScriptLibrariesWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The world has to be created and initialised before a test body spawns anything into it,
        // so both happen here, afresh for each test.
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TwScriptLibrariesMap")));
        World->InitWorld();
    }
    void TearDown() override
    {
        if (World) World->DestroyWorld(false);
        // Destroying the world leaves its actors to the collector. Collecting at once keeps one
        // test's objects from lingering into the next.
        CollectGarbage();
    }
    // Only the location varies; rotation and scale are the defaults of FTransform.
    AActor* Marker(const FVector& Where) { return World->SpawnActor<ATwLibraryMarker>(ATwLibraryMarker::StaticClass(), FTransform(Where)); }

    UWorld* World = nullptr;
};
}

TEST(TwScriptLibraries, EveryOperationScriptsCallCompilesAndIsReachable)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ScriptLibrariesReach"), ScriptLibrariesReach));
    // The call answers the names it could not reach, so an empty array is the pass, and a failure
    // prints the offending names.
    EXPECT_EQ(FindNamesScriptsCannotReach(ScriptLibrariesNames), TArray<FString>());
}

TEST_F(FTwScriptLibrariesWorld, OrderByDistanceHandsBackTheActorsNearestFirst)
{
    // Measured from X = 1000, Near at 900 is 100 away, the rootless actor at the origin 1000 and
    // Far 4000. The source is deliberately off the origin: measured from the origin the rootless
    // actor would come first instead of second.
    AActor* Source = Marker(FVector(1000.0, 0.0, 0.0));
    AActor* Far = Marker(FVector(5000.0, 0.0, 0.0));
    AActor* Near = Marker(FVector(900.0, 0.0, 0.0));
    // Without a root an actor counts as standing at the origin.
    AActor* Rootless = World->SpawnActor<AActor>();
    ASSERT_NE(Rootless, nullptr);
    // The case table relies on this actor having no root. If plain actors gained one, the expected
    // order would no longer show what it is meant to show.
    ASSERT_EQ(Rootless->GetRootComponent(), nullptr);

    struct FCase
    {
        const char* What;
        AActor* Source;
        TArray<AActor*> Input;
        TArray<AActor*> Expected;
    };
    // The input order Far, Near, Rootless differs from the sorted order, so the null source row
    // can tell an untouched array from a sorted one. In the last row the source is part of the
    // input: its distance is 0 against 4100 for Near, and it is kept in the result rather than
    // filtered out.
    const FCase Cases[] = {
        {"nearest first", Source, {Far, Near, Rootless}, {Near, Rootless, Far}},
        {"no source keeps the order", nullptr, {Far, Near, Rootless}, {Far, Near, Rootless}},
        {"one actor", Source, {Far}, {Far}},
        {"none", Source, {}, {}},
        {"the source itself comes first", Far, {Near, Far}, {Far, Near}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(URZ_ActorFunctionLibrary::OrderByDistance(Case.Source, Case.Input), Case.Expected);
    }

    FScriptHost Host;
    // The script packs the order into one integer, a digit per actor: Far is 1, Near is 2,
    // anything else 3. Near, Rootless, Far becomes 2, then 23, then 231. A lost actor would
    // shorten the number, and a change to the caller's array would make it negative.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Order"), TEXT("Order.as"), R"(
        int Order(AActor@ Source, AActor@ Far, AActor@ Near, AActor@ Rootless)
        {
            array<AActor@> Actors;
            Actors.insertLast(Far);
            Actors.insertLast(Near);
            Actors.insertLast(Rootless);
            array<AActor@> Ordered = RZ_ActorFunctionLibrary::OrderByDistance(Source, Actors);
            int Code = 0;
            for (uint I = 0; I < Ordered.length(); ++I)
                Code = Code * 10 + (Ordered[I] is Far ? 1 : (Ordered[I] is Near ? 2 : 3));
            // The caller's own array is left as it was.
            return Actors[0] is Far ? Code : -Code;
        }
    )"));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Order"), "int Order(AActor@, AActor@, AActor@, AActor@)", {Source, Far, Near, Rootless}),
              TOptional<int32>(231));
}

TEST_F(FTwScriptLibrariesWorld, GetExpectedFindsALiveComponentOrLogsTheMissAtTheAskedLevel)
{
    AActor* WithRoot = Marker(FVector::ZeroVector);
    AActor* Bare = World->SpawnActor<AActor>();
    ASSERT_NE(Bare, nullptr);
    // The root component itself must come back, not just some component of the class; asking with
    // true makes no difference when there is something to find.
    EXPECT_EQ(URZ_ComponentFunctionLibrary::GetExpected(USceneComponent::StaticClass(), WithRoot, true), WithRoot->GetRootComponent());

    // The flag picks the level of the message: false gives a warning, true an error. NotLevel is
    // the other of the two, to show that the miss is logged at one level and not at both.
    struct FCase
    {
        bool bEnsure;
        ELogVerbosity::Type Level;
        ELogVerbosity::Type NotLevel;
    };
    for (const FCase& Case : {FCase{false, ELogVerbosity::Warning, ELogVerbosity::Error}, FCase{true, ELogVerbosity::Error, ELogVerbosity::Warning}})
    {
        SCOPED_TRACE(Case.bEnsure);
        // A fresh capture for each case; a shared one would still hold the first case's warning
        // when the second case checks that there is none.
        FLogCapture Log;
        EXPECT_EQ(URZ_ComponentFunctionLibrary::GetExpected(USceneComponent::StaticClass(), Bare, Case.bEnsure), nullptr);
        // The expected text carries the reflected class names, without the U or A prefix, and the
        // actor's own name, which the world chose at spawn and so has to be read back.
        const FString Message = FString::Printf(TEXT("Component of class 'SceneComponent' was not found on actor '%s' (of class 'Actor')"), *Bare->GetName());
        EXPECT_TRUE(Log.Contains(FName(TEXT("LogTarnwick")), Case.Level, Message));
        EXPECT_FALSE(Log.Contains(Message, Case.NotLevel));
    }
    // A missing actor or class is a miss, not a crash.
    FLogCapture Log;
    // Two misses, one without an actor and one without a class. With the flag false each logs a
    // warning, hence the count of 2 below.
    EXPECT_EQ(URZ_ComponentFunctionLibrary::GetExpected(USceneComponent::StaticClass(), nullptr, false), nullptr);
    EXPECT_EQ(URZ_ComponentFunctionLibrary::GetExpected(nullptr, WithRoot, false), nullptr);
    EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 2);

    // A component marked for destruction is not handed out.
    WithRoot->GetRootComponent()->DestroyComponent();
    // The actor pointer is still good here, since only its component was destroyed. This step
    // comes after the other uses of WithRoot because from now on nothing can be found on it.
    EXPECT_EQ(URZ_ComponentFunctionLibrary::GetExpected(USceneComponent::StaticClass(), WithRoot, false), nullptr);

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Expected"), TEXT("Expected.as"), R"(
        int Find(AActor@ Actor)
        {
            UActorComponent@ Found = RZ_ComponentFunctionLibrary::GetExpected(SceneComponent::StaticClass(), Actor, false);
            return Found is null ? 0 : 1;
        }
    )"));
    // A new marker is needed for the script's positive case, as the first one has just lost its
    // root. Bare serves again as the actor with nothing to find.
    AActor* Other = Marker(FVector::ZeroVector);
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Expected"), "int Find(AActor@)", {Other}), TOptional<int32>(1));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Expected"), "int Find(AActor@)", {Bare}), TOptional<int32>(0));
}

TEST_F(FTwScriptLibrariesWorld, RegisterComponentRegistersALiveComponentOnly)
{
    AActor* Owner = World->SpawnActor<AActor>();
    ASSERT_NE(Owner, nullptr);
    USceneComponent* Added = NewObject<USceneComponent>(Owner);
    // NewObject gives the component an owner but does not register it. Pinning that down first
    // means the true result at the end can only come from the library call.
    ASSERT_FALSE(Added->IsRegistered());
    // There is no result to compare: a null component has to be passed over, and reaching the next
    // line is the check.
    URZ_ComponentFunctionLibrary::RegisterComponent(nullptr);

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Register"), TEXT("Register.as"), R"(
        int Register(UActorComponent@ Component)
        {
            RZ_ComponentFunctionLibrary::RegisterComponent(Component);
            return Component.IsRegistered() ? 1 : 0;
        }
    )"));
    // The script returns the state as it sees it right after the call; the C++ check that follows
    // confirms it on the same object.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Register"), "int Register(UActorComponent@)", {Added}), TOptional<int32>(1));
    EXPECT_TRUE(Added->IsRegistered());
}

TEST(TwScriptLibraries, LoadClassAnswersAClassOnlyAndNullForEmptyOrMissingReferences)
{
    EXPECT_EQ(URZ_ClassFunctionLibrary::LoadClass_Synchronous_DoNotOveruseThis(TSoftClassPtr<UObject>(AActor::StaticClass())), AActor::StaticClass());
    EXPECT_EQ(URZ_ClassFunctionLibrary::LoadClass_Synchronous_DoNotOveruseThis(TSoftClassPtr<UObject>()), nullptr);
    // The path is well formed and uses the _C ending of a Blueprint's generated class, but nothing
    // exists there. The load has to fail quietly with null.
    EXPECT_EQ(URZ_ClassFunctionLibrary::LoadClass_Synchronous_DoNotOveruseThis(
                  TSoftClassPtr<UObject>(FSoftObjectPath(TEXT("/Game/Nowhere/TwNoSuchThing.TwNoSuchThing_C")))),
              nullptr);
    // A reference to an object that is not a class.
    UObject* NotAClass = NewObject<UTwLoadListener>(GetTransientPackage());
    // The listener exists in memory, so its path can be resolved. Null must therefore come from
    // rejecting an object that is not a class, a different route from the missing path above.
    EXPECT_EQ(URZ_ClassFunctionLibrary::LoadClass_Synchronous_DoNotOveruseThis(TSoftClassPtr<UObject>(FSoftObjectPath(NotAClass))), nullptr);

    FScriptHost Host;
    // Where C++ wraps the class in a TSoftClassPtr, the script passes the class directly.
    // Comparing with "is" asks for the very same class object.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Classes"), TEXT("Classes.as"), R"(
        int Load()
        {
            UClass@ Loaded = RZ_ClassFunctionLibrary::LoadClass_Synchronous_DoNotOveruseThis(Actor::StaticClass());
            return Loaded is Actor::StaticClass() ? 1 : 0;
        }
    )"));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Classes"), "int Load()"), TOptional<int32>(1));
}

TEST(TwScriptLibraries, MontageSectionTimesAreUnsetForAMissingSectionOrMontage)
{
    UAnimMontage* Montage = NewObject<UAnimMontage>(GetTransientPackage());
    Montage->SequenceLength = 2.0f;
    // A section runs from its start to the start of the next one, the last to the end of the
    // montage. Intro covers 0 to 0.5; Loop covers 0.5 to 2.0 and is 1.5 long.
    Montage->CompositeSections = {{FName(TEXT("Intro")), 0.0f}, {FName(TEXT("Loop")), 0.5f}};

    EXPECT_EQ(URZ_AnimationFunctionLibrary::GetMontageSectionLength(Montage, FName(TEXT("Loop"))), TOptional<double>(1.5));
    EXPECT_EQ(URZ_AnimationFunctionLibrary::GetMontageSectionStartTime(Montage, FName(TEXT("Loop"))), TOptional<double>(0.5));
    // A start of 0.0 is a real answer. That is why a missing section is reported as an unset
    // optional, not as zero: callers have to ask IsSet before using the value.
    EXPECT_EQ(URZ_AnimationFunctionLibrary::GetMontageSectionStartTime(Montage, FName(TEXT("Intro"))), TOptional<double>(0.0));
    EXPECT_FALSE(URZ_AnimationFunctionLibrary::GetMontageSectionStartTime(Montage, FName(TEXT("Outro"))).IsSet());
    EXPECT_FALSE(URZ_AnimationFunctionLibrary::GetMontageSectionLength(Montage, FName(TEXT("Outro"))).IsSet());
    EXPECT_FALSE(URZ_AnimationFunctionLibrary::GetMontageSectionLength(nullptr, FName(TEXT("Loop"))).IsSet());

    FScriptHost Host;
    // Each early return has its own negative code, so a failure says which call went wrong. The
    // last one turns the test round: a missing section must answer false. On success the length
    // gives 150 and the start 50, packed as 150 * 1000 + 50 = 150050. Both times are exact in
    // binary, so the truncating casts lose nothing.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Montage"), TEXT("Montage.as"), R"(
        int Times(UAnimMontage@ Montage)
        {
            double Length = -1.0;
            double Start = -1.0;
            double Missing = -1.0;
            if (!RZ_AnimationFunctionLibrary::GetMontageSectionLength(Montage, FName("Loop"), Length)) return -1;
            if (!RZ_AnimationFunctionLibrary::GetMontageSectionStartTime(Montage, FName("Loop"), Start)) return -2;
            if (RZ_AnimationFunctionLibrary::GetMontageSectionStartTime(Montage, FName("Outro"), Missing)) return -3;
            return int(Length * 100.0) * 1000 + int(Start * 100.0);
        }
    )"));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Montage"), "int Times(UAnimMontage@)", {Montage}), TOptional<int32>(150050));
}

TEST(TwScriptLibraries, NotifiesAreTheSequencesOwnInOrderWithTheirTriggerAndEndTimes)
{
    UAnimSequence* Sequence = NewObject<UAnimSequence>(GetTransientPackage());
    FAnimNotifyEvent Step;
    Step.NotifyName = TEXT("Step");
    // Step triggers at 0.4 + 0.1 = 0.5. It has no duration, so its end is the same moment.
    Step.Time = 0.4f;
    Step.TriggerTimeOffset = 0.1f;
    FAnimNotifyEvent Swing;
    Swing.NotifyName = TEXT("Swing");
    Swing.Time = 0.25f;
    Swing.Duration = 0.5f;
    // Swing triggers at 0.25, and its end offset pulls the end back: 0.25 + 0.5 - 0.25 = 0.5. A
    // result of 0.75 would mean that the offset was ignored.
    Swing.EndTriggerTimeOffset = -0.25f;
    // Step is stored first although it triggers later than Swing, so a library that sorted by time
    // would swap them and fail the name checks.
    Sequence->Notifies = {Step, Swing};

    const TArray<FAnimNotifyEvent> Notifies = URZ_AnimationFunctionLibrary::GetAnimNotifies(Sequence);
    // Stops the test before the indexing below if the count is wrong.
    ASSERT_EQ(Notifies.Num(), 2);
    EXPECT_EQ(Notifies[0].NotifyName, FName(TEXT("Step"))) << "stored order, not time order";
    EXPECT_EQ(Notifies[1].NotifyName, FName(TEXT("Swing")));
    EXPECT_FLOAT_EQ(URZ_AnimationFunctionLibrary::GetAnimNotifyTriggerTime(Notifies[0]), 0.5f);
    EXPECT_FLOAT_EQ(URZ_AnimationFunctionLibrary::GetAnimNotifyTriggerEndTime(Notifies[0]), 0.5f) << "a notify without duration ends where it triggers";
    EXPECT_FLOAT_EQ(URZ_AnimationFunctionLibrary::GetAnimNotifyTriggerTime(Notifies[1]), 0.25f);
    EXPECT_FLOAT_EQ(URZ_AnimationFunctionLibrary::GetAnimNotifyTriggerEndTime(Notifies[1]), 0.5f);
    // A copy: changing it leaves the sequence as it was.
    TArray<FAnimNotifyEvent> Copy = URZ_AnimationFunctionLibrary::GetAnimNotifies(Sequence);
    // Emptying the returned array must not reach the sequence, whose two notifies are still used
    // by the script further down.
    Copy.Reset();
    EXPECT_EQ(Sequence->Notifies.Num(), 2);
    EXPECT_TRUE(URZ_AnimationFunctionLibrary::GetAnimNotifies(nullptr).IsEmpty());
    // A montage is a sequence with notifies too.
    UAnimMontage* Montage = NewObject<UAnimMontage>(GetTransientPackage());
    Montage->Notifies = {Swing};
    EXPECT_EQ(URZ_AnimationFunctionLibrary::GetAnimNotifies(Montage).Num(), 1);

    FScriptHost Host;
    // The trigger comes from Step and the end from Swing, both 0.5. Adding 0.5 before the cast
    // rounds to the nearest hundredth, so a sum such as 0.4f + 0.1f cannot drop to 49 by
    // truncation. The result is 50 * 1000 + 50 = 50050; -1 means a wrong count or order.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Notifies"), TEXT("Notifies.as"), R"(
        int Times(UAnimSequence@ Sequence)
        {
            array<FAnimNotifyEvent> Notifies = RZ_AnimationFunctionLibrary::GetAnimNotifies(Sequence);
            if (Notifies.length() != 2 || Notifies[1].NotifyName != FName("Swing")) return -1;
            float Trigger = RZ_AnimationFunctionLibrary::GetAnimNotifyTriggerTime(Notifies[0]);
            float End = RZ_AnimationFunctionLibrary::GetAnimNotifyTriggerEndTime(Notifies[1]);
            return int(Trigger * 100.0f + 0.5f) * 1000 + int(End * 100.0f + 0.5f);
        }
    )"));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Notifies"), "int Times(UAnimSequence@)", {Sequence}), TOptional<int32>(50050));

    // A sequence on its way out gives no notifies.
    Sequence->MarkAsGarbage();
    EXPECT_TRUE(URZ_AnimationFunctionLibrary::GetAnimNotifies(Sequence).IsEmpty());
}

namespace
{
class FTwAsyncLoadTest : public ::testing::Test
{
protected:
    // The loads need a running engine loop with an asset manager, so both are asserted here. A
    // fatal failure in SetUp makes gtest skip the test body but still run TearDown, so Exit is
    // called even then.
    void SetUp() override { ASSERT_TRUE(Loop.Init({})); ASSERT_TRUE(UAssetManager::IsInitialized()); }
    void TearDown() override { Loop.Exit(); }

    FOnAsyncLoadComplete Callback(UObject* Listener)
    {
        // The delegate is bound to an object and a function name rather than to a C++ pointer,
        // which is the same form a script uses.
        FOnAsyncLoadComplete Delegate;
        Delegate.BindUFunction(Listener, FName(TEXT("OnLoaded")));
        return Delegate;
    }

    FEngineLoop Loop;
};
}

TEST_F(FTwAsyncLoadTest, ALoadOfOnlyEmptyReferencesStillCompletesAndCallsBackOnce)
{
    UTwLoadListener* Listener = NewObject<UTwLoadListener>(GetTransientPackage());
    TArray<TSoftObjectPtr<UObject>> Assets = {TSoftObjectPtr<UObject>(), TSoftObjectPtr<UObject>()};
    // Two references go in but one call is expected: completion is reported per request, not per
    // asset, and also when there is nothing to load.
    URZ_AssetManagerFunctionLibrary::AsyncLoadAssets(Assets, Callback(Listener));
    // Completion is allowed to take a few frames, so the loop is ticked before counting. The test
    // fixes the number of calls within five frames, not the frame in which the call comes.
    for (int32 Frame = 0; Frame < 5; ++Frame) Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Listener->Calls, 1);

    // A script asks for the same.
    FScriptHost Host;
    // Here the array is empty rather than filled with empty references, a second way of having
    // nothing to load. The listener is the same one, so its count goes from 1 to 2.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Loads"), TEXT("Loads.as"), R"(
        int Load(UObject@ Listener)
        {
            array<UObject@> Assets;
            FOnAsyncLoadComplete Done;
            Done.BindUFunction(Listener, FName("OnLoaded"));
            RZ_AssetManagerFunctionLibrary::AsyncLoadAssets(Assets, Done);
            return 1;
        }
    )"));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Loads"), "int Load(UObject@)", {Listener}), TOptional<int32>(1));
    for (int32 Frame = 0; Frame < 5; ++Frame) Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Listener->Calls, 2);
}

TEST_F(FTwAsyncLoadTest, ACallbackWhoseObjectIsGoneIsNotCalled)
{
    // The listener will be gone when the result is checked, so its own count cannot be read. The
    // shared count is compared with its value from before the request.
    const int32 CallsBefore = UTwLoadListener::AllCalls;
    // A weak pointer can be asked whether its object still exists after the collection, where a
    // raw pointer would dangle.
    TWeakObjectPtr<UTwLoadListener> Weak = NewObject<UTwLoadListener>(GetTransientPackage());
    // The request goes out while the listener is alive, and no tick runs before the listener is
    // collected. That order leaves the callback with a target that has vanished.
    URZ_AssetManagerFunctionLibrary::AsyncLoadAssets({}, Callback(Weak.Get()));
    Weak->MarkAsGarbage();
    CollectGarbage();
    // If the listener had survived, the check at the end would say nothing about lost targets, so
    // the test stops here.
    ASSERT_FALSE(Weak.IsValid());
    // The same five frames in which a live listener is called in the test above.
    for (int32 Frame = 0; Frame < 5; ++Frame) Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(UTwLoadListener::AllCalls, CallsBefore);
}
