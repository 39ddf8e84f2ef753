/*
 * Builds small scenes of boxes, spheres and capsules in a running world and checks what its line
 * traces, sweeps and overlaps report about them. The fixture makes a fresh world for each test,
 * and the spawn helpers place shapes whose faces lie at round coordinates, so that expected
 * distances can be worked out by hand. A test then varies one side of the query, such as the
 * channel, the responses, the ignore lists or the profile, and compares the hits. Results are
 * often written into the same hit or array again, so each check belongs to the query just before
 * it.
 */
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/SphereComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/HitResult.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

// An actor whose root is a box, a sphere or a capsule (the fixture sizes it).
class ACollisionTestShape : public AActor
{
    DECLARE_CLASS(ACollisionTestShape, AActor)

public:
    ACollisionTestShape()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ACollisionTestShape)
    .Property("Box", &ThisClass::Box, CPF_None);

class FWorldCollisionTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        // The world has already begun play, so shapes are spawned, resized and moved while it is
        // live.
        MakeWorld(true);
    }
    // A box of half size Extent at Location.
    ACollisionTestShape* SpawnBox(const FVector& Location, const FVector& Extent = FVector(50.0))
    {
        ACollisionTestShape* Actor = World->SpawnActor<ACollisionTestShape>(ACollisionTestShape::StaticClass(), Location, FRotator::ZeroRotator);
        // The extent is set after spawning, so queries have to go by the new size and not by the
        // one the box was spawned with.
        Actor->Box->SetBoxExtent(Extent);
        return Actor;
    }
    // A primitive of another kind added to a box actor whose own box is switched off.
    template <typename T>
    T* SpawnShape(const FVector& Location, TFunction<void(T&)> Size)
    {
        ACollisionTestShape* Actor = SpawnBox(Location);
        // The box stays as the root because it carries the actor's location; only its collision
        // goes, so a query here can meet nothing but the added shape.
        Actor->Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        T* Shape = NewObject<T>(Actor, FName(TEXT("Shape")));
        Shape->SetupAttachment(Actor->GetRootComponent());
        // Sized before it is registered, so the shape enters the world with its final dimensions.
        Size(*Shape);
        Shape->RegisterComponent();
        return Shape;
    }
};

