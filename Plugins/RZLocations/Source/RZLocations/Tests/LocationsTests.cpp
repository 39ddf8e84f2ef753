/*
 * Checks how location types choose their levels, how placed locations are registered, announced,
 * queried and released, how the placement checksum is formed, and how the 2D hash grid files
 * boxes. Tests that need a world use a fixture that starts one, make types with MakeType, register
 * them through Place and then ask the subsystem. Registration feeds both the per-type lists and
 * the spatial index, so several tests look at the two together. The larger query, checksum and
 * grid tests compare the result with a plain recomputation over seeded random data, which makes a
 * failure repeatable.
 */
#include "GameFramework/Actor.h"
#include "Engine/World.h"
#include "GameplayTagsManager.h"
#include "LocationTestSupport.h"
#include "HierarchicalHashGrid2D.h"
#include "Logging/LogCapture.h"
#include "Math/RandomStream.h"
#include "Misc/Crc.h"
#include "PCGPoint.h"
#include "RZ_Location.h"
#include "RZ_LocationFragment.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsConsoleVariables.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>

// Records the locations made from the type it belongs to.
class URZTestLocationFragment : public URZ_LocationFragment
{
    DECLARE_CLASS(URZTestLocationFragment, URZ_LocationFragment)

public:
    void OnLocationCreated(URZ_Location* Location) override
    {
        Seen.Add(Location);
        // Several fragments can point at one shared list, which then shows the order in which they
        // were told, something the separate Seen lists can't.
        if (Order) Order->Add(this);
    }
    TArray<URZ_Location*> Seen;
    // Not owned: it points at an array local to the test, so it has to be cleared or left unused
    // once that array is gone. Null means the order is not recorded.
    TArray<URZ_LocationFragment*>* Order = nullptr;
};
IMPLEMENT_CLASS(URZTestLocationFragment);

// Adds nothing to its parent. It exists so that a lookup by class has two related classes to tell
// apart.
class URZTestLocationFragmentChild : public URZTestLocationFragment
{
    DECLARE_CLASS(URZTestLocationFragmentChild, URZTestLocationFragment)
};
IMPLEMENT_CLASS(URZTestLocationFragmentChild);

namespace
{
// Gives each test its own started world, so locations registered by one test are not there for the
// next.
class FLocationsTest : public FLocationsWorldTest
{
protected:
    void SetUp() override { StartWorld(TEXT("LocationsMap")); }

    // A type whose bounds reach HalfSize around its origin (no bounds when HalfSize is negative).
    URZ_LocationPrimaryDataAsset* MakeType(const TCHAR* Name, double HalfSize = 500.0) { return MakeLocationType(FName(Name), HalfSize); }

    // Queries append to the array they are given, so this starts from an empty one and the result
    // holds just this query's locations.
    TArray<URZ_Location*> WithinRadius(const FVector& Centre, float Radius) const
    {
        TArray<URZ_Location*> Found;
        Subsystem->GetLocationsWithinRadius(Centre, Radius, Found);
        return Found;
    }
};

// Registers the tag on the way, so tests can name tags that no project setting lists. The same
// name is used for a type and again for a query, and the two results have to be equal.
FGameplayTag Tag(const TCHAR* Name)
{
    return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
}

// FRotator takes pitch, yaw and roll in that order, so the yaw is the middle value.
FRotator Yawed(double Yaw)
{
    return FRotator(0.0, Yaw, 0.0);
}
}

// ---- Location types.

TEST(LocationAsset, IsKnownAsALocationAssetByItsName)
{
    // The object's name is what ends up as the name half of the asset id, so it is given
    // explicitly here instead of being left to the engine.
    URZ_LocationPrimaryDataAsset* Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), FName(TEXT("Ruins")));
    EXPECT_EQ(Type->GetPrimaryAssetId(), FPrimaryAssetId(FPrimaryAssetType(TEXT("LocationAsset")), FName(TEXT("Ruins"))));
    EXPECT_FALSE(Type->LevelBounds.IsValid);
    EXPECT_EQ(Type->StreamingDistance, 40000);
    EXPECT_EQ(Type->MaxAmount, 1);
    EXPECT_EQ(Type->Priority, 100);
}

// A type counts as migrated once it has a generation or a content level, even if the old single
// level is still set, as in the last row. With no legacy switch on, the split answer equals the
// migrated one in each row.
TEST(LocationAsset, LevelsDecideWhetherTheTypeIsMigratedAndSplit)
{
    struct FCase
    {
        const TCHAR* Level;
        const TCHAR* Gen;
        const TCHAR* Content;
        bool bAny, bMigrated, bSplit;
    };
    // Columns are the old level, the generation level and the content level, then the expected
    // answers to HasAnyLevel, IsMigrated and UsesSplitLevels. Null leaves that level unset.
    const FCase Cases[] = {
        {nullptr, nullptr, nullptr, false, false, false},
        {TEXT("/Game/L/Old.Old"), nullptr, nullptr, true, false, false},
        {nullptr, TEXT("/Game/L/Gen.Gen"), TEXT("/Game/L/Content.Content"), true, true, true},
        {nullptr, nullptr, TEXT("/Game/L/Content.Content"), true, true, true},
        {TEXT("/Game/L/Old.Old"), TEXT("/Game/L/Gen.Gen"), nullptr, true, true, true},
    };
    for (const FCase& Case : Cases)
    {
        URZ_LocationPrimaryDataAsset* Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage());
        if (Case.Level) Type->Level = TSoftObjectPtr<UWorld>(FSoftObjectPath(Case.Level));
        if (Case.Gen) Type->GenLevel = TSoftObjectPtr<UWorld>(FSoftObjectPath(Case.Gen));
        if (Case.Content) Type->ContentLevel = TSoftObjectPtr<UWorld>(FSoftObjectPath(Case.Content));
        EXPECT_EQ(Type->HasAnyLevel(), Case.bAny);
        EXPECT_EQ(Type->IsMigrated(), Case.bMigrated);
        EXPECT_EQ(Type->UsesSplitLevels(), Case.bSplit);
    }
}

