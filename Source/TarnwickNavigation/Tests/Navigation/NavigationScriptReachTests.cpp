// What scripts reach of the grid navigation: the tile library and its lattice types, the settings and
// generation data, the path follower and its records, the navigation component, the engine path
// following, the path request and the reachability queries, and the script events of each. A
// script path following halves every move vector on its way to the movement component.

#include "Navigation/RZ_PathFollowingComponent.h"

#include "AIController.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameWorldTestFixture.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// The engine path following with one segment step open to the test.
class UNavigationScriptTestFollowing : public URZ_PathFollowingComponent
{
    // The second argument names the parent in the reflection chain and has to match the C++ base.
    // The Cast in the halving test and the script class deriving from this one both depend on that
    // chain.
    DECLARE_CLASS(UNavigationScriptTestFollowing, URZ_PathFollowingComponent)

public:
    // Runs one segment step with no component tick around it, so the caller decides exactly how
    // many steps happen. ReceivePostProcessMoveInput is reached from inside this call, which is
    // what lets the halving test expect a count of one.
    void Step(float DeltaTime) { FollowPathSegment(DeltaTime); }
};
// Registers the class with reflection. HalvingScript names it as its base class, so the script
// module can load only once this type is known to the script side.
IMPLEMENT_CLASS(UNavigationScriptTestFollowing);

