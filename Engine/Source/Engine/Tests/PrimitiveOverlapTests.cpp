/*
 * Moves, resizes, switches and destroys a trigger sphere and the actors around it in a live world,
 * and checks which begin and end overlap events arrive and how often. The trigger binds its
 * handlers to its own sphere and records the other actor in two arrays, which the tests read right
 * after the call that should raise the event. No expectation waits for a frame, so the tests also
 * fix that events are raised inside the move or setter itself. The fixture binds the begin handler
 * on spawn; a test that wants end events must call ListenForEnd before the pair parts.
 */
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/SphereComponent.h"
#include "GameFramework/Character.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

// A trigger sphere that listens to its own begin-overlap event and counts who entered.
class AOverlapTestTrigger : public AActor
{
    DECLARE_CLASS(AOverlapTestTrigger, AActor)

public:
    AOverlapTestTrigger()
    {
        Sphere = CreateDefaultSubobject<USphereComponent>(TEXT("Sphere"));
        // The blanket Ignore has to come first. Put after the pawn line it would wipe that answer
        // out, and the sphere would meet nobody.
        Sphere->SetCollisionResponseToAllChannels(ECR_Ignore);
        Sphere->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
        RootComponent = Sphere.Get();
    }
    // HandleBegin and HandleEnd are also registered, with their parameter names, in the class's
    // IMPLEMENT_CLASS block, so a rename or a changed signature has to be made in both places.
    void Listen() { Sphere->OnComponentBeginOverlap.AddDynamic(this, &ThisClass::HandleBegin); }
    void ListenForEnd() { Sphere->OnComponentEndOverlap.AddDynamic(this, &ThisClass::HandleEnd); }
    void HandleEnd(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
    {
        EXPECT_EQ(OverlappedComponent, Sphere.Get());
        // A null OtherComp is tolerated here, but then OtherActor has to be null as well;
        // otherwise the actor must be the component's owner.
        EXPECT_EQ(OtherComp ? OtherComp->GetOwner() : nullptr, OtherActor);
        EXPECT_FALSE(Sphere->IsOverlappingComponent(OtherComp)) << "the pair is forgotten before the event";
        Left.Add(OtherActor);
    }
    void HandleBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
                     bool bFromSweep, const FHitResult& SweepResult)
    {
        EXPECT_EQ(OverlappedComponent, Sphere.Get());
        EXPECT_EQ(OtherComp ? OtherComp->GetOwner() : nullptr, OtherActor);
        Entered.Add(OtherActor);
        // The trigger goes away from inside its own event, while the move that raised it is still
        // running. The entry is recorded before that, so the array already holds it.
        if (bDestroyOnEnter) Destroy();
    }

    TObjectPtr<USphereComponent> Sphere;
    // Neither array is registered as a property. The pointers are compared for identity and never
    // read through, and duplicates are kept, so the same pawn entering twice gives a count of 2.
    TArray<AActor*> Entered;
    TArray<AActor*> Left;
    bool bDestroyOnEnter = false;
};
IMPLEMENT_CLASS(AOverlapTestTrigger)
    .Property("Sphere", &ThisClass::Sphere, CPF_None)
    .Function("HandleBegin", &ThisClass::HandleBegin, FUNC_None,
              {"OverlappedComponent", "OtherActor", "OtherComp", "OtherBodyIndex", "bFromSweep", "SweepResult"})
    .Function("HandleEnd", &ThisClass::HandleEnd, FUNC_None, {"OverlappedComponent", "OtherActor", "OtherComp", "OtherBodyIndex"});

// A box of the world-static type (what the trigger ignores).
class AOverlapTestBox : public AActor
{
    DECLARE_CLASS(AOverlapTestBox, AActor)

public:
    AOverlapTestBox()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        Box->SetBoxExtent(FVector(50.0));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(AOverlapTestBox)
    .Property("Box", &ThisClass::Box, CPF_None);

class FPrimitiveOverlapTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        MakeWorld(true);
    }
    AOverlapTestTrigger* SpawnTrigger(const FVector& Location, float Radius)
    {
        AOverlapTestTrigger* Trigger = World->SpawnActor<AOverlapTestTrigger>(AOverlapTestTrigger::StaticClass(), Location, FRotator::ZeroRotator);
        // Listening starts before the radius is set, so a pawn caught by the resize is counted. An
        // overlap begun by the spawn itself would come too early for the handler.
        Trigger->Listen();
        Trigger->Sphere->SetSphereRadius(Radius);
        return Trigger;
    }
    ACharacter* SpawnCharacter(const FVector& Location)
    {
        return World->SpawnActor<ACharacter>(ACharacter::StaticClass(), Location, FRotator::ZeroRotator);
    }
};