// The switches change which levels are used, not what the type is: a listed type stops using split
// levels but still reports itself as migrated. Each switch is scoped, so its effect has to end
// with its block.
TEST(LocationAsset, LegacyLevelSwitchesSendMigratedTypesBackToTheirSingleLevel)
{
    auto MakeMigrated = [](const TCHAR* Name)
    {
        URZ_LocationPrimaryDataAsset* Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), FName(Name));
        Type->GenLevel = TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/L/Gen.Gen")));
        return Type;
    };
    URZ_LocationPrimaryDataAsset* Mill = MakeMigrated(TEXT("LegacyMill"));
    URZ_LocationPrimaryDataAsset* Tower = MakeMigrated(TEXT("LegacyTower"));
    URZ_LocationPrimaryDataAsset* Camp = MakeMigrated(TEXT("LegacyCamp"));
    {
        // The list is untidy on purpose: leading blanks, a blank before the separator, an empty
        // entry between two semicolons, and a name in another case. LegacyMill and LegacyTower
        // must still match, while LegacyCamp, which is not listed, must not.
        FScopedCVar Listed(RZ_LocationsCVars::LegacyLevelAssets, TEXT("  LegacyMill ;;legacytower"));
        EXPECT_FALSE(Mill->UsesSplitLevels());
        EXPECT_FALSE(Tower->UsesSplitLevels());
        EXPECT_TRUE(Camp->UsesSplitLevels());
        EXPECT_TRUE(Mill->IsMigrated());
    }
    {
        // This switch needs no list, so Camp, which kept its split levels above, now falls back
        // too.
        FScopedCVar All(RZ_LocationsCVars::UseLegacyLevels, true);
        EXPECT_FALSE(Camp->UsesSplitLevels());
    }
    // Both scoped values have been put back by now, so the answer must be worked out anew and not
    // remembered from the listed state.
    EXPECT_TRUE(Mill->UsesSplitLevels());
}

// ---- Registration.

TEST_F(FLocationsTest, RegistrationFilesByTypeInOrderAndAnnounces)
{
    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("Cave"));
    URZ_LocationPrimaryDataAsset* Mill = MakeType(TEXT("Mill"));
    // Above the default of 40000 that Cave keeps, so the subsystem's largest streaming distance
    // has to rise to 60000 when the first Mill is placed.
    Mill->StreamingDistance = 60000;
    TArray<URZ_Location*> Announced;
    // The callback writes into a local array by reference, so it must not be called after this
    // test body ends.
    Subsystem->AddLocationsCallback(FRZ_OnLocationRegistered::FDelegate::CreateLambda([&](URZ_Location* L) { Announced.Add(L); }));
    Subsystem->AddLocationsCallback(FRZ_OnLocationRegistered::FDelegate()); // unbound: dropped

    URZ_Location* C1 = Place(Cave, FVector(10000, 0, 0));
    URZ_Location* M1 = Place(Mill, FVector(20000, 0, 0));
    // Placing the second Cave after the Mill makes two orders differ: announcements run C1, M1,
    // C2, while the full list groups by type and gives C1, C2, M1.
    URZ_Location* C2 = Place(Cave, FVector(30000, 0, 0), Yawed(90.0));
    ASSERT_TRUE(C1 && M1 && C2);
    EXPECT_EQ(Announced, (TArray<URZ_Location*>{C1, M1, C2}));
    EXPECT_EQ(C1->GetOuter(), Subsystem);
    EXPECT_EQ(C1->GetLocationsWorldSubsystem(), Subsystem);
    EXPECT_EQ(C2->GetLocationAsset(), Cave);
    EXPECT_EQ(C2->GetWorldPosition(), FVector(30000, 0, 0));
    EXPECT_NEAR(C2->GetTransform().Rotator().Yaw, 90.0, 1e-6);
    // The object name carries all three coordinates as whole numbers, while the location name
    // leaves out the height.
    EXPECT_EQ(C1->GetName(), TEXT("Cave_10000_0_0"));
    EXPECT_EQ(C1->GetLocationName(), TEXT("Cave_10000_0"));
    EXPECT_TRUE(C1->HasAuthority());
    EXPECT_EQ(Subsystem->GetMaxStreamingDistance(), 60000.0f);

    TArray<URZ_Location*> All;
    Subsystem->GetAllLocations(All);
    EXPECT_EQ(All, (TArray<URZ_Location*>{C1, C2, M1}));
    TArray<URZ_Location*> Mills{C1}; // appended to, not cleared
    Subsystem->GetLocationsFromAsset(Mill, Mills);
    EXPECT_EQ(Mills, (TArray<URZ_Location*>{C1, M1}));
    EXPECT_EQ(Subsystem->GetFirstLocationFromAsset(Cave), C1);
    EXPECT_EQ(Subsystem->GetFirstLocationFromAsset(MakeType(TEXT("Nowhere"))), nullptr);
    EXPECT_EQ(URZ_LocationsWorldSubsystem::Get(C1), Subsystem);
    // Null inputs get a null answer: no context object gives no subsystem, and below, no type
    // gives no location.
    EXPECT_EQ(URZ_LocationsWorldSubsystem::Get(nullptr), nullptr);
    EXPECT_EQ(Subsystem->RegisterLocation(nullptr, FPCGPoint()), nullptr);
}

