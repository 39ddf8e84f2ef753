/*
 * Checks the capsule component by itself, then characters that have one as their root. The first
 * tests build loose capsules with no world and compare sizes and bounds with worked-out numbers.
 * The tests on FCharacterTest spawn characters into a fresh world and check where they stand,
 * which capsule they own and which teleports a blocking crate or another character refuses. The
 * last two start a whole engine loop with a game mode whose pawn is the small gnome, lay out
 * player starts, and join a local player afterwards, since the start has to exist by the time the
 * pawn is placed.
 */
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerStart.h"
#include "Logging/LogCapture.h"
#include "MapLoader.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

#include <cmath>
#include <limits>

// A smaller character: its constructor resizes the capsule its parent made.
class ACharacterTestGnome : public ACharacter
{
    DECLARE_CLASS(ACharacterTestGnome, ACharacter)

public:
    // The parent's constructor has already run here, so the capsule exists and can be resized in
    // place. The class default is built by the same constructor and therefore has the size 20 by
    // 30 too.
    ACharacterTestGnome() { GetCapsuleComponent()->SetCapsuleSize(20.0f, 30.0f); }
};
IMPLEMENT_CLASS(ACharacterTestGnome);

// A blocking crate (half size 50).
class ACharacterTestCrate : public AActor
{
    DECLARE_CLASS(ACharacterTestCrate, AActor)

public:
    ACharacterTestCrate()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        // The extent is half the edge, so the crate is 100 across. With the box as root, the
        // actor's location is the centre of the crate, and the teleport test works out its faces
        // from that.
        Box->SetBoxExtent(FVector(50.0));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ACharacterTestCrate)
    .Property("Box", &ThisClass::Box, CPF_None);

// Gives the player a gnome instead of the engine's character, so the tests can tell by class and
// by size that the pawn came from this game mode.
class ACharacterTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ACharacterTestGameMode, AGameModeBase)

public:
    ACharacterTestGameMode() { DefaultPawnClass = ACharacterTestGnome::StaticClass(); }
};
IMPLEMENT_CLASS(ACharacterTestGameMode);

namespace
{
// Makes a capsule with no owner and no world, which is enough for size and bounds. The size given
// here is also what a refused SetCapsuleSize must leave behind.
UCapsuleComponent* NewCapsule(float Radius, float HalfHeight)
{
    UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>();
    Capsule->SetCapsuleSize(Radius, HalfHeight);
    return Capsule;
}
}

// Runs pairs of sizes through SetCapsuleSize. Finite values are corrected, negative ones to 0
// first and then the half height up to the radius; a NaN or an infinity in either value leaves
// both as they were.
TEST(FCapsuleComponentTest, SizeIsClampedAndANonFiniteSizeIsRefused)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    struct FCase
    {
        float Radius, HalfHeight;
        float ExpectedRadius, ExpectedHalfHeight;
    };
    // For -5 and 50 the radius becomes 0 and the half height stays 50. For -5 and -8 both end at
    // 0. In the last row the radius of 10 is fine, yet it must not be taken either, because the
    // half height is infinite.
    const FCase Cases[] = {
        {30.0f, 90.0f, 30.0f, 90.0f},
        // A half height below the radius is raised to it: the capsule becomes a sphere.
        {40.0f, 10.0f, 40.0f, 40.0f},
        {25.0f, 25.0f, 25.0f, 25.0f},
        {-5.0f, 50.0f, 0.0f, 50.0f},
        {-5.0f, -8.0f, 0.0f, 0.0f},
        // Refused: the capsule keeps the size it had (radius 12, half height 34).
        {NaN, 50.0f, 12.0f, 34.0f},
        {10.0f, Inf, 12.0f, 34.0f},
    };
    for (const FCase& Case : Cases)
    {
        // A new capsule for each case keeps the starting size at 12 and 34, whatever the case
        // before it did.
        UCapsuleComponent* Capsule = NewCapsule(12.0f, 34.0f);
        // The capture starts after the capsule has its first size, so the message looked for below
        // can come only from the call under test.
        FLogCapture Log;
        Capsule->SetCapsuleSize(Case.Radius, Case.HalfHeight);
        EXPECT_EQ(Capsule->GetUnscaledCapsuleRadius(), Case.ExpectedRadius) << Case.Radius << " " << Case.HalfHeight;
        EXPECT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), Case.ExpectedHalfHeight) << Case.Radius << " " << Case.HalfHeight;
        // The expectation is worked out from the input, so the log is checked both ways: the
        // message must appear for a refused size and must be absent when a size is merely clamped.
        const bool bRefused = !std::isfinite(Case.Radius) || !std::isfinite(Case.HalfHeight);
        EXPECT_EQ(Log.Contains(TEXT("keeps its size")), bRefused) << Case.Radius << " " << Case.HalfHeight;
    }
}

