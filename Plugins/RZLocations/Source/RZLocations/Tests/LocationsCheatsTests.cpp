/*
 * Runs the location cheats as console lines against a real world and checks what they do to
 * locations, to the pawn and to the log. Each test places locations through the base fixture,
 * moves the pawn to decide which one is closest, runs a command and ticks where content has to
 * stream. The pawn records teleport attempts, which makes refused ones visible too. Expected
 * results often rest on registry order, so the order of the Place calls matters.
 */
#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "LocationTestSupport.h"
#include "Logging/LogCapture.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "CheatManager/RZ_LocationsCheatManagerExtension.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// A player's pawn with a box as its collision (the fixture makes it small); it remembers every
// teleport it was asked for.
class ARZTestCheatsPawn : public APawn
{
    DECLARE_CLASS(ARZTestCheatsPawn, APawn)

public:
    ARZTestCheatsPawn()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    bool TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest = false, bool bNoCheck = false) override
    {
        // Recorded before the base class decides, so a refused attempt is kept as well. The three
        // arrays grow together, and one index describes one attempt as long as none of them is
        // cleared alone.
        Attempts.Add(DestLocation);
        AttemptRotations.Add(DestRotation);
        AttemptChecks.Add(!bIsATest && !bNoCheck);
        return Super::TeleportTo(DestLocation, DestRotation, bIsATest, bNoCheck);
    }
    TObjectPtr<UBoxComponent> Box;
    TArray<FVector> Attempts;
    TArray<FRotator> AttemptRotations;
    // Whether each attempt was a real, checked teleport.
    TArray<bool> AttemptChecks;
};
IMPLEMENT_CLASS(ARZTestCheatsPawn)
    .Property("Box", &ThisClass::Box, CPF_None);

// Something solid in the way of a teleport.
class ARZTestCheatsBlock : public AActor
{
    DECLARE_CLASS(ARZTestCheatsBlock, AActor)

public:
    ARZTestCheatsBlock()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ARZTestCheatsBlock)
    .Property("Box", &ThisClass::Box, CPF_None);

namespace
{
const FName LogRZLocationsName(TEXT("LogRZLocations"));
const FName LogTempName(TEXT("LogTemp"));
const TCHAR* NoPawn = TEXT("No pawn found for player controller");
const TCHAR* NoLocations = TEXT("No locations found in the world");

// A playing world with a cheating player controller and its pawn, over a temporary content folder
// that holds one location level ("/Game/Locations/CheatCamp").
class FLocationsCheatsTest : public FLocationsWorldTest
{
protected:
    APlayerController* Controller = nullptr;
    ARZTestCheatsPawn* Pawn = nullptr;
    std::optional<FScopedLocationsProject> Project;

    // The project folder and its level are in place before the world starts, so
    // "/Game/Locations/CheatCamp" can be found as soon as a location wants it. One test calls this
    // again in mid-body, so it must work after TearDown as it does the first time.
    void SetUp() override
    {
        Project.emplace("tw_locationcheats_");
        ASSERT_TRUE(FScopedLocationsProject::WriteLevel(TEXT("CheatCamp"), TEXT(R"({ "Actors": [ { "Class": "RZTestLocationProp", "Name": "Hut" } ] })")));

        StartWorld(TEXT("LocationsCheatsMap"));
        // Repeats StartWorld's own check, because a failed ASSERT in there returns to this method
        // and would let it go on with a null subsystem.
        ASSERT_NE(Subsystem, nullptr);

        Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        ASSERT_NE(Controller, nullptr);
        Controller->AddCheats(true);
        ASSERT_NE(Controller->CheatManager, nullptr);
        Pawn = World->SpawnActor<ARZTestCheatsPawn>(ARZTestCheatsPawn::StaticClass(), FVector(0.0, 0.0, 0.0), FRotator::ZeroRotator);
        ASSERT_NE(Pawn, nullptr);
        // The extent is half the size, so the pawn is a cube of 10 units; the blocked teleport
        // tests depend on it being this small.
        Pawn->Box->SetBoxExtent(FVector(5.0));
        Controller->Possess(Pawn);
        ASSERT_EQ(Controller->GetPawn(), Pawn);
    }

    void TearDown() override
    {
        // The world goes first, while the folder its levels came from still exists; then the reset
        // restores the old project folder and deletes the temporary one.
        FLocationsWorldTest::TearDown();
        Project.reset();
    }