// Names are built from coordinates cut toward zero, so -5.9, -5.1 and -5.5 all become -5 and the
// three placements would share Cave_100_-5_0. The first keeps that name and the others must get
// different ones. Without that, a later placement could collide with an object already using the
// name.
TEST_F(FLocationsTest, PlacementsThatTruncateToTheSameNameGetDistinctLocations)
{
    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("Cave"), 10.0);
    URZ_Location* A = Place(Cave, FVector(100.2, -5.9, 0));
    URZ_Location* B = Place(Cave, FVector(100.7, -5.1, 0.4));
    URZ_Location* C = Place(Cave, FVector(100.9, -5.5, 0.9));
    ASSERT_TRUE(A && B && C);
    EXPECT_EQ(A->GetName(), TEXT("Cave_100_-5_0"));
    // A set drops duplicates, so a size of 3 proves that the three names differ.
    const std::set<std::string> Names{*A->GetName(), *B->GetName(), *C->GetName()};
    EXPECT_EQ(Names.size(), 3u);
    TArray<URZ_Location*> All;
    Subsystem->GetAllLocations(All);
    EXPECT_EQ(All, (TArray<URZ_Location*>{A, B, C}));
    // The index must hold three separate entries as well, although the boxes nearly coincide.
    EXPECT_EQ(WithinRadius(FVector(100, -5, 0), 1.0f).Num(), 3);
}

TEST_F(FLocationsTest, FragmentsHearOfEveryLocationAndAreFoundByExactClass)
{
    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("Cave"));
    TArray<URZ_LocationFragment*> Order;
    URZTestLocationFragmentChild* Child = NewObject<URZTestLocationFragmentChild>(Cave);
    URZTestLocationFragment* Parent = NewObject<URZTestLocationFragment>(Cave);
    Child->Order = &Order;
    Parent->Order = &Order;
    // The child class stands before its parent and a null sits between them. The null has to be
    // skipped, and the order sets a trap for the lookup below.
    Cave->Fragments = {Child, nullptr, Parent};
    URZ_Location* A = Place(Cave, FVector(0, 0, 0));
    URZ_Location* B = Place(Cave, FVector(5000, 0, 0));
    EXPECT_EQ(Child->Seen, (TArray<URZ_Location*>{A, B}));
    EXPECT_EQ(Parent->Seen, (TArray<URZ_Location*>{A, B}));
    // Fragments are told in array order, with one location finished before the next begins.
    EXPECT_EQ(Order, (TArray<URZ_LocationFragment*>{Child, Parent, Child, Parent}));
    // An is-a test would stop at Child, which comes first and derives from the requested class.
    // Getting Parent shows that the class must match exactly, and for the same reason the shared
    // base class finds nothing.
    EXPECT_EQ(A->GetFragment(URZTestLocationFragment::StaticClass()), Parent);
    EXPECT_EQ(A->GetFragment(URZTestLocationFragmentChild::StaticClass()), Child);
    EXPECT_EQ(A->GetFragment(URZ_LocationFragment::StaticClass()), nullptr);
    EXPECT_EQ(A->GetFragment(nullptr), nullptr);
}

TEST_F(FLocationsTest, AlwaysLoadedTypesAreActivatedWhenRegistered)
{
    URZ_LocationPrimaryDataAsset* Camp = MakeType(TEXT("Camp"));
    Camp->AlwaysLoaded = true;
    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("Cave"));
    URZTestActivationCounter* Listener = NewObject<URZTestActivationCounter>();
    // The listener is attached inside the registration callback, so it hears the activation only
    // if registration is announced first and activation follows. Swapping those steps in the
    // subsystem would leave the count at 0.
    Subsystem->AddLocationsCallback(FRZ_OnLocationRegistered::FDelegate::CreateLambda(
        [Listener](URZ_Location* L) { L->OnActivated.AddDynamic(Listener, &URZTestActivationCounter::HandleActivated); }));
    URZ_Location* CampLocation = Place(Camp, FVector::ZeroVector);
    EXPECT_TRUE(CampLocation->IsAlwaysLoaded());
    EXPECT_EQ(Listener->Activations, 1);
    // Cave is not marked as always loaded, so placing it must leave the count at 1, even though
    // the same listener is attached to it.
    Place(Cave, FVector(9000, 0, 0));
    EXPECT_EQ(Listener->Activations, 1);
}