TEST(FCapsuleComponentTest, ScaleIsTheSmallestAxisScale)
{
    UCapsuleComponent* Capsule = NewCapsule(10.0f, 40.0f);
    EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleRadius(), 10.0f);
    EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleHalfHeight(), 40.0f);

    // The axis scales have the sizes 3, 2 and 4. The sign of the -2 is dropped and the smallest,
    // 2, applies to the whole capsule, so radius 10 becomes 20 and half height 40 becomes 80.
    Capsule->SetRelativeScale3D(FVector(3.0, -2.0, 4.0));
    EXPECT_FLOAT_EQ(Capsule->GetShapeScale(), 2.0f);
    EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleRadius(), 20.0f);
    EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleHalfHeight(), 80.0f);
    // The unscaled size is what was set.
    EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), 40.0f);

    // The bounds follow the same uniform scale, not the stretched box.
    EXPECT_TRUE(Capsule->GetCollisionBounds().Equals(FBox(FVector(-20.0, -20.0, -80.0), FVector(20.0, 20.0, 80.0)), 1e-6));
}

// Compares the world box of a turned capsule with one worked out by hand. The box has to fit the
// rounded shape, which is tighter than turning the upright box and boxing it again.
TEST(FCapsuleComponentTest, BoundsHoldTheCapsuleHoweverItIsTurned)
{
    const UCapsuleComponent* Capsule = NewCapsule(10.0f, 40.0f);
    const FVector At(100.0, -200.0, 300.0);
    struct FCase
    {
        const char* Label;
        FRotator Rotation;
        FVector Extent;
    };
    // The cylinder between the cap centres is 30 either way from the centre.
    const double Diagonal = 30.0 * std::sqrt(0.5) + 10.0;
    // The half height of 40 less the radius of 10 leaves 30 from the centre to each cap centre.
    // Leaning by 45 degrees, that reaches 30 * 0.7071 = 21.21 along X and along Z, and the cap
    // adds its radius of 10, which gives about 31.21. Y sees the radius alone.
    const FCase Cases[] = {
        {"upright", FRotator::ZeroRotator, FVector(10.0, 10.0, 40.0)},
        {"turned about its axis", FRotator(0.0, 37.0, 0.0), FVector(10.0, 10.0, 40.0)},
        {"lying along X", FRotator(90.0, 0.0, 0.0), FVector(40.0, 10.0, 10.0)},
        {"lying along Y", FRotator(0.0, 0.0, 90.0), FVector(10.0, 40.0, 10.0)},
        {"leaning half way", FRotator(45.0, 0.0, 0.0), FVector(Diagonal, 10.0, Diagonal)},
    };
    for (const FCase& Case : Cases)
    {
        // CalcBounds takes the transform as an argument, so the capsule itself is never moved and
        // can serve all the cases.
        const FBox Bounds = Capsule->CalcBounds(FTransform(Case.Rotation, At));
        ASSERT_TRUE(Bounds.IsValid) << Case.Label;
        EXPECT_TRUE(Bounds.Equals(FBox(At - Case.Extent, At + Case.Extent), 1e-6)) << Case.Label << ": " << *Bounds.Min.ToString() << " "
                                                                                  << *Bounds.Max.ToString();
    }

    // Sizes written straight into the fields are read as SetCapsuleSize would keep them, so the box
    // is never inside out (an inside-out box would block nothing).
    UCapsuleComponent* Written = NewCapsule(10.0f, 40.0f);
    // The fields bypass the clamping in SetCapsuleSize. A half height of 4 under a radius of 10
    // must be read as 10, which makes the box a cube reaching 10 each way.
    Written->CapsuleRadius = 10.0f;
    Written->CapsuleHalfHeight = 4.0f;
    EXPECT_TRUE(Written->CalcBounds(FTransform(At)).Equals(FBox(At - FVector(10.0), At + FVector(10.0)), 1e-6));
    // Read as radius 0 and half height 3: the box is flat in X and Y but its minimum is still not
    // above its maximum.
    Written->CapsuleRadius = -5.0f;
    Written->CapsuleHalfHeight = 3.0f;
    EXPECT_TRUE(Written->CalcBounds(FTransform(At)).Equals(FBox(At - FVector(0.0, 0.0, 3.0), At + FVector(0.0, 0.0, 3.0)), 1e-6));
}

