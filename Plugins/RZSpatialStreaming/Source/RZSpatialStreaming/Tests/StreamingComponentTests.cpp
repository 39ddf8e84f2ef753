/*
 * Drives a streaming source back and forth past streamed actors and checks what becomes of the
 * actor, its registered element and its events. Two kinds of unloading are covered: one destroys
 * the actor and later respawns it from saved data, the other hides and shows the same actor. A
 * test takes the handle from the actor's streaming component and looks up the element with it.
 * That element stays registered while the actor is away, so it is the fixed point for comparing
 * before and after. Every change of range goes through MoveSource, which moves the source and then
 * ticks once.
 */
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "RZ_SpatialStreamingComponent.h"
#include "RZ_SpatialStreamingTestActor.h"
#include "RZ_StreamingActorData.h"
#include "SpatialLoadingTestSupport.h"

// A streamed actor with state of its own and a reference to another actor.
class ARZTestStreamedCrate : public ARZ_SpatialStreamingTestActor
{
    DECLARE_CLASS(ARZTestStreamedCrate, ARZ_SpatialStreamingTestActor)

public:
    int32 Health = 100;
    FString Label;
    TObjectPtr<AActor> Friend;
    TArray<TObjectPtr<UObject>> Parts;
    TArray<TObjectPtr<UObject>> Others;
    int32 Scratch = 0; // transient: not kept across a respawn

    // How often any crate heard that it streamed in.
    static inline int32 StreamedCount = 0;
    // Counts in a static because the respawned crate is a new object that a test cannot reach
    // before its announcement fires.
    void HandleStreamed() { ++StreamedCount; }

protected:
    void BeginPlay() override
    {
        Super::BeginPlay();
        // Binding here rather than from a test means a respawned crate also listens, as its own
        // BeginPlay runs again.
        StreamingComponent->OnStreamedEvent().AddDynamic(this, &ARZTestStreamedCrate::HandleStreamed);
    }
};
// The registered flags decide what a respawn restores: the CPF_Edit properties are carried over,
// while the CPF_Transient Scratch falls back to its initializer.
IMPLEMENT_CLASS(ARZTestStreamedCrate)
    .Function("HandleStreamed", &ThisClass::HandleStreamed, FUNC_None)
    .Property("Health", &ThisClass::Health, CPF_Edit)
    .Property("Label", &ThisClass::Label, CPF_Edit)
    .Property("Friend", &ThisClass::Friend, CPF_Edit)
    .Property("Parts", &ThisClass::Parts, CPF_Edit)
    .Property("Others", &ThisClass::Others, CPF_Edit)
    .Property("Scratch", &ThisClass::Scratch, CPF_Transient);

// A streamed actor without a root component.
class ARZTestRootlessStreamed : public AActor
{
    DECLARE_CLASS(ARZTestRootlessStreamed, AActor)

public:
    // No root is set, so the actor has nowhere to keep a location.
    ARZTestRootlessStreamed() { Streaming = CreateDefaultSubobject<URZ_SpatialStreamingComponent>(TEXT("Streaming")); }
    TObjectPtr<URZ_SpatialStreamingComponent> Streaming;
};
IMPLEMENT_CLASS(ARZTestRootlessStreamed).Property("Streaming", &ThisClass::Streaming, CPF_None);

// Counts the component events it is bound to.
class URZTestStreamingListener : public UObject
{
    // A separate object, so its counts can still be read after the actor it listens to has been
    // destroyed.
    DECLARE_CLASS(URZTestStreamingListener, UObject)

public:
    void OnStreamed() { ++Streamed; }
    void OnUnloaded() { ++Unloaded; }
    int32 Streamed = 0;
    int32 Unloaded = 0;
};
IMPLEMENT_CLASS(URZTestStreamingListener)
    .Function("OnStreamed", &ThisClass::OnStreamed, FUNC_None)
    .Function("OnUnloaded", &ThisClass::OnUnloaded, FUNC_None);

namespace
{
class FStreamingComponentTest : public FSpatialLoadingFixture
{
protected:
    // Spawns deferred because StreamingType has to be set before the actor finishes spawning and
    // registers; it selects the class of element that is created.
    template <typename T>
    T* SpawnStreamed(const FVector& Location, ERZ_StreamingType Type = ERZ_StreamingType::Streaming)
    {
        T* Actor = World->SpawnActorDeferred<T>(T::StaticClass(), FTransform(Location));
        if (!Actor) return nullptr;
        // For a T outside the test actor family this statement is not compiled, so Type is ignored
        // and T needs no StreamingComponent member.
        if constexpr (std::is_base_of_v<ARZ_SpatialStreamingTestActor, T>) Actor->StreamingComponent->StreamingType = Type;
        Actor->FinishSpawning(FTransform(Location));
        return Actor;
    }