TEST_F(FLocationsTest, UnregisteredLocationsLeaveTheirTypeAndTheIndex)
{
    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("Cave"));
    Cave->StreamingDistance = 90000;
    URZ_Location* A = Place(Cave, FVector(1000, 0, 0));
    URZ_Location* B = Place(Cave, FVector(-1000, 0, 0));
    ASSERT_TRUE(A && B);
    Cave->LevelBounds = FBox(FVector(-90000), FVector(90000)); // edited since: still leaves from where it was filed
    EXPECT_TRUE(Subsystem->UnregisterLocation(A));
    // A second removal of the same location is refused with false and must not disturb B, which is
    // still registered.
    EXPECT_FALSE(Subsystem->UnregisterLocation(A));
    EXPECT_TRUE(Subsystem->UnregisterLocation(B));
    TArray<URZ_Location*> Found;
    Subsystem->GetLocationsFromAsset(Cave, Found);
    EXPECT_TRUE(Found.IsEmpty());
    EXPECT_TRUE(WithinRadius(FVector::ZeroVector, 5000.0f).IsEmpty());
    // The index count is checked as well as the query, because the query only looks at one area
    // and would miss an entry left elsewhere.
    EXPECT_EQ(Subsystem->GetLocationIndex().Num(), 0);
    EXPECT_TRUE(Subsystem->RegisteredLocations.Contains(Cave)) << "the type's entry stays";
    // The largest streaming distance is not lowered again when the last location that raised it
    // leaves.
    EXPECT_EQ(Subsystem->GetMaxStreamingDistance(), 90000.0f);
    EXPECT_FALSE(Subsystem->IsIntersectingWithAnyLocation(FBox(FVector(-2000), FVector(2000))));
}

TEST_F(FLocationsTest, ReleasingALocationDestroysItsActorsAndSettlesTheLoadingList)
{
    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("Cave"));
    URZ_Location* A = Place(Cave, FVector::ZeroVector);
    AActor* Prop = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform());
    // The test fills the actor list and the loading list by hand, to put the location in the
    // middle of loading without streaming a level.
    A->TempActors.Add(Prop);
    Subsystem->LoadingLocations.Add(A);
    int32 AllLoaded = 0;
    Subsystem->OnAllLocationsLoaded.AddLambda([&AllLoaded]() { ++AllLoaded; });
    // Unregistering has to destroy the spawned actor, empty the actor list and take the location
    // off the loading list. As it was the last one loading, the all-loaded event must fire, and
    // exactly once.
    ASSERT_TRUE(Subsystem->UnregisterLocation(A));
    // Either state will do: the actor may still be on its way out or may already be invalid.
    EXPECT_TRUE(Prop->IsActorBeingDestroyed() || !IsValid(Prop));
    EXPECT_TRUE(A->TempActors.IsEmpty());
    EXPECT_TRUE(Subsystem->LoadingLocations.IsEmpty());
    EXPECT_EQ(AllLoaded, 1);
}

// ---- Queries.

TEST_F(FLocationsTest, NameBiomeAndTagQueries)
{
    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("Cave"));
    Cave->Name = TEXT("Crystal Cave");
    Cave->Tags.AddTag(Tag(TEXT("Test.Locations.Underground")));
    URZ_LocationPrimaryDataAsset* Mill = MakeType(TEXT("Mill"));
    Mill->Tags.AddTag(Tag(TEXT("Test.Locations.Surface.Water")));
    URZ_LocationPrimaryDataAsset* Unnamed = MakeType(TEXT("Unnamed"));
    UVoxelFloatMetadata* Forest = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(TEXT("Forest")));
    UVoxelFloatMetadata* Desert = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(TEXT("Desert")));
    Cave->Biomes = {Forest};
    Mill->Biomes = {Desert, Forest};
    URZ_Location* C = Place(Cave, FVector(0, 0, 0));
    URZ_Location* M = Place(Mill, FVector(5000, 0, 0));
    URZ_Location* U = Place(Unnamed, FVector(10000, 0, 0));

    auto ByName = [this](const TCHAR* Name)
    {
        TArray<URZ_Location*> Out;
        Subsystem->GetLocationsByName(Name, Out);
        return Out;
    };
    // Names are compared without regard to case but as a whole, so the shorter "Crystal" below
    // finds nothing.
    EXPECT_EQ(ByName(TEXT("crystal CAVE")), (TArray<URZ_Location*>{C}));
    EXPECT_EQ(ByName(TEXT("")), (TArray<URZ_Location*>{M, U}));
    EXPECT_TRUE(ByName(TEXT("Crystal")).IsEmpty());

    auto InBiome = [this](const UVoxelFloatMetadata* Biome)
    {
        TArray<URZ_Location*> Out;
        Subsystem->GetLocationsInBiome(Biome, Out);
        return Out;
    };
    // A type can list several biomes and matches on each of them: Forest finds both types, Desert
    // just Mill.
    EXPECT_EQ(InBiome(Forest), (TArray<URZ_Location*>{C, M}));
    EXPECT_EQ(InBiome(Desert), (TArray<URZ_Location*>{M}));

    auto WithTags = [this](std::initializer_list<const TCHAR*> Names)
    {
        FGameplayTagContainer Tags;
        for (const TCHAR* Name : Names) Tags.AddTag(Tag(Name));
        TArray<URZ_Location*> Out;
        Subsystem->GetLocationsWithTags(Tags, Out);
        return Out;
    };
    // An empty tag container filters nothing out, so all three locations come back, including the
    // one whose type has no tags.
    EXPECT_EQ(WithTags({}), (TArray<URZ_Location*>{C, M, U}));
    EXPECT_EQ(WithTags({TEXT("Test.Locations.Underground.Deep")}), (TArray<URZ_Location*>{C})) << "a type tagged with a parent matches";
    EXPECT_TRUE(WithTags({TEXT("Test.Locations.Surface")}).IsEmpty()) << "a type tagged only with a child does not";
    // One matching tag is enough. Neither type carries both tags, so requiring all of them would
    // return nothing.
    EXPECT_EQ(WithTags({TEXT("Test.Locations.Surface.Water"), TEXT("Test.Locations.Underground")}), (TArray<URZ_Location*>{C, M}));
}

