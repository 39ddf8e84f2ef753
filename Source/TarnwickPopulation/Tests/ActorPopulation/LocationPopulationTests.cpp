/*
 * Follows a location's population from its settings to spawn candidates. The fixture builds an
 * actor type, populators and a location type; Place registers a location, Budget asks the provider
 * what a cell owes to it, and the last test hands that budget to the resolver, which turns it into
 * transforms taken from spatial points. The budget entries are keyed by each populator's handle.
 */
#include "ActorPopulation/RZ_LocationPopulation.h"
#include "PCGPoint.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_Location.h"
#include "GameplayTagsManager.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// Populators refer to an archetype by class, and the actor type is read from the class's default
// object. Two types therefore need two classes.
class UTwLocationTestArchetype : public URZ_ActorArchetypeSettings
{
    DECLARE_CLASS(UTwLocationTestArchetype, URZ_ActorArchetypeSettings)
};
IMPLEMENT_CLASS(UTwLocationTestArchetype);

class UTwLocationOtherArchetype : public URZ_ActorArchetypeSettings
{
    DECLARE_CLASS(UTwLocationOtherArchetype, URZ_ActorArchetypeSettings)
};
IMPLEMENT_CLASS(UTwLocationOtherArchetype);

namespace
{
// A world with a location type whose population holds two populators of the test type and one of
// another type.
class FLocationPopulation : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        if (HasFatalFailure()) return;
        Type = NewObject<URZ_ActorTypeSettings>();
        // The tag has to be registered before it is requested, since a request for an unknown tag
        // does not give a valid one.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("ActorType.LocationTest")));
        Type->Tag = FGameplayTag::RequestGameplayTag(FName(TEXT("ActorType.LocationTest")));
        OtherType = NewObject<URZ_ActorTypeSettings>();
        // Class defaults outlive a single test, so each SetUp points them at the types it has just
        // made.
        GetMutableDefault<UTwLocationTestArchetype>()->ActorTypeSettings = Type;
        GetMutableDefault<UTwLocationOtherArchetype>()->ActorTypeSettings = OtherType;
        Population = NewObject<URZ_POIActorPopulationSettings>();
        // The three ranges have separate roles: 2 to 2 gives a known count, 1 to 3 a drawn one,
        // and 5 to 5 belongs to the other type and must not show up.
        AddPopulator(UTwLocationTestArchetype::StaticClass(), 2, 2);
        AddPopulator(UTwLocationTestArchetype::StaticClass(), 1, 3);
        AddPopulator(UTwLocationOtherArchetype::StaticClass(), 5, 5);
        LocationType = NewObject<URZ_LocationPrimaryDataAsset>();
        // The bounds are relative to the location: one placed at X 15000 covers X 14500 to 15500.
        LocationType->LevelBounds = FBox(FVector(-500.0), FVector(500.0));
        URZ_PopulationDensity_LocationFragment* Fragment = NewObject<URZ_PopulationDensity_LocationFragment>(LocationType);
        Fragment->PopulationSettings = Population;
        LocationType->Fragments.Add(Fragment);
        Locations = World->GetSubsystem<URZ_LocationsWorldSubsystem>();
        ASSERT_NE(Locations, nullptr);
        Provider = NewObject<URZ_Location_ActorBudgetProvider>(World->GetSubsystem<URZ_SpatialPointsWorldSubsystem>());
    }

    void AddPopulator(UClass* Archetype, int32 Lower, int32 Upper)
    {
        // The reference is valid only until the next populator is added, as the array may then
        // move its entries, so the entry is filled in straight away.
        FRZ_POIPopulatorEntry& Entry = Population->Populators.AddDefaulted_GetRef();
        Entry.ArchetypeSettings = Archetype;
        Entry.CountRange.LowerBound = Lower;
        Entry.CountRange.UpperBound = Upper;
    }

    URZ_Location* Place(const FVector& Position)
    {
        FPCGPoint Point;
        Point.Transform = FTransform(Position);
        return Locations->RegisterLocation(LocationType, Point);
    }

    // Asks the provider for one cell and returns the list it answers with. The callback writes to
    // locals of this function by reference, which works only because the provider answers before
    // ResolveCellBudget returns; the count of one answer below checks that rule.
    FRZ_CellBudgetList Budget(FIntPoint Cell)
    {
        FRZ_CellBudgetList Answer;
        FGameplayTag Tag;
        int32 Answers = 0;
        Provider->ResolveCellBudget(Cell, Type, FOnProviderBudgetResolved::CreateLambda([&](FIntPoint, FGameplayTag InTag, const FRZ_CellBudgetList& List) {
            Answer = List;
            Tag = InTag;
            ++Answers;
        }));
        EXPECT_EQ(Answers, 1) << "the location provider answers inside the call";
        EXPECT_EQ(Tag, TarnwickGameplayTags::ActorBudgetSource_Location.GetTag());
        return Answer;
    }

    URZ_ActorTypeSettings* Type = nullptr;
    URZ_ActorTypeSettings* OtherType = nullptr;
    URZ_POIActorPopulationSettings* Population = nullptr;
    URZ_LocationPrimaryDataAsset* LocationType = nullptr;
    URZ_LocationsWorldSubsystem* Locations = nullptr;
    URZ_Location_ActorBudgetProvider* Provider = nullptr;
};
}

