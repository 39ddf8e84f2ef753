/*
 * Checks how a world spawns, names, constructs, starts, lists and destroys actors. Each test calls
 * MakeWorld first, with true for a world that has already begun play and false for one that has
 * not, and then spawns through the fixture's Spawn helper or World->SpawnActor. Results are read
 * back from the actor, from the persistent level's actor list, whose first entry is the world
 * settings, and from captured log lines or recorded events. A normal spawn runs construction and,
 * in a world that has begun play, BeginPlay before it returns; a deferred one leaves both to
 * FinishSpawning.
 */
#include "EngineUtils.h"
#include "Kismet/GameplayStatics.h"
#include "Logging/LogCapture.h"
#include "MapLoader.h"
#include "WorldTestTypes.h"

using FSpawnTest = FWorldFixture;

// The name Keeper is taken first, then asked for again in each mode that does not end the program.
// Only Requested yields an actor, under another name that still starts with Keeper; of the two
// that return null, just one logs an error.
TEST_F(FSpawnTest, RequiredNameThatClashesFollowsTheNameMode)
{
    MakeWorld(true);
    AWorldTestActor* First = Spawn<AWorldTestActor>(TEXT("Keeper"));
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->GetFName(), FName(TEXT("Keeper")));

    struct FCase
    {
        ESpawnActorNameMode Mode;
        bool bExpectActor;
        bool bExpectError;
    };
    const FCase Cases[] = {
        {ESpawnActorNameMode::Required_ErrorAndReturnNull, false, true},
        {ESpawnActorNameMode::Required_ReturnNull, false, false},
        {ESpawnActorNameMode::Requested, true, false},
    };
    for (const FCase& Case : Cases)
    {
        // A fresh capture for each case, so an error logged by an earlier case cannot satisfy a
        // later one.
        FLogCapture Capture;
        FActorSpawnParameters Params;
        Params.Name = FName(TEXT("Keeper"));
        Params.NameMode = Case.Mode;
        AActor* Second = World->SpawnActor<AWorldTestActor>(AWorldTestActor::StaticClass(), Params);
        EXPECT_EQ(Second != nullptr, Case.bExpectActor) << static_cast<int>(Case.Mode);
        EXPECT_EQ(Capture.Contains(TEXT("An actor of name 'Keeper' already exists in level"), ELogVerbosity::Error), Case.bExpectError);
        if (Second)
        {
            EXPECT_NE(Second->GetFName(), First->GetFName());
            EXPECT_TRUE(Second->GetName().StartsWith(TEXT("Keeper")));
        }
    }
    // The first actor keeps its name and place.
    EXPECT_EQ(World->PersistentLevel->Actors.Find(First), 1);
}

// NameMode is left untouched here, which shows that the default mode is the fatal one.
TEST_F(FSpawnTest, RequiredFatalNameClashEndsTheProgram)
{
    // In this style the child process runs the test again from its start, so it builds its own
    // world and first Keeper before it reaches the fatal spawn.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MakeWorld(true);
    ASSERT_NE(Spawn<AWorldTestActor>(TEXT("Keeper")), nullptr);
    // The empty pattern matches whatever the process prints; only its death is checked.
    EXPECT_DEATH(
        {
            FActorSpawnParameters Params;
            Params.Name = FName(TEXT("Keeper"));
            World->SpawnActor<AWorldTestActor>(AWorldTestActor::StaticClass(), Params);
        },
        "");
}

TEST_F(FSpawnTest, NameOfADestroyedActorCanBeTakenAgain)
{
    MakeWorld(true);
    AWorldTestActor* First = Spawn<AWorldTestActor>(TEXT("Reused"));
    ASSERT_TRUE(First->Destroy());
    FActorSpawnParameters Params;
    // If the name were still taken, this mode would return null and fail the assertion instead of
    // ending the whole test program. No garbage collection is requested in between, so Destroy
    // alone must free the name.
    Params.NameMode = ESpawnActorNameMode::Required_ErrorAndReturnNull;
    AWorldTestActor* Second = Spawn<AWorldTestActor>(TEXT("Reused"), Params);
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->GetFName(), FName(TEXT("Reused")));
}

TEST_F(FSpawnTest, UnnamedActorsGetUniqueClassNames)
{
    MakeWorld(true);
    AWorldTestActor* A = Spawn<AWorldTestActor>();
    AWorldTestActor* B = Spawn<AWorldTestActor>();
    ASSERT_TRUE(A && B);
    EXPECT_NE(A->GetFName(), B->GetFName());
    // The generated name starts with the class name without its A prefix.
    EXPECT_TRUE(A->GetName().StartsWith(TEXT("WorldTestActor")));
}