    // Null means either that the handle is not registered or that its element is of another class,
    // so callers assert on the result before using it.
    URZ_StreamingActorData* ElementOf(FRZ_StreamingHandle Handle) const { return Cast<URZ_StreamingActorData>(Subsystem->FindElement(Handle)); }

    // Runs one update with the source at the location (far enough from where it was to count as moved).
    void MoveSource(ARZTestStreamingSourceActor* Source, const FVector& Location)
    {
        Source->SetActorLocation(Location);
        Tick(2.0f);
    }

    // Returns the one live T in the current level. Null stands for none as well as for several,
    // and actors already being destroyed do not count.
    template <typename T>
    static T* FindOnly(UWorld* InWorld)
    {
        T* Found = nullptr;
        int32 Count = 0;
        for (AActor* Actor : InWorld->GetCurrentLevel()->Actors)
        {
            if (T* Typed = Cast<T>(Actor); Typed && IsValid(Typed) && !Typed->IsActorBeingDestroyed())
            {
                Found = Typed;
                ++Count;
            }
        }
        return Count == 1 ? Found : nullptr;
    }
};
}

TEST_F(FStreamingComponentTest, UnloadedActorComesBackWithItsStateAndHandle)
{
    MakeWorld();
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    // This source serves only as an outside actor to refer to. At 200000 on Y it is too far off to
    // keep the crate loaded when the first source leaves.
    ARZTestStreamingSourceActor* Other = SpawnSource(FVector(0, 200000, 0));
    ARZTestStreamedCrate* Crate = SpawnStreamed<ARZTestStreamedCrate>(FVector(1000, 0, 0));
    ASSERT_TRUE(Source && Other && Crate);
    const FRZ_StreamingHandle Handle = Crate->StreamingComponent->GetStreamingHandle();
    ASSERT_TRUE(Handle.IsValid());
    URZ_StreamingActorData* Element = ElementOf(Handle);
    ASSERT_NE(Element, nullptr);
    EXPECT_TRUE(Element->IsLoaded());
    EXPECT_EQ(Element->GetActor(), Crate);
    // The subsystem, not the actor, is the element's outer, so the element does not go away with
    // the actor.
    EXPECT_EQ(Element->GetOuter(), Subsystem);

    URZTestStreamingListener* OldListener = NewObject<URZTestStreamingListener>();
    Crate->StreamingComponent->OnUnloadedEvent().AddDynamic(OldListener, &URZTestStreamingListener::OnUnloaded);
    Crate->Health = 37;
    Crate->Label = TEXT("dented");
    Crate->Friend = Other;
    // Mixes the crate's own mesh with an outside actor. One own part is enough to drop the whole
    // list on respawn, Other included.
    Crate->Parts = {Crate->TestMesh, Other};
    // Holds outside actors only, so this list survives, with its order kept.
    Crate->Others = {Other, Source};
    Crate->Scratch = 5;

    // Leaves the crate 99000 behind, out of range.
    MoveSource(Source, FVector(100000, 0, 0));
    EXPECT_FALSE(Element->IsLoaded());
    EXPECT_EQ(OldListener->Unloaded, 1);
    EXPECT_TRUE(Crate->IsActorBeingDestroyed() || !IsValid(Crate));
    EXPECT_FALSE(Element->SavedActorData.IsEmpty());
    EXPECT_EQ(Subsystem->FindElement(Handle), Element) << "unloading keeps the element registered";
    EXPECT_EQ(Element->ReferencedActorClass, ARZTestStreamedCrate::StaticClass()) << "the class is kept while the actor is away";

    MoveSource(Source, FVector::ZeroVector);
    ASSERT_TRUE(Element->IsLoaded());
    ARZTestStreamedCrate* Respawned = Cast<ARZTestStreamedCrate>(Element->GetActor());
    ASSERT_NE(Respawned, nullptr);
    // A new object must come back; the checks that follow would prove nothing about saved data if
    // it were the old one.
    EXPECT_NE(Respawned, Crate);
    EXPECT_EQ(Respawned->Health, 37);
    EXPECT_EQ(Respawned->Label, TEXT("dented"));
    EXPECT_EQ(Respawned->Friend, Other);
    EXPECT_EQ(Respawned->Scratch, 0);
    EXPECT_TRUE(Respawned->Parts.IsEmpty()) << "a list holding the old actor's own parts is not carried over";
    EXPECT_EQ(Respawned->Others, (TArray<TObjectPtr<UObject>>{Other, Source}));
    EXPECT_EQ(Respawned->StreamingComponent->GetStreamingHandle().Handle, Handle.Handle);
    // The element has to point at the new component, since the old one went with the destroyed
    // actor.
    EXPECT_EQ(Element->StreamingComponent.Get(), Respawned->StreamingComponent);
    // The respawned actor's own parts are its own, not the destroyed actor's.
    ASSERT_NE(Respawned->GetRootComponent(), nullptr);
    EXPECT_TRUE(Respawned->GetRootComponent()->IsIn(Respawned));
    EXPECT_EQ(Respawned->GetActorLocation(), FVector(1000, 0, 0));
    // Respawning reuses the existing registration; a second entry here would mean the new actor
    // had registered itself again.
    EXPECT_EQ(Subsystem->RegisteredElements.Num(), 1);
}