// Gives each test a new world and the two helpers that the spawning tests share.
class FCharacterTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        MakeWorld(true);
    }
    // Spawns by the static class of T and returns it already typed, so callers need no cast.
    template <typename T>
    T* SpawnAt(const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator)
    {
        return World->SpawnActor<T>(T::StaticClass(), Location, Rotation);
    }
    // The capsule is the root, belongs to Character and is not its class default's.
    static void ExpectOwnCapsuleRoot(const ACharacter* Character)
    {
        // An ASSERT returns from the function it stands in, here the helper and not the test, and
        // it needs that function to return void.
        ASSERT_NE(Character, nullptr);
        const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
        ASSERT_NE(Capsule, nullptr) << *Character->GetName();
        EXPECT_EQ(Character->GetRootComponent(), Capsule) << *Character->GetName();
        EXPECT_EQ(Capsule->GetOwner(), Character) << *Character->GetName();
        EXPECT_TRUE(Capsule->IsRegistered()) << *Character->GetName();
        // If an instance shared the capsule of its class default, resizing or moving one character
        // would change the template for the others.
        EXPECT_NE(Capsule, Character->GetClass()->GetDefaultObject<ACharacter>()->GetCapsuleComponent()) << *Character->GetName();
        EXPECT_EQ(Capsule->GetFName(), ACharacter::CapsuleComponentName);
    }
};

TEST_F(FCharacterTest, ACharacterSpawnedAtALocationStandsThere)
{
    // The height equals the default half height of 88, so the capsule spans 0 to 176 in Z and its
    // lower end rests at 0.
    const FVector Spot(1200.0, -340.0, 88.0);
    ACharacter* Character = SpawnAt<ACharacter>(Spot, FRotator(0.0, 135.0, 0.0));
    ExpectOwnCapsuleRoot(Character);
    EXPECT_TRUE(Character->GetActorLocation().Equals(Spot, 1e-9));
    EXPECT_NEAR(Character->GetActorRotation().Yaw, 135.0, 1e-6);
    EXPECT_FLOAT_EQ(Character->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 34.0f);
    EXPECT_FLOAT_EQ(Character->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 88.0f);
    EXPECT_TRUE(Character->GetCapsuleComponent()->GetCollisionBounds().Equals(
        FBox(Spot - FVector(34.0, 34.0, 88.0), Spot + FVector(34.0, 34.0, 88.0)), 1e-6));

    // Deferred: the location handed to FinishSpawning wins.
    ACharacter* Deferred = World->SpawnActorDeferred<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(5.0, 6.0, 7.0)));
    ASSERT_NE(Deferred, nullptr);
    // The transform given here differs from the one given at the deferred spawn in all three axes,
    // so the check below can't pass by accident on the earlier location.
    Deferred->FinishSpawning(FTransform(FVector(-50.0, 60.0, 70.0)));
    ExpectOwnCapsuleRoot(Deferred);
    EXPECT_TRUE(Deferred->GetActorLocation().Equals(FVector(-50.0, 60.0, 70.0), 1e-9));
}