// A null class, an abstract actor class and a class that is no actor each give null, and none of
// them leaves an entry in the level.
TEST_F(FSpawnTest, RefusedClasses)
{
    MakeWorld(true);
    FLogCapture Capture;
    EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
    EXPECT_EQ(World->SpawnActor(AWorldTestAbstractActor::StaticClass()), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("is abstract")));
    EXPECT_EQ(World->SpawnActor(UWorldTestComponent::StaticClass()), nullptr);
    // Only the world settings are in the level.
    EXPECT_EQ(World->PersistentLevel->Actors.Num(), 1);
}

// The template supplies property values, while the object flags come from the spawn parameters:
// the copy is transient and its template is not.
TEST_F(FSpawnTest, TransientFlagAndTemplateValues)
{
    MakeWorld(true);
    AWorldTestActor* Template = Spawn<AWorldTestActor>(TEXT("Template"));
    Template->Score = 42;
    Template->Tags.Add(FName(TEXT("Copied")));

    FActorSpawnParameters Params;
    Params.Name = FName(TEXT("FromTemplate"));
    Params.Template = Template;
    Params.ObjectFlags = RF_Transient;
    AWorldTestActor* Copy = World->SpawnActor<AWorldTestActor>(AWorldTestActor::StaticClass(), Params);
    ASSERT_NE(Copy, nullptr);
    EXPECT_TRUE(Copy->HasAnyFlags(RF_Transient));
    EXPECT_FALSE(Template->HasAnyFlags(RF_Transient));
    EXPECT_EQ(Copy->Score, 42);
    EXPECT_TRUE(Copy->ActorHasTag(FName(TEXT("Copied"))));
    // The copy has components of its own.
    ASSERT_NE(Copy->GetRootComponent(), nullptr);
    // If the component pointer were copied like a plain value, both actors would share one root.
    // The copy's root must be a separate object owned by the copy.
    EXPECT_NE(Copy->GetRootComponent(), Template->GetRootComponent());
    EXPECT_EQ(Copy->GetRootComponent()->GetOwner(), Copy);

    // A template of another class is refused.
    FActorSpawnParameters Wrong;
    Wrong.Template = Template;
    // The cast gives the null a type, so the overload that takes a transform pointer is chosen.
    // The classes are related, yet a parent class object still does not serve as template for the
    // derived class.
    EXPECT_EQ(World->SpawnActor(AWorldTestDerivedActor::StaticClass(), static_cast<const FTransform*>(nullptr), Wrong), nullptr);
}

// The tuned class has a Part with Health 25 where its parent has 10. The value must survive a
// direct spawn, a deferred spawn and loading from map text, each of which creates the component
// anew.
TEST_F(FSpawnTest, ComponentTunedInASubclassConstructorKeepsItsSettingHoweverTheActorIsSpawned)
{
    MakeWorld(true);
    EXPECT_EQ(GetDefault<AWorldTestTunedActor>()->Part->Health, 25);

    AWorldTestTunedActor* Direct = Spawn<AWorldTestTunedActor>(TEXT("Direct"));

    AWorldTestTunedActor* Deferred = World->SpawnActorDeferred<AWorldTestTunedActor>(AWorldTestTunedActor::StaticClass(), FTransform::Identity);
    ASSERT_NE(Deferred, nullptr);
    ASSERT_NE(Deferred->Part, nullptr);
    // The setting is there already before FinishSpawning, so code that runs between the two calls
    // can rely on it.
    EXPECT_EQ(Deferred->Part->Health, 25);
    Deferred->FinishSpawning(FTransform::Identity);

    FString Error;
    // The text sets only Score. Health is not mentioned, so the 25 found later has to come from
    // the class.
    ASSERT_TRUE(FMapLoader::LoadPlacedActorsFromText(World, TEXT(R"({ "Actors": [
            { "Class": "/Script/EngineTests.WorldTestTunedActor", "Name": "Placed", "Properties": { "Score": 3 } } ] })"),
                                                     TEXT("Tuned.json"), Error))
        << *Error;
    AWorldTestTunedActor* Placed = FindObject<AWorldTestTunedActor>(World->PersistentLevel, TEXT("Placed"));
    ASSERT_NE(Placed, nullptr);
    EXPECT_EQ(Placed->Score, 3);

    for (AWorldTestTunedActor* Actor : {Direct, Deferred, Placed})
    {
        // Direct was not checked when it was spawned, so the loop checks each pointer before using
        // it.
        ASSERT_NE(Actor, nullptr);
        ASSERT_NE(Actor->Part, nullptr);
        EXPECT_EQ(Actor->Part->GetOwner(), Actor);
        // A part shared with the class default object would carry one actor's changes into later
        // spawns.
        EXPECT_NE(Actor->Part, GetDefault<AWorldTestTunedActor>()->Part);
        EXPECT_EQ(Actor->Part->Health, 25) << *Actor->GetName();
        EXPECT_TRUE(Actor->HasActorBegunPlay());
    }
    // The parent class keeps its own default.
    EXPECT_EQ(Spawn<AWorldTestTickingActor>(TEXT("Plain"))->Part->Health, 10);
}