TEST_F(FPrimitiveOverlapTest, APawnWalkingInRaisesBeginOnceUntilItLeavesAndComesBack)
{
    AOverlapTestTrigger* Trigger = SpawnTrigger(FVector::ZeroVector, 500.0f);
    ACharacter* Walker = SpawnCharacter(FVector(2000.0, 0.0, 0.0));
    EXPECT_TRUE(Trigger->Entered.IsEmpty());

    // At 1000 the walker is still 500 short of the surface of a sphere of radius 500; at 300 it is
    // well inside.
    Walker->SetActorLocation(FVector(1000.0, 0.0, 0.0));
    EXPECT_TRUE(Trigger->Entered.IsEmpty()) << "still outside";
    Walker->SetActorLocation(FVector(300.0, 0.0, 0.0));
    ASSERT_EQ(Trigger->Entered.Num(), 1);
    EXPECT_EQ(Trigger->Entered[0], Walker);
    EXPECT_TRUE(Trigger->Sphere->IsOverlappingComponent(Walker->GetCapsuleComponent()));
    EXPECT_TRUE(Walker->GetCapsuleComponent()->IsOverlappingComponent(Trigger->Sphere)) << "both sides record the pair";

    Walker->SetActorLocation(FVector(100.0, 0.0, 0.0));
    EXPECT_EQ(Trigger->Entered.Num(), 1) << "moving inside begins nothing";
    // The pair has to be dropped by this one jump. If it stayed recorded, the return to the centre
    // would count as moving inside and Entered would stay at 1.
    Walker->SetActorLocation(FVector(3000.0, 0.0, 0.0));
    EXPECT_FALSE(Trigger->Sphere->IsOverlappingComponent(Walker->GetCapsuleComponent()));
    Walker->SetActorLocation(FVector(0.0, 0.0, 0.0));
    EXPECT_EQ(Trigger->Entered.Num(), 2) << "a new entry after leaving";
}

TEST_F(FPrimitiveOverlapTest, GrowingTheSphereOverAPawnAlreadyThereBeginsDuringTheCall)
{
    ACharacter* Standing = SpawnCharacter(FVector(700.0, 0.0, 0.0));
    AOverlapTestTrigger* Trigger = SpawnTrigger(FVector::ZeroVector, 100.0f);
    EXPECT_TRUE(Trigger->Entered.IsEmpty());
    // The pawn stands at 700, out of reach of radius 100 and within 1000. It never moves, so the
    // begin can come only from the resize.
    Trigger->Sphere->SetSphereRadius(1000.0f);
    ASSERT_EQ(Trigger->Entered.Num(), 1);
    EXPECT_EQ(Trigger->Entered[0], Standing);
    // The pair is already recorded, so setting the same radius again, here with a false second
    // argument, must not announce it a second time.
    Trigger->Sphere->SetSphereRadius(1000.0f, false);
    EXPECT_EQ(Trigger->Entered.Num(), 1);
}

TEST_F(FPrimitiveOverlapTest, OnlyPairsThatAnswerEachOtherWithOverlapBegin)
{
    struct FCase
    {
        const char* Label;
        TFunction<void(AOverlapTestTrigger&, ACharacter&)> Arrange;
        bool bBegins;
    };
    // The control case proves that the common setup does raise one begin. Without it the five
    // silent cases could pass simply because the walker never reached the sphere. Ignore on one
    // side is enough to silence a pair, whichever side it is.
    const FCase Cases[] = {
        {"control: pawn channel overlapped", [](AOverlapTestTrigger&, ACharacter&) {}, true},
        {"trigger ignores pawns", [](AOverlapTestTrigger& T, ACharacter&) { T.Sphere->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore); }, false},
        {"pawn ignores the trigger's type",
         [](AOverlapTestTrigger&, ACharacter& C) { C.GetCapsuleComponent()->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Ignore); }, false},
        {"both block", [](AOverlapTestTrigger& T, ACharacter&) { T.Sphere->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block); }, false},
        {"pawn makes no overlap events", [](AOverlapTestTrigger&, ACharacter& C) { C.GetCapsuleComponent()->SetGenerateOverlapEvents(false); },
         false},
        {"trigger without query collision",
         [](AOverlapTestTrigger& T, ACharacter&) { T.Sphere->SetCollisionEnabled(ECollisionEnabled::PhysicsOnly); }, false},
    };
    double Y = 0.0;
    for (const FCase& Case : Cases)
    {
        // Actors of earlier cases stay in the world, so each case gets a lane of its own. Lanes
        // 10000 apart keep spheres of radius 500 from meeting a neighbour's walker, for example at
        // Y 10000 and 20000.
        Y += 10000.0;
        AOverlapTestTrigger* Trigger = SpawnTrigger(FVector(0.0, Y, 0.0), 500.0f);
        ACharacter* Walker = SpawnCharacter(FVector(2000.0, Y, 0.0));
        // The change is made while the walker is still 2000 away. It is therefore in force before
        // the pair could first begin, and the move below is what tests it.
        Case.Arrange(*Trigger, *Walker);
        Walker->SetActorLocation(FVector(0.0, Y, 0.0));
        EXPECT_EQ(Trigger->Entered.Num(), Case.bBegins ? 1 : 0) << Case.Label;
    }
    // A world-static box that the trigger ignores begins nothing either.
    AOverlapTestTrigger* Trigger = SpawnTrigger(FVector(0.0, -10000.0, 0.0), 500.0f);
    // The box spawns at the trigger's centre and is then moved by 10, so both the spawn and a move
    // inside the sphere must stay silent. The negative Y keeps it clear of the lanes used above.
    World->SpawnActor<AOverlapTestBox>(AOverlapTestBox::StaticClass(), FVector(0.0, -10000.0, 0.0), FRotator::ZeroRotator)
        ->SetActorLocation(FVector(10.0, -10000.0, 0.0));
    EXPECT_TRUE(Trigger->Entered.IsEmpty());
}