// Bounds reach 100 around each tower. Height is ignored, so towers at 500000 and -500000 are both
// found from the ground. The search area is a square: from (-1000, -1000) with radius 900 it
// reaches (-100, -100), the corner of High's bounds, although that corner is about 1273 away in a
// straight line.
TEST_F(FLocationsTest, RadiusQueriesLookOnlyAtTheHorizontalPlaneAndCountTouching)
{
    URZ_LocationPrimaryDataAsset* Tower = MakeType(TEXT("Tower"), 100.0);
    URZ_Location* High = Place(Tower, FVector(0, 0, 500000));
    URZ_Location* Deep = Place(Tower, FVector(0, 0, -500000));
    URZ_Location* Touching = Place(Tower, FVector(1100, 0, 0)); // bounds start at 1000
    // Its bounds start at 1100.5 - 100 = 1000.5, half a unit past the radius.
    URZ_Location* Beyond = Place(Tower, FVector(1100.5, 0, 0));
    ASSERT_TRUE(High && Deep && Touching && Beyond);

    const TArray<URZ_Location*> Found = WithinRadius(FVector::ZeroVector, 1000.0f);
    EXPECT_TRUE(Found.Contains(High));
    EXPECT_TRUE(Found.Contains(Deep));
    EXPECT_TRUE(Found.Contains(Touching));
    EXPECT_FALSE(Found.Contains(Beyond));
    EXPECT_EQ(Found.Num(), 3);
    // The square's corner counts, not only the circle.
    EXPECT_TRUE(WithinRadius(FVector(-1000, -1000, 0), 900.0f).Contains(High));
}

TEST_F(FLocationsTest, NearestAndClosenessQueries)
{
    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("Cave"));
    URZ_LocationPrimaryDataAsset* Mill = MakeType(TEXT("Mill"));
    URZ_Location* West = Place(Cave, FVector(-1000, 0, 0));
    URZ_Location* East = Place(Cave, FVector(1000, 0, 0));
    // A Mill almost at the origin is closer than either Cave for some of the questions below, so a
    // search that ignored the type would pick it.
    Place(Mill, FVector(10, 0, 0));
    const FPrimaryAssetId CaveId = Cave->GetPrimaryAssetId();
    EXPECT_EQ(Subsystem->GetFirstLocationOfTypeFromPosition(CaveId, FVector(800, 0, 0)), East);
    // From (0, 300, 0) both caves are about 1044 away, so the first one found must not be replaced
    // by another at an equal distance.
    EXPECT_EQ(Subsystem->GetFirstLocationOfTypeFromPosition(CaveId, FVector(0, 300, 0)), West) << "a tie goes to the first registered";
    EXPECT_EQ(Subsystem->GetFirstLocationOfTypeFromPosition(FPrimaryAssetId(FPrimaryAssetType(TEXT("LocationAsset")), FName(TEXT("Nope"))),
                                                            FVector::ZeroVector),
              nullptr);

    // Distance is taken to the location's position, not to its box. The caves' bounds begin 500
    // from the origin, yet a radius of 1000 is still not enough, because the comparison is strict.
    EXPECT_FALSE(Subsystem->IsCloseToLocationType(Cave, FVector(0, 0, 0), 1000.0f)) << "exactly the radius is not closer";
    EXPECT_TRUE(Subsystem->IsCloseToLocationType(Cave, FVector(0, 0, 0), 1000.5f));
    // The point is straight above East, 2000 away in height alone, so 1999 falls short. The radius
    // query, by contrast, would ignore that height.
    EXPECT_FALSE(Subsystem->IsCloseToLocationType(Cave, FVector(1000, 0, 2000), 1999.0f)) << "height counts here";
    // With no location of the type there is nothing to be close to, however large the radius.
    EXPECT_FALSE(Subsystem->IsCloseToLocationType(MakeType(TEXT("Unplaced")), FVector::ZeroVector, 1e9f));
}