TEST_F(FSpawnTest, SpawnedActorIsPlacedOwnedAndInTheLevelInSpawnOrder)
{
    MakeWorld(true);
    AWorldTestActor* Owner = Spawn<AWorldTestActor>(TEXT("Owner"));
    FActorSpawnParameters Params;
    Params.Owner = Owner;
    // A yaw of 90 degrees turns the forward vector from +X to +Y, which is the (0, 1, 0) expected
    // below.
    const FTransform Where(FRotator(0, 90, 0), FVector(100, 200, 300));
    AWorldTestActor* Child = World->SpawnActor<AWorldTestActor>(AWorldTestActor::StaticClass(), Where, Params);
    ASSERT_NE(Child, nullptr);
    EXPECT_EQ(Child->GetOwner(), Owner);
    // Ownership is kept on both sides: the child knows its owner and the owner lists the child.
    EXPECT_TRUE(Owner->GetChildren().Contains(Child));
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(100, 200, 300)));
    EXPECT_NEAR(Child->GetActorRotation().Yaw, 90.0, 1e-6);
    EXPECT_TRUE(Child->GetActorForwardVector().Equals(FVector(0, 1, 0), 1e-6));
    EXPECT_EQ(Child->GetLevel(), World->PersistentLevel.Get());
    EXPECT_EQ(Child->GetWorld(), World);
    // The world settings, Owner and Child, in that order. The count is asserted first so that the
    // index reads below stay in range.
    ASSERT_EQ(World->PersistentLevel->Actors.Num(), 3);
    EXPECT_EQ(World->PersistentLevel->Actors[1], Owner);
    EXPECT_EQ(World->PersistentLevel->Actors[2], Child);
    EXPECT_TRUE(Child->HasAuthority());
    EXPECT_EQ(Child->GetRemoteRole(), ROLE_None);
}

// A deferred actor is in the level at once, but construction and BeginPlay wait. FinishSpawning
// runs both, and the transform given to it replaces the one from the spawn: (4, 5, 6) instead of
// (1, 2, 3).
TEST_F(FSpawnTest, DeferredSpawnWaitsForFinishSpawning)
{
    MakeWorld(true);
    AWorldTestActor* Actor = World->SpawnActorDeferred<AWorldTestActor>(AWorldTestActor::StaticClass(), FTransform(FVector(1, 2, 3)));
    ASSERT_NE(Actor, nullptr);
    EXPECT_EQ(Actor->ConstructionCount, 0);
    EXPECT_FALSE(Actor->HasActorBegunPlay());
    EXPECT_TRUE(World->PersistentLevel->Actors.Contains(Actor));
    Actor->Score = 7; // set between spawn and construction, as callers do
    Actor->FinishSpawning(FTransform(FVector(4, 5, 6)));
    EXPECT_EQ(Actor->ConstructionCount, 1);
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(4, 5, 6)));
    // A second call does nothing, so construction runs once at most for an actor.
    Actor->FinishSpawning(FTransform());
    EXPECT_EQ(Actor->ConstructionCount, 1);
}