namespace
{
// The tile library and the tile, the settings, the generation data and its asset, the path follower
// and its records, the navigation component, the engine path following, the two move tasks, the
// reachability queries. Left out: the debug-view palette's SetDefaultDebugValues (the editor debug
// views are not built here), and the script events of the engine move task under URZ_AITask_MoveTo
// (the engine stand-in's move task keeps its two events native).
#define NAV_FUNCTION(Type, Name) {Type, Name, EScriptName::Function}
// For fields a script may both read and write. Fields that are only readable are written out in
// full in the table as EScriptName::Property, for example Character, NavigationComponent and the
// members of FPathSegmentData, and the snippets in NavigationReach read those without assigning
// them.
#define NAV_FIELD(Type, Name) {Type, Name, EScriptName::AssignableProperty}
// Each row holds the owning type, the name and the way a script uses it. Override rows are events
// a script subclass redefines, and NavigationOverrides exercises them; Event rows are delegates a
// script binds, and NavigationReach does so with AddUFunction. A name added here is only looked
// up, so it also needs a snippet or an override below before its signature is compiled.
const FScriptNameEntry NavigationNames[] = {
    NAV_FUNCTION("UTileFunctionLibrary", "GetGridTileByWorld"),
    NAV_FUNCTION("UTileFunctionLibrary", "GetTileByWorld"),
    NAV_FUNCTION("UTileFunctionLibrary", "GetGridTileByTile"),
    NAV_FUNCTION("UTileFunctionLibrary", "GetWorldByGridTile"),
    NAV_FUNCTION("UTileFunctionLibrary", "GetWorldByTile"),
    NAV_FUNCTION("UTileFunctionLibrary", "GetWorldByTileAnchor"),
    NAV_FUNCTION("UTileFunctionLibrary", "GetGridTileExtent"),
    NAV_FUNCTION("UTileFunctionLibrary", "GetTileExtent"),
    NAV_FUNCTION("UTileFunctionLibrary", "GetRoundedVector"),
    NAV_FUNCTION("UTileFunctionLibrary", "IsTileInsideGridTile"),
    NAV_FIELD("FTarnwickTile", "X"),
    NAV_FIELD("FTarnwickTile", "Y"),
    NAV_FIELD("FTarnwickTile", "Z"),
    NAV_FUNCTION("UTarnwickNavigationDeveloperSettings", "Get"),
    NAV_FUNCTION("UNavGenerationDataAsset", "GetNavGenerationData"),
    NAV_FUNCTION("UNavGenerationDataAsset", "ResetGrid"),
    NAV_FIELD("FNavGenerationData", "GridSize"),
    NAV_FIELD("FNavGenerationData", "TileSize"),
    NAV_FIELD("FNavGenerationData", "CharacterGridCoverage"),
    NAV_FIELD("FNavGenerationData", "MaxWalkableSlopeAngle"),
    NAV_FIELD("FNavGenerationData", "MaxHangingAngle"),
    NAV_FIELD("FNavGenerationData", "MaxStepHeight"),
    NAV_FIELD("FNavGenerationData", "TraceMoveSimulationAsync"),
    NAV_FIELD("FNavGenerationData", "TileIterationsPerGameFrame"),
    NAV_FIELD("FNavGenerationData", "CollisionProfile"),
    NAV_FIELD("FNavGenerationData", "TraceProfiles"),
    {"UTarnwickPathFollower", "Character", EScriptName::Property},
    {"UTarnwickPathFollower", "NavigationComponent", EScriptName::Property},
    NAV_FIELD("UTarnwickPathFollower", "LocationSamples"),
    NAV_FIELD("UTarnwickPathFollower", "InputScale"),
    NAV_FIELD("UTarnwickPathFollower", "AgentHalfHeight"),
    NAV_FIELD("UTarnwickPathFollower", "AgentRadius"),
    NAV_FIELD("UTarnwickPathFollower", "AgentRadiusMultiplier"),
    NAV_FIELD("UTarnwickPathFollower", "BlockDetectionDistance"),
    NAV_FIELD("UTarnwickPathFollower", "BlockDetectionInterval"),
    NAV_FIELD("UTarnwickPathFollower", "BlockDetectionSampleCount"),
    NAV_FIELD("UTarnwickPathFollower", "LastSampleTime"),
    NAV_FIELD("UTarnwickPathFollower", "NextSampleIdx"),
    NAV_FIELD("UTarnwickPathFollower", "BlockedCount"),
    NAV_FIELD("UTarnwickPathFollower", "MinimumBlockCountUntilNotification"),
    NAV_FIELD("UTarnwickPathFollower", "HasMovementAuthority"),
    NAV_FIELD("UTarnwickPathFollower", "UseBlockDetection"),
    NAV_FUNCTION("UTarnwickPathFollower", "StopPathing"),
    NAV_FUNCTION("UTarnwickPathFollower", "ReportMovementIsBlocked"),
    NAV_FUNCTION("UTarnwickPathFollower", "RequestJump"),
    NAV_FUNCTION("UTarnwickPathFollower", "RequestStopClimb"),
    NAV_FUNCTION("UTarnwickPathFollower", "IsBlocked"),
    NAV_FUNCTION("UTarnwickPathFollower", "IsClimbing"),
    NAV_FUNCTION("UTarnwickPathFollower", "SetInputScale"),
    {"UTarnwickPathFollower", "ReceiveOnInitialize", EScriptName::Override},
    {"UTarnwickPathFollower", "ReceiveOnFollowPathSegment", EScriptName::Override},
    {"UTarnwickPathFollower", "ReceiveOnTick", EScriptName::Override},
    {"UTarnwickPathFollower", "ReceiveOnIsBlocked", EScriptName::Override},
    {"FPathSegmentData", "AgentData", EScriptName::Property},
    {"FPathSegmentData", "SegmentIndex", EScriptName::Property},
    {"FPathSegmentData", "Target_NextSegmentLocation", EScriptName::Property},
    {"FPathSegmentData", "GridTilePartSegmentIndex", EScriptName::Property},
    {"FPathSegmentData", "Target_GridTilePartLocation", EScriptName::Property},
    {"FPathSegmentData", "Target_EndLocation", EScriptName::Property},
    NAV_FIELD("FAgentMovementData", "CurrentTile"),
    NAV_FIELD("FAgentMovementData", "CurrentGridTile"),
    NAV_FIELD("FAgentMovementData", "CurrentLocation"),
    NAV_FIELD("FAgentMovementData", "ForwardVector"),
    NAV_FIELD("FAgentMovementData", "BreakingDistance"),
    NAV_FIELD("FAgentMovementData", "IsAccelerationBased"),
    NAV_FIELD("FAgentMovementData", "ShouldDecelerate"),
    NAV_FUNCTION("UTarnwickNavigationComponent", "AddOnScreenNavigationStateMessage"),
    NAV_FUNCTION("UTarnwickNavigationComponent", "RemoveOnScreenNavigationStateMessage"),
    {"UTarnwickNavigationComponent", "ReceiveOnPathFinished", EScriptName::Override},
    NAV_FUNCTION("URZ_PathFollowingComponent", "GetBlockDetectionInterval"),
    NAV_FUNCTION("URZ_PathFollowingComponent", "SetBlockDetectionInterval"),
    NAV_FUNCTION("URZ_PathFollowingComponent", "GetBlockDetectionSampleCount"),
    NAV_FUNCTION("URZ_PathFollowingComponent", "SetBlockDetectionSampleCount"),
    {"URZ_PathFollowingComponent", "ReceivePostProcessMoveInput", EScriptName::Override},
    {"URZ_PathFollowingComponent", "SetVelocityDirectly", EScriptName::Override},
    {"UTarnwickAITask_MoveTo", "OnRequestFailed", EScriptName::Event},
    {"UTarnwickAITask_MoveTo", "OnMoveFinished", EScriptName::Event},
    NAV_FUNCTION("URZ_RequestPathTask", "RequestPath"),
    {"URZ_RequestPathTask", "OnRequestFailed", EScriptName::Event},
    {"URZ_RequestPathTask", "OnRequestFinished", EScriptName::Event},
    NAV_FUNCTION("UTarnwickNavigationFunctionLibrary", "IsCharacterReachable"),
    NAV_FUNCTION("UTarnwickNavigationFunctionLibrary", "IsLocationReachable"),
};
#undef NAV_FUNCTION
#undef NAV_FIELD

// Shorthand for the type column of NavigationReach. Library calls that don't need an object of
// their own are also filed under the tile, since several of them take or return one.
constexpr const char* Tile = "FTarnwickTile";
// Keeps the follower rows short. The text must stay the full type name with its prefix, as in
// NavigationNames.
constexpr const char* Follower = "UTarnwickPathFollower";
// Each row pairs a type with script statements in which Self is an object of that type. Static
// functions are called through the class name without its U prefix, so UTileFunctionLibrary
// becomes TileFunctionLibrary::. The test looks only at whether the rows compile, so the null
// arguments and made-up function names such as X and Y just have to fit the signatures. The last
// rows also cover tile data structs and enums that have no entry in NavigationNames.
const FScriptReachEntry NavigationReach[] = {
    {Tile, "FVector P; FTarnwickTile G = TileFunctionLibrary::GetGridTileByWorld(P, 16, 100); FTarnwickTile T = TileFunctionLibrary::GetTileByWorld(P, 100);"},
    {Tile, "FTarnwickTile G = TileFunctionLibrary::GetGridTileByTile(Self, 16, 100); int S = Self.X + Self.Y + Self.Z; Self.X = 1; Self.Y = 2; Self.Z = 3;"},
    {Tile, "FVector A = TileFunctionLibrary::GetWorldByGridTile(Self, 16, 100, true); FVector B = TileFunctionLibrary::GetWorldByTile(Self, 100, false);"},
    {Tile, "FVector P; FVector A = TileFunctionLibrary::GetWorldByTileAnchor(P, ETileAnchor::TopFrontLeft, 100, 16);"},
    {Tile, "FVector G = TileFunctionLibrary::GetGridTileExtent(16, 100); FVector T = TileFunctionLibrary::GetTileExtent(100);"},
    {Tile, "FVector P; FVector R = TileFunctionLibrary::GetRoundedVector(P); bool In = TileFunctionLibrary::IsTileInsideGridTile(Self, P, 16, 100);"},
    {Tile, "ETileDirection D = ETileDirection::ForwardLeft; ETileAnchor A = ETileAnchor::Center;"},
    {"UTarnwickNavigationDeveloperSettings", "const UTarnwickNavigationDeveloperSettings@ S = TarnwickNavigationDeveloperSettings::Get();"},
    {"UNavGenerationDataAsset", "FNavGenerationData D = Self.GetNavGenerationData(); Self.ResetGrid();"},
    {"FNavGenerationData", "int G = Self.GridSize + Self.TileSize + Self.TileIterationsPerGameFrame; FIntVector C = Self.CharacterGridCoverage;"},
    {"FNavGenerationData", "float F = Self.MaxWalkableSlopeAngle + Self.MaxHangingAngle + Self.MaxStepHeight; bool A = Self.TraceMoveSimulationAsync;"},
    {"FNavGenerationData", "FName P = Self.CollisionProfile; UNavGenerationDataTraceProfiles@ T = Self.TraceProfiles;"},
    {Follower, "Self.StopPathing(); Self.ReportMovementIsBlocked(); Self.RequestJump(); Self.RequestStopClimb();"},
    {Follower, "bool B = Self.IsBlocked() || Self.IsClimbing(); Self.SetInputScale(0.5f);"},
    {Follower, "ACharacter@ C = Self.Character; UTarnwickNavigationComponent@ N = Self.NavigationComponent;"},
    {Follower, "Self.LocationSamples.resize(0); int N = Self.LocationSamples.length();"},
    {Follower, "Self.InputScale = 1.0f; Self.AgentHalfHeight = 40.0f; Self.AgentRadius = 20.0f; Self.AgentRadiusMultiplier = 1.1f;"},
    {Follower, "Self.BlockDetectionDistance = 5.0f; Self.BlockDetectionInterval = 1.0f; Self.BlockDetectionSampleCount = 4;"},
    {Follower, "Self.LastSampleTime = 0.0; Self.NextSampleIdx = 0; Self.BlockedCount = 0; Self.MinimumBlockCountUntilNotification = 2;"},
    {Follower, "Self.HasMovementAuthority = true; Self.UseBlockDetection = false;"},
    {"FPathSegmentData", "FAgentMovementData A = Self.AgentData; int I = Self.SegmentIndex + Self.GridTilePartSegmentIndex;"},
    {"FPathSegmentData", "FVector N = Self.Target_NextSegmentLocation; FVector P = Self.Target_GridTilePartLocation; FVector E = Self.Target_EndLocation;"},
    {"FAgentMovementData", "FTarnwickTile T = Self.CurrentTile; Self.CurrentGridTile = T; Self.CurrentLocation = Self.ForwardVector;"},
    {"FAgentMovementData", "Self.BreakingDistance = 4.0f; Self.IsAccelerationBased = false; Self.ShouldDecelerate = true;"},
    {"UTarnwickNavigationComponent", "Self.AddOnScreenNavigationStateMessage(\"Stuck\", 2.0f, 7); Self.RemoveOnScreenNavigationStateMessage(7);"},
    {"URZ_PathFollowingComponent", "Self.SetBlockDetectionInterval(Self.GetBlockDetectionInterval()); Self.SetBlockDetectionSampleCount(int(Self.GetBlockDetectionSampleCount()));"},
    {"URZ_RequestPathTask", "FVector Goal; URZ_RequestPathTask@ T = RZ_RequestPathTask::RequestPath(null, Goal, null, null);"},
    {"URZ_RequestPathTask", "Self.OnRequestFailed.AddUFunction(null, FName(\"X\")); Self.OnRequestFinished.AddUFunction(null, FName(\"Y\"));"},
    {"UTarnwickAITask_MoveTo", "Self.OnRequestFailed.AddUFunction(null, FName(\"X\")); Self.OnMoveFinished.AddUFunction(null, FName(\"Y\"));"},
    {"ACharacter", "FVector End; bool A = TarnwickNavigationFunctionLibrary::IsCharacterReachable(Self, Self) || TarnwickNavigationFunctionLibrary::IsLocationReachable(Self, End);"},
    {"FNonNavigatableTileData", "int C = Self.Count; double T = Self.TimeLastAccessed;"},
    {"FTarnwickAirConnection", "FVector F = Self.FromPoint; F = Self.ConnectingPoint; float D = Self.ConnectionDistance; EPathConnectionType P = Self.PathConnection;"},
    {"FTarnwickTileData", "Self.TraceFromTiles.insertLast(FTarnwickTile()); int N = Self.TraceToTiles.length() + Self.TraceHitTiles.length();"},
    {"FTarnwickTileData", "int N = Self.ImpactPoints.length() + Self.ImpactNormals.length() + Self.TracedFromPoints.length();"},
    {"FTarnwickTileData", "Self.ImpactPointTypes.insertLast(EImpactPointType::NotSet); Self.SurfaceTypes.insertLast(ETileSurfaceType::Walkable);"},
    {"FTarnwickTileData", "Self.ImpactPointComplexityType.insertLast(EImpactPointComplexityType::Overlap);"},
    {"FTarnwickPathTileData", "FTarnwickTile T = Self.Tile; Self.TileSize = 100; Self.IslandId = 2; Self.CostToEnter = 1.0f; Self.NeighborCost = 1.0f;"},
    {"FTarnwickPathTileData", "Self.NumberOfDirections = 4; Self.IsBorderTile = true; Self.IsClimbable = false;"},
};

// The script events of the follower, the navigation component and the engine path following.
const char* const NavigationOverrides = R"(
class UReachFollower : UTarnwickPathFollower
{
    void ReceiveOnInitialize() override {}
    FVector ReceiveOnFollowPathSegment(float DeltaTime, const FPathSegmentData&in InPathSegmentData) override { return InPathSegmentData.Target_NextSegmentLocation; }
    void ReceiveOnTick(float DeltaTime) override {}
    void ReceiveOnIsBlocked() override {}
}
class UReachNavigationComponent : UTarnwickNavigationComponent
{
    void ReceiveOnPathFinished(uint8 InType) override {}
}
class UReachPathFollowing : URZ_PathFollowingComponent
{
    void ReceivePostProcessMoveInput(FVector&out InMoveInput) override {}
    bool SetVelocityDirectly() const override { return false; }
}
)";