// A subclass's size could be lost wherever a spawn path copies or rebuilds components, so the same
// checks run on a direct spawn, a deferred spawn and an actor placed by map text.
TEST_F(FCharacterTest, ACapsuleSizedInASubclassConstructorSurvivesEverySpawn)
{
    const ACharacterTestGnome* Default = GetDefault<ACharacterTestGnome>();
    ASSERT_NE(Default->GetCapsuleComponent(), nullptr);
    EXPECT_FLOAT_EQ(Default->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 20.0f);

    ACharacterTestGnome* Direct = SpawnAt<ACharacterTestGnome>(FVector(0.0, 0.0, 30.0));
    ACharacterTestGnome* Deferred = World->SpawnActorDeferred<ACharacterTestGnome>(ACharacterTestGnome::StaticClass(), FTransform::Identity);
    ASSERT_NE(Deferred, nullptr);
    Deferred->FinishSpawning(FTransform(FVector(300.0, 0.0, 30.0)));
    FString Error;
    // The map text names the class without its leading A. The middle number of Rotation is the
    // yaw, as the check for 45 degrees below shows.
    ASSERT_TRUE(FMapLoader::LoadPlacedActorsFromText(World, TEXT(R"({ "Actors": [
            { "Class": "/Script/EngineTests.CharacterTestGnome", "Name": "PlacedGnome", "Location": [-400, 500, 30], "Rotation": [0, 45, 0] } ] })"),
                                                     TEXT("Gnomes.json"), Error))
        << *Error;
    // The placed actor is found again by the name it was given in the text.
    ACharacterTestGnome* Placed = FindObject<ACharacterTestGnome>(World->PersistentLevel, TEXT("PlacedGnome"));
    ASSERT_NE(Placed, nullptr);
    EXPECT_TRUE(Placed->GetActorLocation().Equals(FVector(-400.0, 500.0, 30.0), 1e-9));
    EXPECT_NEAR(Placed->GetActorRotation().Yaw, 45.0, 1e-6);

    for (const ACharacterTestGnome* Gnome : {Direct, Deferred, Placed})
    {
        ExpectOwnCapsuleRoot(Gnome);
        EXPECT_FLOAT_EQ(Gnome->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 20.0f) << *Gnome->GetName();
        EXPECT_FLOAT_EQ(Gnome->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 30.0f) << *Gnome->GetName();
    }
    // The engine's character keeps its own size.
    EXPECT_FLOAT_EQ(SpawnAt<ACharacter>(FVector(0.0, 2000.0, 0.0))->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 34.0f);
}

// Tries destinations just inside and just outside contact. A refused teleport must also leave the
// mover exactly where it was.
TEST_F(FCharacterTest, TeleportIsRefusedWhereTheCapsuleOverlapsABlockerAndAcceptedBesideIt)
{
    // A crate spanning -50..50 on each axis around (1000, 0, 0).
    ACharacterTestCrate* Crate = SpawnAt<ACharacterTestCrate>(FVector(1000.0, 0.0, 0.0));
    ASSERT_NE(Crate, nullptr);
    ACharacter* Character = SpawnAt<ACharacter>(FVector(0.0, 0.0, 88.0));
    ACharacterTestGnome* Gnome = SpawnAt<ACharacterTestGnome>(FVector(0.0, 500.0, 30.0));
    ASSERT_NE(Character, nullptr);
    ASSERT_NE(Gnome, nullptr);

    struct FCase
    {
        const char* Label;
        ACharacter* Mover;
        FVector Destination;
        bool bAccepted;
    };
    // The engine's character touches the side at 950 - 34 = 916. At 916.5 it would reach 950.5,
    // half a unit into the crate, and is refused; touching exactly is accepted. On top, the centre
    // is at 50 + 88 = 138. Against the gnome, the two axes must be 20 + 34 = 54 apart: Y 447
    // leaves 53 and is refused, Y 445 leaves 55 and fits. Both are at height 30 there, so their
    // widest parts face each other.
    const FCase Cases[] = {
        {"inside the crate", Character, FVector(1000.0, 0.0, 0.0), false},
        // Radius 34: the crate's near face is at 950.
        {"a hair into the side", Character, FVector(950.0 - 34.0 + 0.5, 0.0, 0.0), false},
        {"flush with the side", Character, FVector(950.0 - 34.0, 0.0, 0.0), true},
        {"beside it", Character, FVector(900.0, 0.0, 0.0), true},
        // Half height 88: standing on the crate's top (z 50).
        {"sunk into the top", Character, FVector(1000.0, 0.0, 50.0 + 88.0 - 0.5), false},
        {"standing on top", Character, FVector(1000.0, 0.0, 50.0 + 88.0), true},
        // The smaller capsule fits where the engine's character does not.
        {"small capsule beside it", Gnome, FVector(950.0 - 20.0, 0.0, 0.0), true},
        {"small capsule on top", Gnome, FVector(1000.0, 0.0, 50.0 + 30.0), true},
        {"small capsule a hair into the side", Gnome, FVector(950.0 - 20.0 + 0.5, 0.0, 0.0), false},
        // Characters block each other: the gnome's capsule spans 480..520 in Y around (0, 500).
        {"into the other character", Character, FVector(0.0, 500.0 - 20.0 - 34.0 + 1.0, 30.0), false},
        {"next to the other character", Character, FVector(0.0, 500.0 - 20.0 - 34.0 - 1.0, 30.0), true},
    };
    for (const FCase& Case : Cases)
    {
        // Kept because a refused case is compared with this place, not with the destination. Both
        // movers are at home at the top of each pass, which keeps the obstacles the same for every
        // case.
        const FVector Before = Case.Mover->GetActorLocation();
        const bool bAccepted = Case.Mover->TeleportTo(Case.Destination, FRotator::ZeroRotator);
        EXPECT_EQ(bAccepted, Case.bAccepted) << Case.Label;
        const FVector Expected = Case.bAccepted ? Case.Destination : Before;
        EXPECT_TRUE(Case.Mover->GetActorLocation().Equals(Expected, 1e-9)) << Case.Label << ": " << *Case.Mover->GetActorLocation().ToString();
        // Back to where each case starts.
        ASSERT_TRUE(Case.Mover->TeleportTo(Case.Mover == Character ? FVector(0.0, 0.0, 88.0) : FVector(0.0, 500.0, 30.0), FRotator::ZeroRotator));
    }

    // A capsule without query collision is not checked.
    Character->GetCapsuleComponent()->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // The same destination was refused in the first case, so only the collision setting can have
    // changed the answer.
    EXPECT_TRUE(Character->TeleportTo(FVector(1000.0, 0.0, 0.0), FRotator::ZeroRotator));
}