TEST_F(FSpawnTest, BeginPlayOfActorsSpawnedBeforeAndAfterTheWorldBegins)
{
    MakeWorld(false);
    AWorldTestActor* Early = Spawn<AWorldTestActor>(TEXT("Early"));
    // Set before the world begins, so that Early spawns a child from inside its own BeginPlay,
    // while the world is still starting its actors.
    Early->SpawnOnBeginPlay = AWorldTestActor::StaticClass();
    EXPECT_FALSE(Early->HasActorBegunPlay());
    EXPECT_FALSE(World->HasBegunPlay());
    World->BeginPlay();
    EXPECT_TRUE(World->HasBegunPlay());
    EXPECT_TRUE(Early->HasActorBegunPlay());
    AWorldTestActor* Late = Spawn<AWorldTestActor>(TEXT("Late"));
    EXPECT_TRUE(Late->HasActorBegunPlay());
    // The actor spawned by a BeginPlay during the world's begin play starts in the same pass.
    const std::vector<std::string> Expected = {"Construct Early",       "BeginPlay Early", "Construct Early_Child",
                                               "BeginPlay Early_Child", "Construct Late",  "BeginPlay Late"};
    // Early is constructed at spawn but starts only with the world. Late is spawned into a running
    // world and does both at once, so its two events are adjacent.
    EXPECT_EQ(WorldTestEvents(), Expected);
}

TEST_F(FSpawnTest, ActorsOfClassListInLevelThenSpawnOrder)
{
    MakeWorld(true);
    AWorldTestActor* A = Spawn<AWorldTestActor>(TEXT("A"));
    AWorldTestDerivedActor* B = Spawn<AWorldTestDerivedActor>(TEXT("B"));
    AWorldTestActor* C = Spawn<AWorldTestActor>(TEXT("C"));
    AWorldTestDerivedActor* D = Spawn<AWorldTestDerivedActor>(TEXT("D"));

    TArray<AActor*> Found;
    UGameplayStatics::GetAllActorsOfClass(World, AWorldTestActor::StaticClass(), Found);
    EXPECT_EQ(Found, (TArray<AActor*>{A, B, C, D}));
    // Any object that belongs to a world can serve as context; here an actor stands for its world.
    UGameplayStatics::GetAllActorsOfClass(A, AWorldTestDerivedActor::StaticClass(), Found);
    EXPECT_EQ(Found, (TArray<AActor*>{B, D}));

    // A destroyed actor leaves the list; a new one goes to its end.
    B->Destroy();
    AWorldTestDerivedActor* E = Spawn<AWorldTestDerivedActor>(TEXT("E"));
    UGameplayStatics::GetAllActorsOfClass(World, AWorldTestDerivedActor::StaticClass(), Found);
    // Found still held B and D from the previous query, so this also shows that the call replaces
    // the array's content and does not append to it.
    EXPECT_EQ(Found, (TArray<AActor*>{D, E}));
    EXPECT_EQ(Found.Last(), E);

    TArray<AWorldTestActor*> Iterated;
    for (TActorIterator<AWorldTestActor> It(World); It; ++It) Iterated.Add(*It);
    // The iterator also returns subclasses, in the same order as the list function.
    EXPECT_EQ(Iterated, (TArray<AWorldTestActor*>{A, C, D, E}));

    // Found is not empty at this point, so a null context must clear it and not merely return
    // early.
    UGameplayStatics::GetAllActorsOfClass(nullptr, AWorldTestActor::StaticClass(), Found);
    EXPECT_TRUE(Found.IsEmpty());
    UGameplayStatics::GetAllActorsOfClass(World, nullptr, Found);
    EXPECT_TRUE(Found.IsEmpty());
}

TEST_F(FSpawnTest, IteratorSkipsActorsDestroyedWhileIterating)
{
    MakeWorld(true);
    AWorldTestActor* A = Spawn<AWorldTestActor>(TEXT("A"));
    AWorldTestActor* B = Spawn<AWorldTestActor>(TEXT("B"));
    AWorldTestActor* C = Spawn<AWorldTestActor>(TEXT("C"));
    TArray<AWorldTestActor*> Seen;
    for (TActorIterator<AWorldTestActor> It(World); It; ++It)
    {
        Seen.Add(*It);
        // B goes away while the iterator stands on A, the actor before it. The advance must pass
        // over B and still reach C.
        if (*It == A) B->Destroy();
    }
    EXPECT_EQ(Seen, (TArray<AWorldTestActor*>{A, C}));
}

TEST_F(FSpawnTest, NoSpawnWhileTheWorldTearsDown)
{
    MakeWorld(true);
    // From here on spawning is refused with a log line and a null result, even for a valid class
    // and a free name.
    World->BeginTearingDown();
    FLogCapture Capture;
    EXPECT_EQ(Spawn<AWorldTestActor>(TEXT("TooLate")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("tearing down the world")));
}