// Tile conversions as scripts see them: rounding half up, then floor division, also below zero.
const char* const TileScript = R"(
int Mismatches()
{
    int Wrong = 0;
    FVector P;
    P.X = -1.0; P.Y = 149.5; P.Z = 250.0;
    FTarnwickTile T = TileFunctionLibrary::GetTileByWorld(P, 100);
    if (T.X != -1 || T.Y != 1 || T.Z != 2) Wrong += 1;
    FVector Centre = TileFunctionLibrary::GetWorldByTile(T, 100, true);
    if (Centre.X != -50.0 || Centre.Y != 150.0 || Centre.Z != 250.0) Wrong += 10;
    P.X = 1599.6; P.Y = -1.0; P.Z = 0.0;
    FTarnwickTile G = TileFunctionLibrary::GetGridTileByWorld(P, 16, 100);
    if (G.X != 1 || G.Y != -1 || G.Z != 0) Wrong += 100;
    if (!TileFunctionLibrary::IsTileInsideGridTile(T, Centre, 16, 100)) Wrong += 1000;
    return Wrong;
}
)";

// Halves each move vector and counts what it saw.
const char* const HalvingScript = R"(
class UHalvingFollowing : UNavigationScriptTestFollowing
{
    UPROPERTY() int Seen = 0;