    URZ_LocationsCheatManagerExtension* Cheats() const
    {
        return Cast<URZ_LocationsCheatManagerExtension>(
            Controller->CheatManager->FindCheatManagerExtension(URZ_LocationsCheatManagerExtension::StaticClass()));
    }

    // A type without levels, called Name in queries.
    static URZ_LocationPrimaryDataAsset* MakeType(const TCHAR* Name)
    {
        // The object name is unique but the queried Name is the caller's, so two types can share a
        // Name, as the ruins test needs.
        URZ_LocationPrimaryDataAsset* Type = MakeLocationType(UniqueTestName(TEXT("CheatType")), 50.0);
        Type->Name = Name;
        return Type;
    }
    // A type whose single level is the camp.
    static URZ_LocationPrimaryDataAsset* MakeLevelType(const TCHAR* Name)
    {
        URZ_LocationPrimaryDataAsset* Type = MakeType(Name);
        Type->Level = LocationLevelRef(TEXT("CheatCamp"));
        return Type;
    }

    ARZTestCheatsBlock* SpawnBlock(const FVector& Centre, double HalfSize)
    {
        ARZTestCheatsBlock* Block = World->SpawnActor<ARZTestCheatsBlock>(ARZTestCheatsBlock::StaticClass(), Centre, FRotator::ZeroRotator);
        // The size is set after spawning, so the block has its full reach only once this line has
        // run.
        if (Block) Block->Box->SetBoxExtent(FVector(HalfSize));
        return Block;
    }

    // Runs a console line on the player controller, as a developer typing it would.
    void Run(const TCHAR* Line) { Controller->ConsoleCommand(Line, false); }

    // Takes the pawn away from the controller and out of the world.
    void LosePawn()
    {
        Controller->UnPossess();
        Pawn->Destroy();
        // Cleared so that later code can tell by a null Pawn that there is nothing left to check.
        Pawn = nullptr;
        ASSERT_EQ(Controller->GetPawn(), nullptr);
    }

    static TArray<FCapturedLogMessage> Warnings(const FLogCapture& Capture)
    {
        TArray<FCapturedLogMessage> Found;
        for (const FCapturedLogMessage& Message : Capture.GetMessages())
        {
            // Other verbosities are dropped, errors included; the warnings keep the order in which
            // they were logged.
            if (Message.Verbosity == ELogVerbosity::Warning) Found.Add(Message);
        }
        return Found;
    }
};

// Attempt i of the named teleport: 40*i units out from Base at a yaw of 73*i degrees.
FVector SpiralAttempt(const FVector& Base, int32 Attempt)
{
    // Attempt 0 is Base itself, attempt 1 lies about (11.7, 38.3) from it, and attempt 19 is 760
    // units out. The height never changes.
    const double Yaw = FMath::DegreesToRadians(73.0 * Attempt);
    return Base + FVector(std::cos(Yaw), std::sin(Yaw), 0.0) * (40.0 * Attempt);
}
}

TEST_F(FLocationsCheatsTest, EveryCheatManagerCarriesTheLocationCheats)
{
    URZ_LocationsCheatManagerExtension* Extension = Cheats();
    ASSERT_NE(Extension, nullptr);
    EXPECT_EQ(Extension->GetPlayerController(), Controller);
    EXPECT_EQ(Extension->GetWorld(), World);
    for (const TCHAR* Command : {TEXT("LoadAllLocations"), TEXT("UnloadAllLocations"), TEXT("LoadClosestLocation"),
                                 TEXT("UnloadClosestLocation"), TEXT("TeleportToClosestLocation"), TEXT("TeleportToLocation")})
    {
        const UFunction* Function = Extension->FindFunction(FName(Command));
        ASSERT_NE(Function, nullptr) << Command;
        // The exec flag is what lets a console line reach the function by its name.
        EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_Exec)) << Command;
    }
}