TEST_F(FLocationsTest, IntersectionCountsTouchingBoxesAndSkipsLocationsWithoutBounds)
{
    URZ_LocationPrimaryDataAsset* Hut = MakeType(TEXT("Hut"), 100.0);
    URZ_LocationPrimaryDataAsset* Boundless = MakeType(TEXT("Boundless"), -1.0);
    Place(Hut, FVector(1000, 0, 0));
    URZ_Location* Lost = Place(Boundless, FVector(50000, 50000, 0));
    ASSERT_NE(Lost, nullptr);
    EXPECT_FALSE(Lost->GetLocationBounds().IsValid);

    // The hut's box spans 900 to 1100 in X, so a box starting at exactly 1100 shares a face with
    // it, and one starting at 1100.1 does not.
    EXPECT_TRUE(Subsystem->IsIntersectingWithAnyLocation(FBox(FVector(1100, -5, -5), FVector(1200, 5, 5)))) << "touching counts";
    EXPECT_FALSE(Subsystem->IsIntersectingWithAnyLocation(FBox(FVector(1100.1, -5, -5), FVector(1200, 5, 5))));
    // X and Y lie inside the hut, but its top is at 100 and this box starts at 200.
    EXPECT_FALSE(Subsystem->IsIntersectingWithAnyLocation(FBox(FVector(1000, 0, 200), FVector(1000, 0, 300)))) << "height counts here";
    // A location without bounds blocks nothing at the origin, and a box of nothing meets nothing.
    EXPECT_FALSE(Subsystem->IsIntersectingWithAnyLocation(FBox(FVector(-10), FVector(10))));
    // Moving an invalid box must leave it invalid. Otherwise it would become a point at (1000, 0,
    // 0), right inside the hut, and count as a hit.
    EXPECT_FALSE(Subsystem->IsIntersectingWithAnyLocation(Boundless->LevelBounds.TransformBy(FTransform(FVector(1000, 0, 0)))));
    // It is found where it stands, not at the origin.
    EXPECT_EQ(WithinRadius(FVector(50000, 50000, 0), 10.0f), (TArray<URZ_Location*>{Lost}));
    EXPECT_TRUE(WithinRadius(FVector::ZeroVector, 100.0f).IsEmpty());
}

// The index exists to avoid looking at each location, so its answers are compared with exactly
// that slow scan. The seed is fixed, so a reported query number can be reproduced.
TEST_F(FLocationsTest, IntersectionAndRadiusQueriesAgreeWithAScanOfEveryLocation)
{
    FRandomStream Random(77);
    TArray<URZ_LocationPrimaryDataAsset*> Types;
    for (int32 Index = 0; Index < 6; ++Index)
    {
        // Half sizes grow tenfold every 1.25 types: about 10, 63, 398, 2512, 15849 and 100000.
        // That spreads the locations from small boxes to very large ones.
        Types.Add(MakeType(*FString::Printf(TEXT("Scan%d"), Index), std::pow(10.0, 1.0 + Index * 0.8)));
    }
    for (int32 Index = 0; Index < 400; ++Index)
    {
        Place(Types[Index % Types.Num()], FVector(Random.FRandRange(-300000, 300000), Random.FRandRange(-300000, 300000), Random.FRandRange(-2000, 2000)),
              Yawed(Random.FRandRange(-180, 180)));
    }
    TArray<URZ_Location*> All;
    Subsystem->GetAllLocations(All);
    for (int32 Query = 0; Query < 400; ++Query)
    {
        // Centres reach 20000 past the area where locations are placed, so queries over its edge
        // and beyond are covered too.
        const FVector Centre(Random.FRandRange(-320000, 320000), Random.FRandRange(-320000, 320000), Random.FRandRange(-3000, 3000));
        const double Half = std::pow(10.0, double(Random.FRandRange(1.0, 4.5)));
        const FBox Box = FBox::BuildAABB(Centre, FVector(Half));
        bool bExpected = false;
        TArray<URZ_Location*> ExpectedInRadius;
        for (URZ_Location* Location : All)
        {
            // The box test uses all three axes, while the radius test drops the height. Both
            // expectations are gathered in one pass over the same bounds.
            bExpected |= Location->GetLocationBounds().Intersect(Box);
            if (Location->GetLocationBounds().IntersectXY(Box)) ExpectedInRadius.Add(Location);
        }
        ASSERT_EQ(Subsystem->IsIntersectingWithAnyLocation(Box), bExpected) << Query;
        TArray<URZ_Location*> InRadius = WithinRadius(Centre, static_cast<float>(Half));
        // The index promises no particular order here, so both lists are sorted by address before
        // they are compared as whole arrays. That also exposes a location returned twice.
        std::sort(InRadius.begin(), InRadius.end());
        std::sort(ExpectedInRadius.begin(), ExpectedInRadius.end());
        ASSERT_EQ(InRadius, ExpectedInRadius) << Query;
    }
}

// ---- Placement checksum.