TEST_F(FLocationPopulation, ALocationInACellBudgetsItsPopulatorsOfTheType)
{
    // Cells are 30000 units wide, so this is the middle of cell (0, 0).
    Place(FVector(15000.0, 15000.0, 0.0));
    const FRZ_CellBudgetList List = Budget(FIntPoint(0, 0));
    ASSERT_EQ(List.Entries.Num(), 2) << "the populator of another type is not budgeted";
    const FRZ_CellBudgetListEntry& Fixed = List.Entries.FindChecked(Population->Populators[0].ArchetypeHandle);
    EXPECT_EQ(Fixed.MaxBudget, 2);
    // The provider fills in the maximum only; the remaining budget stays at zero in its answer.
    EXPECT_EQ(Fixed.RemainingBudget, 0);
    EXPECT_EQ(Fixed.ActorArchetypeSettings.Get(), GetDefault<UTwLocationTestArchetype>());
    // The second populator's range is 1 to 3 and both ends may be drawn. The exact count is then
    // compared with DrawCount, which depends on the range, the cell and the position.
    const int32 Drawn = List.Entries.FindChecked(Population->Populators[1].ArchetypeHandle).MaxBudget;
    EXPECT_GE(Drawn, 1);
    EXPECT_LE(Drawn, 3);
    EXPECT_EQ(Drawn, URZ_Location_ActorBudgetProvider::DrawCount(Population->Populators[1].CountRange, FIntPoint(0, 0), FVector(15000.0, 15000.0, 0.0)))
        << "the same location and cell count the same in every run";
    EXPECT_TRUE(Budget(FIntPoint(1, 0)).Entries.IsEmpty());
}

TEST_F(FLocationPopulation, ALocationOnACellEdgeBelongsToTheCellItStartsOnly)
{
    // X 30000 is the line between cells 0 and 1. The location's bounds reach from 29500 to 30500,
    // into both, but its position alone decides, so its actors are not budgeted twice.
    Place(FVector(30000.0, 15000.0, 0.0));
    EXPECT_TRUE(Budget(FIntPoint(0, 0)).Entries.IsEmpty());
    EXPECT_EQ(Budget(FIntPoint(1, 0)).Entries.Num(), 2);
}

TEST_F(FLocationPopulation, TheResolverOffersTheSpatialPointsInTheLocationOncePerMatchingPopulator)
{
    URZ_Location* Location = Place(FVector(15000.0, 15000.0, 0.0));
    URZ_SpatialPointsWorldSubsystem* Points = World->GetSubsystem<URZ_SpatialPointsWorldSubsystem>();
    ASSERT_NE(Points, nullptr);
    // The first box lies inside the location's bounds and has its centre at (15000, 15100, 5). The
    // second is far outside and must not become a candidate.
    Points->AddSpatialPoint(FBox(FVector(14900.0, 15000.0, 0.0), FVector(15100.0, 15200.0, 10.0)), FGameplayTagContainer());
    Points->AddSpatialPoint(FBox(FVector(90000.0), FVector(90100.0)), FGameplayTagContainer());
    FRZ_SpawnTransformRequest Request;
    Request.Cell = FIntPoint(0, 0);
    Request.ProviderTag = TarnwickGameplayTags::ActorBudgetSource_Location;
    Request.Budget = MakeShared<FRZ_CellBudget>();
    // The resolver finds its entries under the provider's tag, so the list is stored with the same
    // tag that the request carries.
    Request.Budget->ProviderLists.Add(Request.ProviderTag, Budget(FIntPoint(0, 0)));
    Request.ActorTypeSettings = Type;
    TArray<FRZ_ArchetypeSpawnTransforms> Groups;
    Request.OnResolved = FOnSpawnTransformsResolved::CreateLambda(
        [&Groups](FIntPoint, FGameplayTag, const TArray<FRZ_ArchetypeSpawnTransforms>& InGroups) { Groups = InGroups; });
    URZ_Location_SpawnPointResolver* Resolver = NewObject<URZ_Location_SpawnPointResolver>(Points);
    Resolver->ResolveSpawnTransforms(Request);
    // There is one group for each budget entry, hence two for the two populators of the type.
    ASSERT_EQ(Groups.Num(), 2);
    ASSERT_EQ(Groups[0].Transforms.Num(), 2) << "two populators of the type: the point comes twice";
    // The candidate is the centre of the point's box, in height too: halfway between Z 0 and 10.
    EXPECT_EQ(Groups[0].Transforms[0].GetLocation(), FVector(15000.0, 15100.0, 5.0));

    // A location that is gone leaves its entries without candidates.
    Locations->UnregisterLocation(Location);
    // Unregistering takes the location out of the subsystem, and marking it as garbage makes weak
    // references to it read as null, while the request still holds the budget made from it.
    Location->MarkAsGarbage();
    Resolver->ResolveSpawnTransforms(Request);
    ASSERT_EQ(Groups.Num(), 2);
    // The first call left two transforms in this group, so an empty one shows that the resolver
    // answered again instead of leaving the old groups in place.
    EXPECT_TRUE(Groups[0].Transforms.IsEmpty());
}