TEST_F(FPrimitiveOverlapTest, AHandlerThatDestroysItsActorEndsThePairsSafely)
{
    AOverlapTestTrigger* Trigger = SpawnTrigger(FVector::ZeroVector, 500.0f);
    Trigger->bDestroyOnEnter = true;
    ACharacter* First = SpawnCharacter(FVector(2000.0, 0.0, 0.0));
    // HandleBegin runs within this call and destroys the trigger, so the capsule's list of pairs
    // changes while the capsule is still being moved.
    First->SetActorLocation(FVector::ZeroVector);
    // The trigger is read after Destroy, which relies on the object staying in memory until
    // garbage is collected.
    EXPECT_TRUE(Trigger->IsActorBeingDestroyed());
    EXPECT_TRUE(First->GetCapsuleComponent()->OverlappingComponents.IsEmpty()) << "the gone trigger left no pair behind";
    // Moving on after the trigger is gone raises nothing and reads nothing stale.
    First->SetActorLocation(FVector(3000.0, 0.0, 0.0));
    First->SetActorLocation(FVector::ZeroVector);
    // Two frames give work put off by the destruction a chance to run. There is nothing left to
    // expect except that they complete.
    TickFrames(2);
}

TEST_F(FPrimitiveOverlapTest, TwoListenersOfOnePawnEachHearIt)
{
    AOverlapTestTrigger* Near = SpawnTrigger(FVector::ZeroVector, 500.0f);
    AOverlapTestTrigger* Far = SpawnTrigger(FVector(600.0, 0.0, 0.0), 500.0f);
    ACharacter* Walker = SpawnCharacter(FVector(5000.0, 0.0, 0.0));
    // The spheres sit at 0 and 600 with radius 500, so they share the stretch from 100 to 500. At
    // 300 the walker is inside both, and a single move must reach two separate listeners.
    Walker->SetActorLocation(FVector(300.0, 0.0, 0.0));
    EXPECT_EQ(Near->Entered.Num(), 1);
    EXPECT_EQ(Far->Entered.Num(), 1);
}

// A pawn's capsule that counts the triggers it left, from its own end-overlap event.
class AOverlapTestWalker : public ACharacter
{
    DECLARE_CLASS(AOverlapTestWalker, ACharacter)

public:
    void ListenForEnd() { GetCapsuleComponent()->OnComponentEndOverlap.AddDynamic(this, &ThisClass::HandleEnd); }
    void HandleEnd(UPrimitiveComponent*, AActor* OtherActor, UPrimitiveComponent*, int32) { Left.Add(OtherActor); }
    TArray<AActor*> Left;
};
IMPLEMENT_CLASS(AOverlapTestWalker)
    .Function("HandleEnd", &ThisClass::HandleEnd, FUNC_None, {"OverlappedComponent", "OtherActor", "OtherComp", "OtherBodyIndex"});