TEST_F(FWorldCollisionTest, EachShapeKindGivesTheEngineHitFields)
{
    // Each shape's near face (or pole) is at X = 950; traces and sweeps come along +X at Y = Z = 0.
    UPrimitiveComponent* Box = SpawnBox(FVector(1000.0, 0.0, 0.0))->Box;
    // The targets stand 3000 apart in Y, so a query along one row can't reach the shapes of
    // another.
    UPrimitiveComponent* Sphere = SpawnShape<USphereComponent>(FVector(1000.0, 3000.0, 0.0), [](USphereComponent& S) { S.SetSphereRadius(50.0f); });
    UPrimitiveComponent* Capsule =
        SpawnShape<UCapsuleComponent>(FVector(1000.0, 6000.0, 0.0), [](UCapsuleComponent& C) { C.SetCapsuleSize(50.0f, 120.0f); });
    struct FCase
    {
        const char* Label;
        UPrimitiveComponent* Target;
        FCollisionShape Query;
        // How far the query shape reaches from its centre along +X: the radius of a sphere or an
        // upright capsule, the half size of a box, zero for a line.
        double ReachAhead;
    };
    // A default FCollisionShape is a line, so the first three cases send a plain trace through the
    // sweep call.
    const FCase Cases[] = {
        {"line on box", Box, FCollisionShape(), 0.0},
        {"line on sphere", Sphere, FCollisionShape(), 0.0},
        {"line on capsule", Capsule, FCollisionShape(), 0.0},
        {"sphere on box", Box, FCollisionShape::MakeSphere(10.0f), 10.0},
        {"sphere on sphere", Sphere, FCollisionShape::MakeSphere(10.0f), 10.0},
        {"capsule on capsule", Capsule, FCollisionShape::MakeCapsule(10.0f, 40.0f), 10.0},
        {"box on box", Box, FCollisionShape::MakeBox(FVector(25.0)), 25.0},
    };
    for (const FCase& Case : Cases)
    {
        const double Y = Case.Target->GetComponentLocation().Y;
        const FVector Start(0.0, Y, 0.0);
        const FVector End(2000.0, Y, 0.0);
        FHitResult Hit;
        // Asserted and not just expected, since the checks below read fields that only a hit fills
        // in.
        ASSERT_TRUE(World->SweepSingleByChannel(Hit, Start, End, FQuat::Identity, ECC_WorldStatic, Case.Query)) << Case.Label;
        // The centre of the query shape stops short of the face by its reach. For the box on box
        // case that is 950 - 25 = 925, giving a time of 925 / 2000 = 0.4625; a line stops at 950,
        // at time 0.475.
        const double StopX = 950.0 - Case.ReachAhead;
        EXPECT_TRUE(Hit.bBlockingHit) << Case.Label;
        EXPECT_FALSE(Hit.bStartPenetrating) << Case.Label;
        EXPECT_NEAR(Hit.Time, StopX / 2000.0, 1e-6) << Case.Label;
        EXPECT_NEAR(Hit.Distance, StopX, 1e-3) << Case.Label;
        EXPECT_TRUE(Hit.Location.Equals(FVector(StopX, Y, 0.0), 1e-3)) << Case.Label << ": " << *Hit.Location.ToString();
        // On the near face; a flat patch of contact (box on box, capsule side on capsule side) gives one point of it.
        EXPECT_NEAR(Hit.ImpactPoint.X, 950.0, 1e-3) << Case.Label;
        // The allowance covers any point of a flat contact. For box on box it is 25 * 1.5 = 37.5,
        // just over the 35.4 from the centre of the patch to its corner; for a line it shrinks to
        // the bare tolerance.
        EXPECT_LE(FVector::Dist(Hit.ImpactPoint, FVector(950.0, Y, 0.0)), Case.Query.GetExtent().GetMax() * 1.5 + 1e-3) << Case.Label;
        EXPECT_TRUE(Hit.ImpactNormal.Equals(FVector(-1.0, 0.0, 0.0), 1e-6)) << Case.Label;
        EXPECT_TRUE(Hit.Normal.Equals(FVector(-1.0, 0.0, 0.0), 1e-6)) << Case.Label;
        EXPECT_EQ(Hit.TraceStart, Start);
        EXPECT_EQ(Hit.TraceEnd, End);
        EXPECT_EQ(Hit.PenetrationDepth, 0.0f);
        EXPECT_EQ(Hit.GetComponent(), Case.Target) << Case.Label;
        EXPECT_EQ(Hit.GetActor(), Case.Target->GetOwner()) << Case.Label;
    }

    // A miss leaves the result empty but for the trace's ends.
    FHitResult Miss;
    // The row at Y = -500 runs 450 clear of the box, whose side is at Y = -50.
    EXPECT_FALSE(World->LineTraceSingleByChannel(Miss, FVector(0.0, -500.0, 0.0), FVector(2000.0, -500.0, 0.0), ECC_WorldStatic));
    EXPECT_FALSE(Miss.bBlockingHit);
    // A time of 1 means the whole length was travelled, so code that moves something by Time needs
    // no special case for a miss.
    EXPECT_EQ(Miss.Time, 1.0f);
    EXPECT_EQ(Miss.TraceEnd, FVector(2000.0, -500.0, 0.0));
    EXPECT_EQ(Miss.GetActor(), nullptr);
}