TEST_F(FLocationsTest, PlacementChecksumDependsOnWhatIsPlacedNotOnTheOrder)
{
    // Starts at -1 so that the check for 0 proves the function wrote the count even with nothing
    // placed.
    int32 Count = -1;
    EXPECT_EQ(Subsystem->ComputePlacementCrc(Count), 0u);
    EXPECT_EQ(Count, 0);

    URZ_LocationPrimaryDataAsset* Cave = MakeType(TEXT("CrcCave"));
    URZ_LocationPrimaryDataAsset* Mill = MakeType(TEXT("CrcMill"));
    struct FPlacement
    {
        URZ_LocationPrimaryDataAsset* Type;
        FVector Position;
        double Yaw;
    };
    const TArray<FPlacement> Placements = {{Cave, FVector(100, 200, 3), 45.0}, {Mill, FVector(-7000, 12.5, 0), -90.0},
                                           {Cave, FVector(0.49, 0, 0), 0.0}};
    // Registers the placements in the given order, takes the checksum, then unregisters them all
    // so that the next call starts from an empty set. Leftovers would change both the count and
    // the checksum.
    auto RegisterAll = [&](const TArray<int32>& Order)
    {
        TArray<URZ_Location*> Made;
        for (const int32 Index : Order) Made.Add(Place(Placements[Index].Type, Placements[Index].Position, Yawed(Placements[Index].Yaw)));
        int32 N = 0;
        const uint32 Crc = Subsystem->ComputePlacementCrc(N);
        for (URZ_Location* L : Made) Subsystem->UnregisterLocation(L);
        EXPECT_EQ(N, Order.Num());
        return Crc;
    };
    const uint32 Forward = RegisterAll({0, 1, 2});
    EXPECT_NE(Forward, 0u);
    EXPECT_EQ(RegisterAll({2, 0, 1}), Forward);
    EXPECT_EQ(RegisterAll({1, 2, 0}), Forward);
    // Leaving one placement out has to change the checksum, otherwise being independent of order
    // would prove little.
    EXPECT_NE(RegisterAll({0, 1}), Forward);

    // Positions and yaw are rounded to whole units, halves up.
    auto Single = [&](const FVector& Position, double Yaw)
    {
        URZ_Location* L = Place(Cave, Position, Yawed(Yaw));
        int32 N = 0;
        const uint32 Crc = Subsystem->ComputePlacementCrc(N);
        Subsystem->UnregisterLocation(L);
        return Crc;
    };
    // Rounding is floor(x + 0.5): 0.5 and 1.0 both give 1, while 0.49 gives 0. For yaw, 10.4 gives
    // 10 like 10.0, and 10.6 gives 11.
    EXPECT_EQ(Single(FVector(0.5, 0, 0), 0.0), Single(FVector(1.0, 0, 0), 0.0));
    EXPECT_NE(Single(FVector(0.49, 0, 0), 0.0), Single(FVector(0.5, 0, 0), 0.0));
    EXPECT_EQ(Single(FVector(0, 0, 0), 10.4), Single(FVector(0, 0, 0), 10.0));
    EXPECT_NE(Single(FVector(0, 0, 0), 10.6), Single(FVector(0, 0, 0), 10.0));
}