TEST_F(FStreamingComponentTest, MovedActorIsFiledUnderItsNewCellAndRespawnsWhereItWasUnloaded)
{
    MakeWorld();
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ARZTestStreamedCrate* Crate = SpawnStreamed<ARZTestStreamedCrate>(FVector(1000, 0, 0));
    ASSERT_TRUE(Source && Crate);
    const FRZ_StreamingHandle Handle = Crate->StreamingComponent->GetStreamingHandle();
    URZ_StreamingActorData* Element = ElementOf(Handle);
    ASSERT_NE(Element, nullptr);

    // Carried far away while loaded: the next update files it under its new cell, out of range.
    Crate->SetActorLocation(FVector(60000, 30000, 0));
    // The short step is only there to trigger an update. The crate, now over 60000 away, is what
    // went out of range.
    MoveSource(Source, FVector(-2000, 0, 0));
    EXPECT_FALSE(Element->IsLoaded());
    // Cells of 4000 rounded to the nearest fit both values: 60000 / 4000 = 15, and 30000 / 4000 =
    // 7.5, which becomes 8. Rounding down would give 7 for Y.
    EXPECT_EQ(Element->CellKey.X, 15);
    EXPECT_EQ(Element->CellKey.Y, 8);
    // The transform saved is the one at unload, not the one at registration.
    EXPECT_EQ(Element->Transform.GetLocation(), FVector(60000, 30000, 0));

    // Coming back to where it was registered brings nothing in ...
    MoveSource(Source, FVector(1000, 0, 0));
    EXPECT_FALSE(Element->IsLoaded());
    // ... going to where it was left does, and it stands there.
    MoveSource(Source, FVector(60000, 30000, 0));
    ASSERT_TRUE(Element->IsLoaded());
    EXPECT_EQ(Element->GetActor()->GetActorLocation(), FVector(60000, 30000, 0));
}

TEST_F(FStreamingComponentTest, ActorDestroyedByGameplayIsUnregistered)
{
    MakeWorld();
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ARZTestStreamedCrate* Crate = SpawnStreamed<ARZTestStreamedCrate>(FVector(1000, 0, 0));
    ASSERT_TRUE(Source && Crate);
    const FRZ_StreamingHandle Handle = Crate->StreamingComponent->GetStreamingHandle();
    URZ_StreamingActorData* Element = ElementOf(Handle);
    ASSERT_NE(Element, nullptr);

    Crate->Destroy();
    EXPECT_EQ(Subsystem->FindElement(Handle), nullptr);
    // Contrast with streaming out, which keeps the class for the respawn: destruction by gameplay
    // clears it along with the registration.
    EXPECT_EQ(Element->ReferencedActorClass, nullptr);
    EXPECT_FALSE(Element->ActorClass.IsValid());
    EXPECT_TRUE(Subsystem->RegisteredElements.IsEmpty());
    // Leaving and returning is the round trip that would respawn a crate that was still
    // registered.
    MoveSource(Source, FVector(100000, 0, 0));
    MoveSource(Source, FVector::ZeroVector);
    EXPECT_EQ(FindOnly<ARZTestStreamedCrate>(World), nullptr) << "nothing is respawned";
}