TEST_F(FWorldCollisionTest, ResponsesDecideWhatBlocksWhatTouchesAndWhatIsPassed)
{
    // Three boxes in a row along X: an overlap on visibility, an ignore on visibility, and a blocker.
    UBoxComponent* Touching = SpawnBox(FVector(500.0, 0.0, 0.0))->Box;
    UBoxComponent* Passed = SpawnBox(FVector(1000.0, 0.0, 0.0))->Box;
    UBoxComponent* Blocking = SpawnBox(FVector(1500.0, 0.0, 0.0))->Box;
    UBoxComponent* Behind = SpawnBox(FVector(2000.0, 0.0, 0.0))->Box;
    // These boxes start out blocking this channel, so Blocking needs no change of its own.
    Touching->SetCollisionResponseToChannel(ECC_Visibility, ECR_Overlap);
    Passed->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
    Behind->SetCollisionResponseToChannel(ECC_Visibility, ECR_Overlap);
    // Changing a single response takes the component off its named profile, since it no longer
    // matches it.
    EXPECT_EQ(Touching->GetCollisionProfileName(), UCollisionProfile::CustomCollisionProfileName);
    const FVector Start(0.0);
    const FVector End(3000.0, 0.0, 0.0);

    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility));
    EXPECT_EQ(Hit.GetComponent(), Blocking);

    // Multi: touches in order up to the block, which comes last; the touch behind it is cut.
    TArray<FHitResult> Hits;
    ASSERT_TRUE(World->LineTraceMultiByChannel(Hits, Start, End, ECC_Visibility));
    // Passed is missing because an ignored box isn't even a touch, and Behind because it lies past
    // the block.
    ASSERT_EQ(Hits.Num(), 2);
    EXPECT_EQ(Hits[0].GetComponent(), Touching);
    EXPECT_FALSE(Hits[0].bBlockingHit);
    // The near face of the first box: 500 - 50 = 450.
    EXPECT_NEAR(Hits[0].Distance, 450.0, 1e-3);
    EXPECT_EQ(Hits[1].GetComponent(), Blocking);
    EXPECT_TRUE(Hits[1].bBlockingHit);

    // Another channel: the first box blocks.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Start, End, ECC_Camera));
    EXPECT_EQ(Hit.GetComponent(), Touching);

    // The query's own responses: ignoring world-static objects passes every box.
    FCollisionResponseParams IgnoreStatic;
    // A hit takes the weaker of two responses: the box's to the channel and the query's to the
    // box's object type. The boxes block the camera, but the query ignores their type, so the
    // result is ignore.
    IgnoreStatic.CollisionResponse.SetResponse(ECC_WorldStatic, ECR_Ignore);
    EXPECT_FALSE(World->LineTraceMultiByChannel(Hits, Start, End, ECC_Camera, FCollisionQueryParams::DefaultQueryParam, IgnoreStatic));
    // The array still held two hits from the earlier query, so this also shows that a query
    // empties it first.
    EXPECT_TRUE(Hits.IsEmpty());
    // Overlapping world-static objects: every box is a touch, nothing blocks.
    EXPECT_FALSE(World->LineTraceMultiByChannel(Hits, Start, End, ECC_Camera, FCollisionQueryParams::DefaultQueryParam,
                                                FCollisionResponseParams(ECR_Overlap)));
    // With no block to cut the row short, the trace runs to its end and reports all four boxes.
    EXPECT_EQ(Hits.Num(), 4);

    // Touches can be left out, and blocks.
    FCollisionQueryParams NoTouches;
    NoTouches.bIgnoreTouches = true;
    ASSERT_TRUE(World->LineTraceMultiByChannel(Hits, Start, End, ECC_Visibility, NoTouches));
    // Only Blocking is left, as the touch in front of it is dropped.
    EXPECT_EQ(Hits.Num(), 1);
    FCollisionQueryParams NoBlocks;
    NoBlocks.bIgnoreBlocks = true;
    EXPECT_FALSE(World->LineTraceMultiByChannel(Hits, Start, End, ECC_Visibility, NoBlocks));
    // Touching and Behind: once the block is left out it no longer hides the touch beyond it.
    EXPECT_EQ(Hits.Num(), 2);

    // Collision switched off or physics only: not there for queries.
    Blocking->SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
    Touching->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    EXPECT_FALSE(World->LineTraceMultiByChannel(Hits, Start, End, ECC_Visibility));
    // The return value speaks only of blocks, so a query can return false and still fill the
    // array.
    ASSERT_EQ(Hits.Num(), 1);
    EXPECT_EQ(Hits[0].GetComponent(), Behind);
}

TEST_F(FWorldCollisionTest, IgnoredActorsAndComponentsArePassed)
{
    ACollisionTestShape* Near = SpawnBox(FVector(500.0, 0.0, 0.0));
    ACollisionTestShape* Far = SpawnBox(FVector(1000.0, 0.0, 0.0));
    UBoxComponent* Extra = NewObject<UBoxComponent>(Far, FName(TEXT("Extra")));
    Extra->SetupAttachment(Far->GetRootComponent());
    Extra->SetBoxExtent(FVector(10.0));
    Extra->RegisterComponent();
    // Centred at 1000 - 200 = 800 with a half size of 10, so its near face at 790 comes before
    // that of Far's own box at 950.
    Extra->SetRelativeLocation(FVector(-200.0, 0.0, 0.0));

    // The last argument puts Near on the ignore list from the start.
    FCollisionQueryParams Params(FName(TEXT("IgnoreTest")), false, Near);
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0), FVector(2000.0, 0.0, 0.0), ECC_Visibility, Params));
    EXPECT_EQ(Hit.GetComponent(), Extra);
    Params.AddIgnoredComponent(Extra);
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0), FVector(2000.0, 0.0, 0.0), ECC_Visibility, Params));
    // Ignoring one component leaves the rest of its actor in play, so the trace goes on to Far's
    // own box.
    EXPECT_EQ(Hit.GetComponent(), Far->Box);
    // Ignoring the actor covers its components too, which leaves nothing in the row to hit.
    Params.AddIgnoredActor(Far);
    EXPECT_FALSE(World->LineTestByChannel(FVector(0.0), FVector(2000.0, 0.0, 0.0), ECC_Visibility, Params));

    // A null actor, and a component without query collision, are not added.
    FCollisionQueryParams Skips;
    Skips.AddIgnoredActor(nullptr);
    // Has to come before the add below, which looks at the component's collision setting at the
    // time of the call.
    Near->Box->SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
    Skips.AddIgnoredComponent(Near->Box);
    EXPECT_TRUE(Skips.GetIgnoredActors().IsEmpty());
    EXPECT_TRUE(Skips.GetIgnoredComponents().IsEmpty());
}