TEST_F(FLocationsCheatsTest, LoadAndUnloadAllReachEveryLocationWhateverTheCommandsCase)
{
    // Two types, levels that really stream in: every location's content is loaded, then let go.
    URZ_LocationPrimaryDataAsset* Camps = MakeLevelType(TEXT("Camp"));
    URZ_LocationPrimaryDataAsset* Huts = MakeLevelType(TEXT("Hut"));
    // The distances differ widely, from 1000 to 90000 units, so a command that looked at range
    // would miss some of them.
    const TArray<URZ_Location*> Locations = {Place(Camps, FVector(1000.0, 0.0, 0.0)), Place(Camps, FVector(-90000.0, 0.0, 0.0)),
                                             Place(Huts, FVector(0.0, 70000.0, 0.0))};
    TArray<TArray<bool>> LoadedChanges;
    LoadedChanges.SetNum(Locations.Num());
    for (int32 Index = 0; Index < Locations.Num(); ++Index)
    {
        // Index is captured by value, giving each location its own slot. Comparing the whole
        // history, not just the final state, also catches a location that loads twice or flickers.
        Locations[Index]->OnLoadedChanged.AddLambda([&LoadedChanges, Index](URZ_Location*, bool bLoaded) { LoadedChanges[Index].Add(bLoaded); });
    }

    Run(TEXT("loadALLlocations"));
    Tick(10);
    for (int32 Index = 0; Index < Locations.Num(); ++Index)
    {
        EXPECT_TRUE(Locations[Index]->IsLoaded()) << Index;
        EXPECT_EQ(LoadedChanges[Index], (TArray<bool>{true})) << Index;
    }
    // Direct activations leave the streaming pass's list alone.
    EXPECT_TRUE(Active().IsEmpty());

    Run(TEXT("UNLOADALLLOCATIONS"));
    Tick(10);
    for (int32 Index = 0; Index < Locations.Num(); ++Index)
    {
        EXPECT_FALSE(Locations[Index]->IsLoaded()) << Index;
        EXPECT_EQ(LoadedChanges[Index], (TArray<bool>{true, false})) << Index;
    }
}

TEST_F(FLocationsCheatsTest, LoadAndUnloadClosestActOnTheLocationNearestThePawn)
{
    URZ_LocationPrimaryDataAsset* Camps = MakeLevelType(TEXT("Camp"));
    URZ_Location* Far = Place(Camps, FVector(5000.0, 0.0, 0.0));
    URZ_Location* Near = Place(Camps, FVector(0.0, -3000.0, 0.0));
    URZ_Location* Other = Place(Camps, FVector(-4000.0, 0.0, 0.0));
    // From here Near is 2000 units away, Other about 4123 and Far about 5099. Seen from the origin
    // Near would win as well, at 3000.
    Pawn->SetActorLocation(FVector(0.0, -1000.0, 0.0));

    Run(TEXT("LoadClosestLocation"));
    Tick(10);
    EXPECT_TRUE(Near->IsLoaded());
    EXPECT_FALSE(Far->IsLoaded());
    EXPECT_FALSE(Other->IsLoaded());

    // Every location loaded; unloading the closest lets go of that one only.
    Run(TEXT("LoadAllLocations"));
    Tick(10);
    // Now Far is 500 units away, Near about 5408 and Other 8500, so the closest is no longer the
    // location loaded first.
    Pawn->SetActorLocation(FVector(4500.0, 0.0, 0.0));
    Run(TEXT("unloadclosestlocation"));
    Tick(10);
    EXPECT_FALSE(Far->IsLoaded());
    EXPECT_TRUE(Near->IsLoaded());
    EXPECT_TRUE(Other->IsLoaded());
}

TEST_F(FLocationsCheatsTest, ClosestIsTheStrictlyNearestAndTheFirstOfEquallyNearOnes)
{
    URZ_LocationPrimaryDataAsset* First = MakeType(TEXT("First"));
    URZ_LocationPrimaryDataAsset* Second = MakeType(TEXT("Second"));
    // Registry order: First's list (High, East), then Second's (West, South), whatever the order of
    // registration.
    URZ_Location* FirstHigh = Place(First, FVector(0.0, 0.0, 300.0));
    // Registered between the two locations of First, so that registration order and registry order
    // differ.
    URZ_Location* SecondWest = Place(Second, FVector(-100.0, 0.0, 0.0));
    URZ_Location* FirstEast = Place(First, FVector(100.0, 0.0, 0.0));
    URZ_Location* SecondSouth = Place(Second, FVector(0.0, -2000.0, 0.0));

    struct FCase
    {
        FVector PawnAt;
        URZ_Location* Expected;
    };
    // At the origin east and west are both 100 away. One unit west makes that 101 and 99. At
    // height 250 the high one is 50 away and the side ones about 269. At -1500 the south one is
    // 500 away and the others more than 1500.
    const FCase Cases[] = {
        {FVector(0.0), FirstEast},               // East and west equally near: the first in the registry.
        {FVector(-1.0, 0.0, 0.0), SecondWest},   // A hair west.
        {FVector(0.0, 0.0, 250.0), FirstHigh},   // Height counts.
        {FVector(0.0, -1500.0, 0.0), SecondSouth},
    };
    for (const FCase& Case : Cases)
    {
        Pawn->SetActorLocation(Case.PawnAt);
        EXPECT_EQ(Cheats()->FindClosestLocation(), Case.Expected) << *Case.PawnAt.ToString();
    }

    // A pawn without a root component stands at the origin.
    APawn* Bare = World->SpawnActor<APawn>(APawn::StaticClass(), FVector(0.0, -1900.0, 0.0), FRotator::ZeroRotator);
    ASSERT_NE(Bare, nullptr);
    ASSERT_EQ(Bare->GetRootComponent(), nullptr);
    Controller->Possess(Bare);
    EXPECT_EQ(Cheats()->FindClosestLocation(), FirstEast);
}