namespace
{
// A game whose default pawn is the gnome, with one local player joining after the test has laid out
// its starts.
struct FCharacterGameFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.Map = TEXT("CharacterTestMap");
        Params.GameModeClass = ACharacterTestGameMode::StaticClass();
        // Init has to succeed before the loop is asked for its world. If an assertion here fails,
        // GoogleTest skips the test body but still calls TearDown.
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
    }
    void TearDown() override { Loop.Exit(); }
    // Call this after the player starts are in the world. Returns the new player's pawn, or null
    // when there is no player, no controller or no pawn, so callers assert on the result.
    APawn* JoinLocalPlayer()
    {
        FString Error;
        ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        // This function returns a value, so it can't use an ASSERT, which returns without one. The
        // failure is recorded and the return below copes with null.
        EXPECT_NE(Local, nullptr) << *Error;
        return Local && Local->PlayerController ? Local->PlayerController->GetPawn() : nullptr;
    }
};
}

TEST_F(FCharacterGameFixture, ThePlayersCharacterAppearsAtThePlayerStartTheGameModeChooses)
{
    World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(700.0, -800.0, 30.0), FRotator(0.0, -90.0, 0.0));
    APawn* Pawn = JoinLocalPlayer();
    ASSERT_NE(Pawn, nullptr);
    // The class is settled before the static_cast further down, which does no check of its own.
    ASSERT_TRUE(Pawn->IsA<ACharacterTestGnome>());
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(700.0, -800.0, 30.0), 1e-9)) << *Pawn->GetActorLocation().ToString();
    EXPECT_NEAR(Pawn->GetActorRotation().Yaw, -90.0, 1e-6);
    EXPECT_FLOAT_EQ(static_cast<ACharacter*>(Pawn)->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 30.0f);
}

// Here the start comes from map text instead of a spawn, with an ordinary character beside it that
// must stay where the map put it.
TEST_F(FCharacterGameFixture, AMapsPlayerStartPlacesThePlayersCharacter)
{
    FString Error;
    ASSERT_TRUE(FMapLoader::LoadPlacedActorsFromText(World, TEXT(R"({ "Actors": [
            { "Class": "/Script/Engine.PlayerStart", "Name": "PlayerStart_1", "Location": [1500, 2500, 130], "Rotation": [0, 180, 0] },
            { "Class": "/Script/Engine.Character", "Name": "Bystander", "Location": [-100, -200, 88] } ] })"),
                                                     TEXT("CharacterStarts.json"), Error))
        << *Error;
    const ACharacter* Bystander = FindObject<ACharacter>(World->PersistentLevel, TEXT("Bystander"));
    ASSERT_NE(Bystander, nullptr);
    EXPECT_TRUE(Bystander->GetActorLocation().Equals(FVector(-100.0, -200.0, 88.0), 1e-9));

    APawn* Pawn = JoinLocalPlayer();
    ASSERT_NE(Pawn, nullptr);
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(1500.0, 2500.0, 130.0), 1e-9)) << *Pawn->GetActorLocation().ToString();
    // A yaw of 180 and one of -180 face the same way, so either sign is accepted.
    EXPECT_NEAR(std::abs(Pawn->GetActorRotation().Yaw), 180.0, 1e-6);
}