TEST_F(FWorldCollisionTest, SweepsStartingInsideAShapeSayHowToGetOut)
{
    UBoxComponent* Box = SpawnBox(FVector(0.0), FVector(100.0))->Box;
    FHitResult Hit;
    // The box's top is at Z = 100 and the sphere spans 50 to 110, so it begins inside and would
    // leave through the top.
    ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(0.0, 0.0, 80.0), FVector(0.0, 0.0, 500.0), FQuat::Identity, ECC_WorldStatic,
                                            FCollisionShape::MakeSphere(30.0f)));
    EXPECT_TRUE(Hit.bBlockingHit);
    EXPECT_TRUE(Hit.bStartPenetrating);
    // A hit that starts in penetration blocks but isn't a valid blocking hit, because its time and
    // distance don't describe a move.
    EXPECT_FALSE(Hit.IsValidBlockingHit());
    EXPECT_EQ(Hit.Time, 0.0f);
    EXPECT_EQ(Hit.Distance, 0.0f);
    EXPECT_EQ(Hit.Location, FVector(0.0, 0.0, 80.0));
    // Moving up by 100 - 80 + 30 = 50 brings the bottom of the sphere level with the top face; the
    // normal gives that direction.
    EXPECT_NEAR(Hit.PenetrationDepth, 50.0f, 1e-4);
    EXPECT_TRUE(Hit.Normal.Equals(FVector(0.0, 0.0, 1.0), 1e-9));
    EXPECT_EQ(Hit.GetComponent(), Box);

    // Without initial overlaps the shape it starts in is passed.
    FCollisionQueryParams Params;
    Params.bFindInitialOverlaps = false;
    EXPECT_FALSE(World->SweepTestByChannel(FVector(0.0, 0.0, 80.0), FVector(0.0, 0.0, 500.0), FQuat::Identity, ECC_WorldStatic,
                                           FCollisionShape::MakeSphere(30.0f), Params));

    // Overlaps: the box inside, a touching one is not overlapping.
    TArray<FOverlapResult> Overlaps;
    // The query box spans Z = 70 to 110 and so reaches 30 into the box.
    EXPECT_TRUE(World->OverlapMultiByChannel(Overlaps, FVector(0.0, 0.0, 90.0), FQuat::Identity, ECC_WorldStatic, FCollisionShape::MakeBox(FVector(20.0))));
    ASSERT_EQ(Overlaps.Num(), 1);
    EXPECT_EQ(Overlaps[0].GetComponent(), Box);
    EXPECT_TRUE(Overlaps[0].bBlockingHit);
    // Here the query box spans 100 to 140, sharing only the plane of the top face.
    EXPECT_FALSE(World->OverlapBlockingTestByChannel(FVector(0.0, 0.0, 120.0), FQuat::Identity, ECC_WorldStatic, FCollisionShape::MakeBox(FVector(20.0))));
    // A line shape has no volume, so it overlaps nothing even at the centre of the box.
    EXPECT_FALSE(World->OverlapAnyTestByChannel(FVector(0.0, 0.0, 0.0), FQuat::Identity, ECC_WorldStatic, FCollisionShape()));
}