TEST_F(FStreamingComponentTest, HiddenTypeShowsAndHidesTheSameActor)
{
    MakeWorld();
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ARZTestStreamedCrate* Crate = SpawnStreamed<ARZTestStreamedCrate>(FVector(1000, 0, 0), ERZ_StreamingType::Hidden);
    ASSERT_TRUE(Source && Crate);
    const FRZ_StreamingHandle Handle = Crate->StreamingComponent->GetStreamingHandle();
    URZ_StreamingActorData* Element = ElementOf(Handle);
    ASSERT_NE(Element, nullptr);
    // The Hidden type gets its own element class, which ElementOf still finds because it derives
    // from URZ_StreamingActorData.
    EXPECT_TRUE(Element->IsA<URZ_VisibilityActorData>());
    EXPECT_TRUE(Element->IsLoaded());

    URZTestStreamingListener* Listener = NewObject<URZTestStreamingListener>();
    Crate->StreamingComponent->OnStreamedEvent().AddDynamic(Listener, &URZTestStreamingListener::OnStreamed);
    Crate->StreamingComponent->OnUnloadedEvent().AddDynamic(Listener, &URZTestStreamingListener::OnUnloaded);

    MoveSource(Source, FVector(100000, 0, 0));
    EXPECT_TRUE(IsValid(Crate) && !Crate->IsActorBeingDestroyed());
    EXPECT_TRUE(Crate->IsHidden());
    EXPECT_FALSE(Element->IsLoaded());
    EXPECT_EQ(Listener->Unloaded, 1);

    // Hidden actors still move with gameplay: it is shown where it now stands.
    Crate->SetActorLocation(FVector(100000, 4000, 0));
    // The source stood only 4000 from the crate's new place, so it first steps back to 44000 away.
    // This update runs with the crate still out of range.
    MoveSource(Source, FVector(100000, -40000, 0));
    EXPECT_TRUE(Crate->IsHidden());
    // Now 4000 from where the crate stands but about 99000 from where it was registered, so only
    // the new position can bring it in.
    MoveSource(Source, FVector(100000, 8000, 0));
    EXPECT_FALSE(Crate->IsHidden());
    EXPECT_TRUE(Element->IsLoaded());
    EXPECT_EQ(Element->GetActor(), Crate);
    EXPECT_EQ(Listener->Streamed, 1);

    // A hidden actor is still the element's actor: it is found hidden and shown by hand too.
    Crate->SetActorHiddenInGame(true);
    // No tick runs in between, so IsLoaded follows the actor's current hidden flag rather than a
    // state stored at the last update.
    EXPECT_FALSE(Element->IsLoaded());
}

TEST_F(FStreamingComponentTest, RespawnedActorAnnouncesThatItStreamedIn)
{
    MakeWorld();
    ARZTestStreamingSourceActor* Source = SpawnSource(FVector::ZeroVector);
    ARZTestStreamedCrate* Crate = SpawnStreamed<ARZTestStreamedCrate>(FVector(1000, 0, 0));
    ASSERT_TRUE(Source && Crate);
    URZ_StreamingActorData* Element = ElementOf(Crate->StreamingComponent->GetStreamingHandle());
    ASSERT_NE(Element, nullptr);
    MoveSource(Source, FVector(100000, 0, 0));

    // The new actor binds as it begins play; the announcement comes after its begin play.
    ARZTestStreamedCrate::StreamedCount = 0;
    MoveSource(Source, FVector::ZeroVector);
    EXPECT_TRUE(Element->IsLoaded());
    // One call shows both that the announcement was not sent before the crate had bound and that
    // it was not repeated.
    EXPECT_EQ(ARZTestStreamedCrate::StreamedCount, 1);
}

TEST_F(FStreamingComponentTest, ActorWithoutRootRegistersAtTheOrigin)
{
    MakeWorld();
    ARZTestRootlessStreamed* Actor = World->SpawnActor<ARZTestRootlessStreamed>(ARZTestRootlessStreamed::StaticClass(), FTransform(FVector(90000, 0, 0)));
    ASSERT_NE(Actor, nullptr);
    ASSERT_EQ(Actor->GetRootComponent(), nullptr);
    URZ_StreamingActorData* Element = ElementOf(Actor->Streaming->GetStreamingHandle());
    ASSERT_NE(Element, nullptr);
    // The spawn location of 90000 is lost without a root, so the element gets the identity
    // transform and therefore cell 0, 0.
    EXPECT_TRUE(Element->Transform.Equals(FTransform::Identity));
    EXPECT_EQ(Element->CellKey.X, 0);
    EXPECT_EQ(Element->CellKey.Y, 0);
    // The actor sets no grid name, so this is the component's own default.
    EXPECT_EQ(Actor->Streaming->GridName, FName(TEXT("Default")));
}