    void ReceivePostProcessMoveInput(FVector&out InMoveInput) override
    {
        Seen += 1;
        InMoveInput.X = InMoveInput.X * 0.5;
        InMoveInput.Y = InMoveInput.Y * 0.5;
    }
}
)";
}

// Checks names only: a row passes when the name is found as the kind of member the table gives.
// Whether parameter and return types can be used from a script is left to the compile test that
// follows.
TEST(NavigationScripts, EveryNameTheGridNavigationGivesScriptsIsReachable)
{
    // Comparing with an empty array, instead of testing a flag, makes a failure print the names
    // that were not reached.
    EXPECT_EQ(FindNamesScriptsCannotReach(NavigationNames), TArray<FString>());
}

// Complements the name lookup by putting the names into real script code, where a wrong parameter
// type, a missing enum value or a read-only field being assigned shows up as a compile error.
TEST(NavigationScripts, EveryNameTheGridNavigationGivesScriptsCompiles)
{
    // Both modules load into the same host, so their module names have to differ.
    FScriptHost Host;
    // EXPECT rather than ASSERT, so that a broken snippet does not hide a broken override in the
    // next check.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("NavigationReach"), NavigationReach));
    // Loading is the whole check here; no function of these classes is called. The override
    // keyword makes the compiler reject a method whose parent has no matching event, so the
    // parameter types, the in and out references and the const on SetVelocityDirectly must agree
    // with the native declarations.
    EXPECT_TRUE(Host.LoadModuleSource(TEXT("NavigationOverrides"), TEXT("NavigationOverrides.as"), NavigationOverrides));
}