TEST_F(FLocationsCheatsTest, TeleportToClosestGoesAboveItUnturnedAndGivesUpWhenBlocked)
{
    URZ_LocationPrimaryDataAsset* Camps = MakeType(TEXT("Camp"));
    Place(Camps, FVector(9000.0, 0.0, 0.0));
    // About 2291 units from the pawn, against 9000 for the other. The location is turned by 45
    // degrees and the pawn by 120, so a final rotation of zero can come from neither. The height
    // works out as -500 + 1000 = 500.
    Place(Camps, FVector(2000.0, 1000.0, -500.0), FRotator(0.0, 45.0, 0.0));
    Pawn->SetActorRotation(FRotator(0.0, 120.0, 0.0));

    Run(TEXT("TeleportToClosestLocation"));
    ASSERT_EQ(Pawn->Attempts.Num(), 1);
    EXPECT_TRUE(Pawn->AttemptChecks[0]);
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(2000.0, 1000.0, 500.0), 1e-9));
    EXPECT_TRUE(Pawn->GetActorRotation().Equals(FRotator::ZeroRotator, 1e-9));

    // Something sits 1000 above the nearest location: one refused attempt, and the pawn stays.
    Pawn->SetActorLocation(FVector(8000.0, 0.0, 0.0));
    SpawnBlock(FVector(9000.0, 0.0, 1000.0), 20.0);
    // Only the positions are cleared, so from here on their indexes no longer match those of the
    // rotations and checks.
    Pawn->Attempts.Empty();
    Run(TEXT("teleporttoclosestlocation"));
    EXPECT_EQ(Pawn->Attempts, (TArray<FVector>{FVector(9000.0, 0.0, 1000.0)}));
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(8000.0, 0.0, 0.0), 1e-9));
}

TEST_F(FLocationsCheatsTest, TeleportToLocationFindsTheNameIgnoringCaseAndTakesTheFirstInRegistryOrder)
{
    // Two types of the same name: the first type's first location wins, though another is nearer.
    URZ_LocationPrimaryDataAsset* OldRuins = MakeType(TEXT("Old Ruins"));
    URZ_LocationPrimaryDataAsset* NewRuins = MakeType(TEXT("old ruins"));
    URZ_LocationPrimaryDataAsset* Lake = MakeType(TEXT("Lake"));
    Place(Lake, FVector(10.0, 0.0, 0.0));
    Place(OldRuins, FVector(30000.0, -2000.0, 100.0), FRotator(0.0, 30.0, 0.0));
    Place(NewRuins, FVector(50.0, 0.0, 0.0));
    // Registered last but listed with the first ruins type, behind its location at 30000. At 60
    // units it is far nearer, which shows that distance plays no part.
    Place(OldRuins, FVector(60.0, 0.0, 0.0));

    // The name contains a space, so the rest of the line has to arrive as one argument. The
    // expected height is the location's 100 plus 10000.
    Run(TEXT("TeleportToLocation OLD RUINS"));
    ASSERT_EQ(Pawn->Attempts.Num(), 1);
    EXPECT_TRUE(Pawn->AttemptChecks[0]);
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(30000.0, -2000.0, 10100.0), 1e-9));
    // Turned as the location is.
    EXPECT_NEAR(Pawn->GetActorRotation().Yaw, 30.0, 1e-6);
    EXPECT_NEAR(Pawn->GetActorRotation().Pitch, 0.0, 1e-6);

    Run(TEXT("teleporttolocation lake"));
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(10.0, 0.0, 10000.0), 1e-9));
}