TEST_F(FPrimitiveOverlapTest, LeavingRaisesEndOnBothSidesOnceAndOnlyAfterABegin)
{
    AOverlapTestTrigger* Trigger = SpawnTrigger(FVector::ZeroVector, 500.0f);
    Trigger->ListenForEnd();
    AOverlapTestWalker* Walker = World->SpawnActor<AOverlapTestWalker>(AOverlapTestWalker::StaticClass(), FVector(2000.0, 0.0, 0.0), FRotator::ZeroRotator);
    ASSERT_NE(Walker, nullptr);
    Walker->ListenForEnd();
    Walker->SetActorLocation(FVector(1500.0, 0.0, 0.0));
    EXPECT_TRUE(Trigger->Left.IsEmpty()) << "never inside: nothing ends";

    Walker->SetActorLocation(FVector(100.0, 0.0, 0.0));
    Walker->SetActorLocation(FVector(200.0, 0.0, 0.0));
    EXPECT_TRUE(Trigger->Left.IsEmpty()) << "moving inside ends nothing";
    Walker->SetActorLocation(FVector(3000.0, 0.0, 0.0));
    // Comparing whole arrays checks the actor and the count together: a second end, or one naming
    // another actor, fails here.
    EXPECT_EQ(Trigger->Left, TArray<AActor*>({Walker}));
    EXPECT_EQ(Walker->Left, TArray<AActor*>({Trigger})) << "the pawn hears it too";
    Walker->SetActorLocation(FVector(4000.0, 0.0, 0.0));
    EXPECT_EQ(Trigger->Left.Num(), 1) << "once per parting";

    Walker->SetActorLocation(FVector(200.0, 0.0, 0.0));
    // The walker is back at 200, which made the second begin. Shrinking from 500 to 10 leaves it
    // outside without a move, so Left goes from 1 to 2 while Entered stays at 2.
    Trigger->Sphere->SetSphereRadius(10.0f);
    EXPECT_EQ(Trigger->Entered.Num(), 2);
    EXPECT_EQ(Trigger->Left.Num(), 2) << "a shrinking sphere lets go of a pawn now outside";
}

TEST_F(FPrimitiveOverlapTest, APairEndsWhenASideStopsMakingOverlapEventsOrGoes)
{
    struct FCase
    {
        const char* Label;
        TFunction<void(AOverlapTestTrigger&, ACharacter&)> Part;
    };
    const FCase Cases[] = {
        {"the pawn stops making overlap events", [](AOverlapTestTrigger&, ACharacter& C) { C.GetCapsuleComponent()->SetGenerateOverlapEvents(false); }},
        {"the trigger stops making overlap events", [](AOverlapTestTrigger& T, ACharacter&) { T.Sphere->SetGenerateOverlapEvents(false); }},
        {"the pawn is destroyed", [](AOverlapTestTrigger&, ACharacter& C) { C.Destroy(); }},
        {"the trigger is destroyed", [](AOverlapTestTrigger& T, ACharacter&) { T.Destroy(); }},
    };
    double Y = 0.0;
    for (const FCase& Case : Cases)
    {
        Y += 10000.0;
        AOverlapTestTrigger* Trigger = SpawnTrigger(FVector(0.0, Y, 0.0), 500.0f);
        Trigger->ListenForEnd();
        ACharacter* Walker = SpawnCharacter(FVector(2000.0, Y, 0.0));
        Walker->SetActorLocation(FVector(0.0, Y, 0.0));
        // The pair must exist before it is parted. Otherwise the empty lists checked below would
        // say nothing about the parting.
        ASSERT_EQ(Trigger->Entered.Num(), 1) << Case.Label;
        Case.Part(*Trigger, *Walker);
        // In the two destroy cases one actor is already gone, yet its component is still read
        // below. That works because no garbage collection comes between the Destroy and these
        // checks.
        EXPECT_EQ(Trigger->Left, TArray<AActor*>({Walker})) << Case.Label;
        EXPECT_TRUE(Trigger->Sphere->OverlappingComponents.IsEmpty()) << Case.Label;
        EXPECT_FALSE(Walker->GetCapsuleComponent()->IsOverlappingComponent(Trigger->Sphere)) << Case.Label;
    }
}

TEST_F(FPrimitiveOverlapTest, SwitchingOverlapEventsBackOnBeginsAgainWithoutAMove)
{
    // A weapon's hit shape switched off between swings meets the same standing target anew.
    AOverlapTestTrigger* Blade = SpawnTrigger(FVector::ZeroVector, 500.0f);
    Blade->ListenForEnd();
    SpawnCharacter(FVector(100.0, 0.0, 0.0));
    // The character spawns already inside and never moves. The explicit update makes the sphere
    // look for it, and if the spawn had already formed the pair it must not be counted again: the
    // next line wants exactly 1.
    Blade->Sphere->UpdateOverlaps();
    ASSERT_EQ(Blade->Entered.Num(), 1);
    Blade->Sphere->SetGenerateOverlapEvents(false);
    Blade->Sphere->SetGenerateOverlapEvents(false);
    EXPECT_EQ(Blade->Left.Num(), 1) << "switching off twice ends once";
    // Nothing has moved since the pair ended, so the second begin has to come from the setter
    // looking for overlaps itself.
    Blade->Sphere->SetGenerateOverlapEvents(true);
    EXPECT_EQ(Blade->Entered.Num(), 2);
}