TEST(NavigationScripts, AScriptConvertsWorldLocationsAndTilesAsTheLatticeRulesSay)
{
    // A fresh host per test keeps modules loaded by other tests out of this one.
    FScriptHost Host;
    // ASSERT, because there is nothing to run if the module did not load.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Tiles"), TEXT("Tiles.as"), TileScript));
    // Each failed check adds its own power of ten, so the number tells which ones failed: 101
    // means the tile lookup and the grid tile lookup, 1000 means only the containment check. An
    // unset optional differs from 0 too, so a missing result cannot pass as success. The
    // declaration string has to match the script function's signature.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Tiles"), "int Mismatches()"), TOptional<int32>(0));
}

// The script's override gets the move vector the segment step made and hands the changed one on.
TEST_F(FGameWorldTest, AScriptPathFollowingHalvesEveryMoveVector)
{
    FScriptHost Host;
    // The module must be loaded before its class can be looked up, and the lookup must succeed
    // before an object can be made from it.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Halving"), TEXT("Halving.as"), HalvingScript));
    UClass* HalvingClass = Host.FindScriptClass(TEXT("UHalvingFollowing"));
    ASSERT_NE(HalvingClass, nullptr);

    // The spawn height does not affect the expected numbers, because the path below is built
    // relative to the character's feet.
    ACharacter* Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(0, 0, 100), FRotator::ZeroRotator);
    AAIController* Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Character, nullptr);
    ASSERT_NE(Controller, nullptr);
    // Ties the character to the controller that will own the path following component.
    Controller->Possess(Character);
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    // With acceleration-based paths the step hands the movement component a direction as input,
    // which is what the test reads back. Without it, Unreal's path following requests a velocity
    // directly and the pending input would stay empty.
    Movement->bUseAccelerationForPaths = true;
    // The script class exists only at run time, so the object is created from its UClass and cast
    // to the nearest native type, which offers Step. The controller is the outer and thereby the
    // component's owner.
    auto* Following = Cast<UNavigationScriptTestFollowing>(NewObject<UObject>(Controller, HalvingClass));
    ASSERT_NE(Following, nullptr);
    Following->RegisterComponent();
    // Set before the move is requested, so that the step has a movement component to steer, and
    // the same one the test reads from.
    Following->SetMovementComponent(Movement);
    // Ending a path then leaves the movement component's motion alone.
    Following->bStopMovementOnFinish = false;
    const FVector Feet = Movement->GetActorFeetLocation();
    // The offset (300, 400, 0) has length 500, so the unit direction is exactly (0.6, 0.8) and
    // easy to check by hand. Starting at the feet keeps both points at the same height, so the
    // direction has no Z part.
    const TArray<FVector> Points{Feet, Feet + FVector(300, 400, 0)};
    // An invalid request id means the move was not accepted; a step without an active path would
    // say nothing about the override, so the test stops here.
    ASSERT_TRUE(Following->RequestMove(FAIMoveRequest(Points.Last()), MakeShared<FNavigationPath>(Points)).IsValid());

    // Pending input adds up until it is consumed. Clearing it first makes sure the value read
    // below comes from this one step.
    Movement->ConsumeInputVector();
    Following->Step(1.0f / 30.0f);
    // Reads the input without clearing it. The vector has already passed through the script by
    // then, since the override runs before the step hands it to the movement component.
    const FVector Input = Movement->GetPendingInputVector();
    // 0.6 * 0.5 = 0.3 and, for Y, 0.8 * 0.5 = 0.4. An override that was skipped would leave 0.6
    // and 0.8, and one applied twice would give 0.15 and 0.2. The frame time does not enter the
    // result, and the small tolerance allows for rounding when the direction is normalised.
    EXPECT_NEAR(Input.X, 0.3, 1e-6) << "the unit direction (0.6, 0.8) halved by the script";
    EXPECT_NEAR(Input.Y, 0.4, 1e-6);
    // Seen has no C++ declaration, so it is found by name through reflection, which works because
    // the script marks it UPROPERTY. CastField gives null when the name is missing or is not an
    // int property.
    const FIntProperty* Seen = CastField<FIntProperty>(HalvingClass->FindPropertyByName(TEXT("Seen")));
    ASSERT_NE(Seen, nullptr);
    // Counts calls since the object was created, so an extra call during RequestMove would show
    // here even though the input was cleared afterwards.
    EXPECT_EQ(*Seen->ContainerPtrToValuePtr<int32>(Following), 1);
}