TEST_F(FLocationsCheatsTest, TeleportToLocationSpiralsOutwardAroundABlockedSpot)
{
    const FRotator Turned(0.0, -60.0, 0.0);
    Place(MakeType(TEXT("Tower")), FVector(4000.0, 4000.0, 0.0), Turned);
    const FVector Base(4000.0, 4000.0, 10000.0);
    const FVector Start = Pawn->GetActorLocation();

    // A block over the spot: the first attempt is refused, the second (40 units out at yaw 73) is clear.
    ARZTestCheatsBlock* Small = SpawnBlock(Base, 30.0);
    Run(TEXT("TeleportToLocation Tower"));
    ASSERT_EQ(Pawn->Attempts.Num(), 2);
    for (int32 Attempt = 0; Attempt < 2; ++Attempt)
    {
        EXPECT_TRUE(Pawn->Attempts[Attempt].Equals(SpiralAttempt(Base, Attempt), 1e-6)) << Attempt << ": " << *Pawn->Attempts[Attempt].ToString();
        EXPECT_TRUE(Pawn->AttemptRotations[Attempt].Equals(Turned, 1e-6)) << Attempt;
        EXPECT_TRUE(Pawn->AttemptChecks[Attempt]) << Attempt;
    }
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(SpiralAttempt(Base, 1), 1e-6));
    // Removed so that the next part meets the wide block alone.
    Small->Destroy();

    // A block wider than the spiral: all 20 attempts, out to 760 units, are refused and the pawn stays.
    Pawn->SetActorLocationAndRotation(Start, FRotator::ZeroRotator);
    Pawn->Attempts.Empty();
    SpawnBlock(Base, 1000.0);
    Run(TEXT("TeleportToLocation Tower"));
    ASSERT_EQ(Pawn->Attempts.Num(), 20);
    for (int32 Attempt = 0; Attempt < 20; ++Attempt)
    {
        EXPECT_TRUE(Pawn->Attempts[Attempt].Equals(SpiralAttempt(Base, Attempt), 1e-6)) << Attempt << ": " << *Pawn->Attempts[Attempt].ToString();
    }
    // The last attempt has index 19, and 40 * 19 = 760, well inside the block's reach of 1000.
    EXPECT_NEAR(FVector::Dist(Pawn->Attempts.Last(), Base), 760.0, 1e-6);
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(Start, 1e-9));
    EXPECT_TRUE(Pawn->GetActorRotation().Equals(FRotator::ZeroRotator, 1e-9));
}