// Each placement is a text record of path, X, Y, Z and yaw divided by bars. With an equal start of
// the path, a name that is a prefix of another is compared at its bar: "CrcR|" against "CrcRi"
// sorts later, since the bar comes after the letters in ASCII. Sorting by path alone, shorter
// first, would put the records in another order and change the checksum.
TEST_F(FLocationsTest, PlacementChecksumOfManyPlacementsIsTheSortedRecordsChecksum)
{
    // Types whose paths differ only in case, and are prefixes of one another; places that share
    // long runs of their records (same type and X), negative and large coordinates.
    URZ_LocationPrimaryDataAsset* Types[] = {MakeType(TEXT("CrcRing")), MakeType(TEXT("crcring_b")), MakeType(TEXT("CRCRINGHALL")),
                                             MakeType(TEXT("CrcR"))};
    FRandomStream Stream(77);
    struct FCase
    {
        const char* Name;
        int32 Count;
        // Coordinates are drawn from this many values (few: many records share their first fields).
        int32 Spread;
    };
    // A spread of 3 allows just seven values for X and for Y, -30 to 30 in steps of 10, so 600
    // records often agree until a late field. A spread of 200000 reaches two million units either
    // way.
    for (const FCase& Case : {FCase{"one", 1, 100}, FCase{"a few", 20, 100}, FCase{"many alike", 600, 3}, FCase{"many apart", 900, 200000}})
    {
        SCOPED_TRACE(Case.Name);
        TArray<URZ_Location*> Made;
        TArray<FString> Expected;
        for (int32 Index = 0; Index < Case.Count; ++Index)
        {
            URZ_LocationPrimaryDataAsset* Type = Types[Stream.RandRange(0, 3)];
            const FVector Position(Stream.RandRange(-Case.Spread, Case.Spread) * 10.0, Stream.RandRange(-Case.Spread, Case.Spread) * 10.0,
                                   Stream.RandRange(-50, 50));
            const double Yaw = Stream.RandRange(-179, 179);
            URZ_Location* Location = Place(Type, Position, Yawed(Yaw));
            Made.Add(Location);
            // The record is built from what the location reports, not from the values passed to
            // Place. A yaw that went through the transform may return as 44.9999999, and adding
            // 0.5 before the floor still gives 45.
            const FVector At = Location->GetWorldPosition();
            Expected.Add(FString::Printf(TEXT("%s|%lld|%lld|%lld|%d"), *Type->GetPathName(), static_cast<long long>(std::floor(At.X + 0.5)),
                                         static_cast<long long>(std::floor(At.Y + 0.5)), static_cast<long long>(std::floor(At.Z + 0.5)),
                                         static_cast<int32>(std::floor(Location->GetTransform().Rotator().Yaw + 0.5))));
        }
        // The records sorted by the case-insensitive comparison, one after another into the CRC.
        std::sort(Expected.begin(), Expected.end(), [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
        uint32 ExpectedCrc = 0;
        // Each record's CRC starts from the result of the one before, so the order of the records
        // matters and both sides must sort alike.
        for (const FString& Record : Expected) ExpectedCrc = FCrc::StrCrc32(*Record, ExpectedCrc);
        int32 Count = 0;
        EXPECT_EQ(Subsystem->ComputePlacementCrc(Count), ExpectedCrc);
        EXPECT_EQ(Count, Case.Count);
        // Clears the subsystem for the next case, whose expected records include just its own
        // placements.
        for (URZ_Location* Location : Made) Subsystem->UnregisterLocation(Location);
    }
}

// ---- The spatial index.

TEST(HierarchicalHashGrid2D, QueriesFindEveryOverlappingElement)
{
    // Five levels with cells growing by a factor of 4 from 500: 500, 2000, 8000, 32000 and 128000.
    THierarchicalHashGrid2D<5, 4, int32> Grid(500.0);
    FRandomStream Random(1234);
    TArray<FBox> Boxes;
    for (int32 Index = 0; Index < 2000; ++Index)
    {
        const FVector Centre(Random.FRandRange(-200000, 200000), Random.FRandRange(-200000, 200000), 0);
        // Sizes across every level, some wider than the widest cell.
        const double Half = std::pow(10.0, double(Random.FRandRange(0.0, 5.5)));
        // Y is between a tenth and the whole of X's half size, so long, narrow boxes are covered
        // as well as square ones.
        Boxes.Add(FBox::BuildAABB(Centre, FVector(Half, Half * Random.FRandRange(0.1, 1.0), 10)));
        Grid.Add(Index, Boxes.Last());
    }
    EXPECT_EQ(Grid.Num(), 2000);
    for (int32 Query = 0; Query < 300; ++Query)
    {
        const FVector Centre(Random.FRandRange(-220000, 220000), Random.FRandRange(-220000, 220000), 0);
        const FBox QueryBox = FBox::BuildAABB(Centre, FVector(std::pow(10.0, double(Random.FRandRange(0.0, 5.0)))));
        TArray<int32> Found;
        Grid.Query(QueryBox, Found);
        const std::set<int32> FoundSet(Found.begin(), Found.end());
        // A box can touch several cells, and a query can cover them all. If the set is smaller
        // than the array, an element was returned more than once.
        EXPECT_EQ(FoundSet.size(), static_cast<size_t>(Found.Num())) << "each element is answered once";
        for (int32 Index = 0; Index < Boxes.Num(); ++Index)
        {
            // Checked in one direction: an overlapping box must be found, while a returned box
            // that does not overlap is not counted as a failure here.
            if (Boxes[Index].IntersectXY(QueryBox))
            {
                ASSERT_TRUE(FoundSet.count(Index)) << "box " << Index << " query " << Query;
            }
        }
    }
}

TEST(HierarchicalHashGrid2D, ElementsGoToTheLevelTheyFitAndLeaveFromIt)
{
    THierarchicalHashGrid2D<5, 4, int32> Grid(500.0);
    // A box exactly as wide as a 500 cell still fits level 0, and one unit more moves it up to
    // level 1. A box of 1e7 is wider than the largest cell and stays on the last level, 4, instead
    // of going past it.
    EXPECT_EQ(Grid.CalcCellLocation(FBox(FVector(0), FVector(500))).Level, 0);
    EXPECT_EQ(Grid.CalcCellLocation(FBox(FVector(0), FVector(501))).Level, 1);
    EXPECT_EQ(Grid.CalcCellLocation(FBox(FVector(0), FVector(1e7))).Level, 4);
    const FBox Box(FVector(100, 100, 0), FVector(300, 300, 0));
    Grid.Add(7, Box);
    // Removal needs both the element and the box it was added with, which leads to its cell. An
    // unknown element gives false and leaves 7 in place for the next line.
    EXPECT_FALSE(Grid.Remove(8, Box));
    EXPECT_TRUE(Grid.Remove(7, Box));
    EXPECT_EQ(Grid.Num(), 0);
    TArray<int32> Found;
    // A query over the very box just removed confirms that the cell is empty, not merely that the
    // count went down.
    Grid.Query(Box, Found);
    EXPECT_TRUE(Found.IsEmpty());
}