TEST_F(FWorldCollisionTest, ObjectTypeAndProfileQueries)
{
    UBoxComponent* Wall = SpawnBox(FVector(500.0, 0.0, 0.0))->Box;
    UBoxComponent* Pawn = SpawnBox(FVector(1000.0, 0.0, 0.0))->Box;
    // A profile sets the object type and the responses together.
    Pawn->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
    EXPECT_EQ(Pawn->GetCollisionObjectType(), ECC_Pawn);
    EXPECT_EQ(Pawn->GetCollisionProfileName(), UCollisionProfile::Pawn_ProfileName);
    const FVector Start(0.0);
    const FVector End(2000.0, 0.0, 0.0);

    FHitResult Hit;
    // Object queries choose by the target's type, so the wall in front is passed without any
    // response being looked at.
    ASSERT_TRUE(World->LineTraceSingleByObjectType(Hit, Start, End, FCollisionObjectQueryParams(ECC_Pawn)));
    EXPECT_EQ(Hit.GetComponent(), Pawn);
    EXPECT_TRUE(Hit.bBlockingHit);
    TArray<FHitResult> Hits;
    ASSERT_TRUE(World->LineTraceMultiByObjectType(Hits, Start, End, FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects)));
    // Every match counts as a hit here, and the wall doesn't cut off the pawn behind it as a block
    // would in a channel query.
    ASSERT_EQ(Hits.Num(), 2);
    EXPECT_EQ(Hits[0].GetComponent(), Wall);
    EXPECT_EQ(Hits[1].GetComponent(), Pawn);
    // With no object types given there is nothing to look for.
    EXPECT_FALSE(World->LineTestByObjectType(Start, End, FCollisionObjectQueryParams()));

    // The pawn profile lets visibility through and blocks the camera.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(700.0, 0.0, 0.0), End, ECC_Visibility) == false);
    // Starting at X = 700 puts the trace beyond the wall, which ends at 550, so only the pawn can
    // answer.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(700.0, 0.0, 0.0), End, ECC_Camera));
    EXPECT_EQ(Hit.GetComponent(), Pawn);

    // By profile: the profile's object type is the channel, its responses the query's.
    FCollisionResponseTemplate Ghost;
    Ghost.Name = FName(TEXT("CollisionTestGhost"));
    Ghost.ObjectType = ECC_Pawn;
    Ghost.ResponseToChannels.SetResponse(ECC_WorldStatic, ECR_Ignore);
    // The profile set belongs to no single world, so the name is one that other tests are unlikely
    // to use.
    UCollisionProfile::Get()->AddProfile(Ghost);
    // The sweep starts in front of the wall and still reaches the pawn, which shows that the
    // profile's ignore of world-static objects is applied.
    ASSERT_TRUE(World->SweepSingleByProfile(Hit, Start, End, FQuat::Identity, Ghost.Name, FCollisionShape::MakeSphere(10.0f)));
    EXPECT_EQ(Hit.GetComponent(), Pawn);
    EXPECT_TRUE(World->LineTestByProfile(Start, End, UCollisionProfile::BlockAll_ProfileName));
    // An unknown name finds nothing; it doesn't fall back to some default profile.
    EXPECT_FALSE(World->LineTestByProfile(Start, End, FName(TEXT("NoSuchProfile"))));
    EXPECT_FALSE(World->LineTestByProfile(Start, End, UCollisionProfile::NoCollision_ProfileName));
    TArray<FOverlapResult> Overlaps;
    // The sphere spans X = 970 to 1010, inside the pawn's 950 to 1050.
    EXPECT_TRUE(World->OverlapMultiByProfile(Overlaps, FVector(990.0, 0.0, 0.0), FQuat::Identity, Ghost.Name, FCollisionShape::MakeSphere(20.0f)));
    EXPECT_EQ(Overlaps.Num(), 1);
    // A profile replaced after queries used it: the next query by it goes by its new responses.
    Ghost.ResponseToChannels.SetResponse(ECC_Pawn, ECR_Ignore);
    // Adding a profile under a name already in use replaces the earlier one.
    UCollisionProfile::Get()->AddProfile(Ghost);
    EXPECT_FALSE(World->SweepSingleByProfile(Hit, FVector(700.0, 0.0, 0.0), End, FQuat::Identity, Ghost.Name, FCollisionShape::MakeSphere(10.0f)));
    Ghost.ResponseToChannels.SetResponse(ECC_Pawn, ECR_Block);
    UCollisionProfile::Get()->AddProfile(Ghost);
    // Hitting again after the switch back shows that the miss came from the responses and not from
    // the position of the sweep.
    EXPECT_TRUE(World->SweepSingleByProfile(Hit, FVector(700.0, 0.0, 0.0), End, FQuat::Identity, Ghost.Name, FCollisionShape::MakeSphere(10.0f)));

    // An unknown profile changes nothing on a component.
    Wall->SetCollisionProfileName(FName(TEXT("NoSuchProfile")));
    EXPECT_EQ(Wall->GetCollisionObjectType(), ECC_WorldStatic);
}