TEST_F(FLocationsCheatsTest, FailuresAreWarningsInTheirCategoriesAndChangeNothing)
{
    struct FExpected
    {
        FName Category;
        FString Text;
    };
    struct FCase
    {
        const TCHAR* Line;
        bool bWithLocations;
        bool bWithPawn;
        TArray<FExpected> Warnings;
    };
    // Expected warnings are listed in the order they are logged. Without a pawn,
    // TeleportToClosestLocation warns twice although a location exists: the search gives up for
    // lack of a pawn, and its empty result is then reported as no locations. TeleportToLocation
    // logs the same pawn text, but under LogTemp.
    const TArray<FCase> Cases = {
        // No locations at all: the nearest-location commands stay quiet, the teleports say so.
        {TEXT("LoadClosestLocation"), false, true, {}},
        {TEXT("UnloadClosestLocation"), false, true, {}},
        {TEXT("LoadAllLocations"), false, true, {}},
        {TEXT("TeleportToClosestLocation"), false, true, {{LogRZLocationsName, NoLocations}}},
        {TEXT("TeleportToLocation Nowhere"), true, true, {{LogTempName, TEXT("No locations found with name: Nowhere")}}},
        {TEXT("TeleportToLocation"), true, true, {{LogTempName, TEXT("No locations found with name: ")}}},
        // No pawn.
        {TEXT("LoadClosestLocation"), true, false, {{LogRZLocationsName, NoPawn}}},
        {TEXT("UnloadClosestLocation"), true, false, {{LogRZLocationsName, NoPawn}}},
        {TEXT("TeleportToClosestLocation"), true, false, {{LogRZLocationsName, NoPawn}, {LogRZLocationsName, NoLocations}}},
        {TEXT("TeleportToLocation Camp"), true, false, {{LogTempName, NoPawn}}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(*FString::Printf(TEXT("%s (locations %d, pawn %d)"), Case.Line, Case.bWithLocations, Case.bWithPawn));
        // The framework has already run SetUp once, so that world is taken down before a new one
        // is made. The last case's world is left to the framework's own TearDown.
        TearDown();
        SetUp();
        URZTestActivationCounter* Activations = nullptr;
        if (Case.bWithLocations)
        {
            // A type without levels activates at once, so a wrong activation would be counted
            // without any tick.
            Activations = CountActivations(Place(MakeType(TEXT("Camp")), FVector(300.0, 0.0, 0.0)));
        }
        const FVector PawnAt(0.0, 0.0, 0.0);
        if (!Case.bWithPawn) LosePawn();

        // Created after the setup, so that warnings from building the world or losing the pawn are
        // not counted.
        FLogCapture Capture;
        Run(Case.Line);
        const TArray<FCapturedLogMessage> Found = Warnings(Capture);
        // Stops the test on a different count, since the loop below indexes both arrays with the
        // same number.
        ASSERT_EQ(Found.Num(), Case.Warnings.Num());
        for (int32 Index = 0; Index < Found.Num(); ++Index)
        {
            EXPECT_EQ(Found[Index].Category, Case.Warnings[Index].Category) << Index;
            EXPECT_EQ(Found[Index].Message, Case.Warnings[Index].Text) << Index;
        }
        if (Activations)
        {
            EXPECT_EQ(Activations->Activations, 0);
        }
        if (Pawn)
        {
            EXPECT_TRUE(Pawn->Attempts.IsEmpty());
            EXPECT_TRUE(Pawn->GetActorLocation().Equals(PawnAt, 1e-9));
        }
    }
}

TEST_F(FLocationsCheatsTest, LoadClosestActivatesAContentlessLocationEveryTime)
{
    // A type without levels is "activated" at once, and again on every load.
    URZ_Location* Location = Place(MakeType(TEXT("Marker")), FVector(100.0, 0.0, 0.0));
    URZTestActivationCounter* Activations = CountActivations(Location);
    FLogCapture Capture;
    Run(TEXT("LoadClosestLocation"));
    Run(TEXT("LoadClosestLocation"));
    // No tick comes before this check, so both activations must have happened inside the commands
    // themselves.
    EXPECT_EQ(Activations->Activations, 2);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST_F(FLocationsCheatsTest, CheatsAndStreamingKeepTheirOwnAccounts)
{
    URZ_LocationPrimaryDataAsset* Camps = MakeLevelType(TEXT("Camp"));
    Camps->StreamingDistance = 1000;
    URZ_Location* Streamed = Place(Camps, FVector(0.0, 0.0, 0.0));
    URZ_Location* Loose = Place(Camps, FVector(50000.0, 0.0, 0.0));
    // The source is 100 units from Streamed, within the streaming distance of 1000, and 49900 from
    // Loose, far outside it.
    ARZTestGenSourceActor* Source = SpawnSource(FVector(100.0, 0.0, 0.0));
    ASSERT_NE(Source, nullptr);
    Tick(10);
    ASSERT_TRUE(Streamed->IsLoaded());
    auto IsActive = [this](URZ_Location* Location) { return Active().Contains(Location); };
    ASSERT_TRUE(IsActive(Streamed));

    // Unloaded by command while streaming keeps it: it stays unloaded while the source stays near.
    Pawn->SetActorLocation(FVector(10.0, 0.0, 0.0));
    // The command unloads the content but leaves the location on the active list. Streaming
    // therefore sees nothing newly in range and does not load it again.
    Run(TEXT("UnloadClosestLocation"));
    Tick(10);
    EXPECT_FALSE(Streamed->IsLoaded());
    EXPECT_TRUE(IsActive(Streamed));
    // Out of range and back: streaming brings it in again.
    Source->SetActorLocation(FVector(-20000.0, 0.0, 0.0));
    Tick(2);
    EXPECT_FALSE(IsActive(Streamed));
    Source->SetActorLocation(FVector(100.0, 0.0, 0.0));
    Tick(10);
    EXPECT_TRUE(Streamed->IsLoaded());

    // Loaded by command far from every source: streaming leaves it loaded.
    Pawn->SetActorLocation(FVector(49000.0, 0.0, 0.0));
    Run(TEXT("LoadClosestLocation"));
    Tick(10);
    EXPECT_TRUE(Loose->IsLoaded());
    EXPECT_FALSE(IsActive(Loose));
}
