// The AI library's queries about an agent's surroundings.

#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "AISystem/TarnwickAIFunctionLibrary.h"
#include "GameFramework/Actor.h"
#include "GameplayTagAssetInterface.h"
#include "GameplayTagsManager.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <limits>

// A box of half size 20 with its own tags; a second box component makes it overlap twice.
class AAILibTestBuilding : public AActor, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(AAILibTestBuilding, AActor)

public:
    // Both boxes share one centre and size: Extra hangs on the root without an offset, so a query
    // that touches one touches the other and could report the actor twice.
    AAILibTestBuilding()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        Box->SetBoxExtent(FVector(20.0));
        RootComponent = Box.Get();
        Extra = CreateDefaultSubobject<UBoxComponent>(TEXT("Extra"));
        Extra->SetBoxExtent(FVector(20.0));
        Extra->SetupAttachment(Box);
    }
    // Appends to the caller's container, so tags already in it stay.
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override { TagContainer.AppendTags(Tags); }

    TObjectPtr<UBoxComponent> Box;
    TObjectPtr<UBoxComponent> Extra;
    FGameplayTagContainer Tags;
};
// The interface is registered with the class as well as inherited in C++, so reflection knows that
// this actor can report tags.
IMPLEMENT_CLASS(AAILibTestBuilding)
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>()
    .Property("Box", &ThisClass::Box, CPF_None)
    .Property("Extra", &ThisClass::Extra, CPF_None);

namespace
{
FGameplayTag AILibTag(const char* Name)
{
    // Registration comes before the request, which looks the name up among the known tags.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

TEST(AIFunctionLibrary, TheClosestKeysValueWinsWithTheFirstAmongEquals)
{
    TMap<int32, float> Map;
    Map.Add(1, 10.0f);
    Map.Add(5, 50.0f);
    Map.Add(-20, -200.0f);
    // The same keys in the other order. Target 3 lies 2 away from both 1 and 5, so Map answers 10
    // and Reversed answers 50: the entry added first wins.
    TMap<int32, float> Reversed;
    Reversed.Add(5, 50.0f);
    Reversed.Add(1, 10.0f);
    // The keys at both ends of int32. From -5 the minimum is 2147483643 away and the maximum
    // 2147483652, so the minimum wins by 9; the larger distance does not fit in int32.
    TMap<int32, float> Extremes;
    Extremes.Add(std::numeric_limits<int32>::min(), 1.0f);
    Extremes.Add(std::numeric_limits<int32>::max(), 2.0f);
    const TMap<int32, float> Empty;
    // Target -9 is 10 away from key 1 and 11 from key -20, so it gives 10; at -11 the distances
    // are 12 and 9, and -200 wins. An empty map gives 0 whatever the target.
    const struct
    {
        const TMap<int32, float>* In;
        int32 Target;
        float Expected;
    } Rows[] = {
        {&Map, 1, 10.0f}, {&Map, 5, 50.0f}, {&Map, 3, 10.0f}, {&Map, 4, 50.0f}, {&Map, 100, 50.0f}, {&Map, -9, 10.0f}, {&Map, -11, -200.0f},
        {&Reversed, 3, 50.0f}, {&Empty, 3, 0.0f}, {&Empty, 0, 0.0f},
        // Differences beyond the range of int32 still compare.
        {&Extremes, std::numeric_limits<int32>::max() - 1, 2.0f}, {&Extremes, -5, 1.0f}, {&Extremes, 5, 2.0f},
    };
    int32 Index = 0;
    for (const auto& Row : Rows)
    {
        EXPECT_EQ(UTarnwickAIFunctionLibrary::GetClosestValueFromMap(*Row.In, Row.Target), Row.Expected) << "row " << Index++;
    }
}

// The rows 4 and 5 sit on either side of the limit; zero and a negative count are not open.
TEST(AIFunctionLibrary, OpenAreasHaveMoreThanFourDirections)
{
    const struct
    {
        int32 Directions;
        bool bOpen;
    } Rows[] = {{-1, false}, {0, false}, {4, false}, {5, true}, {8, true}};
    for (const auto& Row : Rows) EXPECT_EQ(UTarnwickAIFunctionLibrary::IsConsideredOpenArea(Row.Directions), Row.bOpen) << Row.Directions;
}

TEST(AIFunctionLibrary, RandomPointsFillTheBoxAroundTheSearchPoint)
{
    const FVector Centre(100, -50, 10);
    // One flag per axis for each outer quarter of the range, below -15 and above 15. If the draws
    // are uniform, a flag stays unset through 400 of them with a chance of 0.75^400, about 1e-50.
    bool bLow[3] = {false, false, false};
    bool bHigh[3] = {false, false, false};
    for (int32 Draw = 0; Draw < 400; ++Draw)
    {
        const FVector Point = UTarnwickAIFunctionLibrary::GetRandomPointInRange(Centre, 30.0f);
        const FVector Offset = Point - Centre;
        const double Axes[3] = {Offset.X, Offset.Y, Offset.Z};
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            // The limit holds per axis, so the range is a box and not a ball: an offset of (30,
            // 30, 30), about 52 long, is allowed. The small slack covers rounding from adding and
            // subtracting the centre.
            ASSERT_LE(std::abs(Axes[Axis]), 30.0 + 1e-9) << *Point.ToString();
            bLow[Axis] |= Axes[Axis] < -15.0;
            bHigh[Axis] |= Axes[Axis] > 15.0;
        }
    }
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        EXPECT_TRUE(bLow[Axis] && bHigh[Axis]) << "axis " << Axis;
    }
    // A range of zero must give back the centre exactly, without rounding.
    EXPECT_EQ(UTarnwickAIFunctionLibrary::GetRandomPointInRange(Centre, 0.0f), Centre);
}

// Gives each test a fresh game world, so actors spawned by one test cannot turn up in another's
// range query.
class AIFunctionLibraryWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("AILibMap")));
        World->InitWorld();
    }
    void TearDown() override
    {
        World->DestroyWorld(false);
        // Collecting after the world is destroyed clears its actors away before the next test
        // starts.
        CollectGarbage();
    }
    AAILibTestBuilding* Spawn(const FVector& At, const FGameplayTagContainer& Tags)
    {
        AAILibTestBuilding* Building = World->SpawnActor<AAILibTestBuilding>(AAILibTestBuilding::StaticClass(), FTransform(At));
        // A fatal assertion cannot be used in a function that returns a value, so a failed spawn
        // is recorded here and the null is left for the caller to assert on.
        EXPECT_NE(Building, nullptr);
        if (Building) Building->Tags = Tags;
        return Building;
    }

    UWorld* World = nullptr;
};

TEST_F(AIFunctionLibraryWorld, TaggedActorsInRangeAreFoundOnceAndNeverTheSearchee)
{
    const FGameplayTag Storage = AILibTag("AILib.Building.Storage");
    // The parent tag is requested without being registered by itself: registering
    // AILib.Building.Storage the line before also makes its parents known, so the order of these
    // lines matters.
    const FGameplayTag Building = FGameplayTag::RequestGameplayTag(FName("AILib.Building"));
    const FGameplayTag Tree = AILibTag("AILib.Tree");
    FGameplayTagContainer StorageTags;
    StorageTags.AddTag(Storage);
    FGameplayTagContainer TreeTags;
    TreeTags.AddTag(Tree);

    // The searchee carries a matching tag and stands in the centre of the search, so only the rule
    // that leaves it out can keep it from the result.
    AAILibTestBuilding* Searchee = Spawn(FVector(0, 0, 0), StorageTags);
    AAILibTestBuilding* Near = Spawn(FVector(100, 0, 0), StorageTags);
    AAILibTestBuilding* NearTree = Spawn(FVector(0, 100, 0), TreeTags);
    AAILibTestBuilding* Far = Spawn(FVector(1000, 0, 0), StorageTags);
    // A plain actor without the tag interface, to show that the search copes with such actors.
    AActor* Untagged = World->SpawnActor<AActor>();
    ASSERT_TRUE(Searchee && Near && NearTree && Far && Untagged);

    FGameplayTagContainer ByParent;
    ByParent.AddTag(Building);
    // The parent tag has to match Near's child tag. Near has two boxes in range, yet the result
    // must hold it once; NearTree fails on the tag and Far on the distance.
    const TArray<AActor*> Found = UTarnwickAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, FVector(0, 0, 0), 200.0f, ByParent);
    ASSERT_EQ(Found.Num(), 1);
    EXPECT_EQ(Found[0], Near);

    // No building carries both tags, so two results prove that one matching tag is enough. Their
    // order is left unchecked.
    FGameplayTagContainer Either = ByParent;
    Either.AddTag(Tree);
    const TArray<AActor*> Both = UTarnwickAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, FVector(0, 0, 0), 200.0f, Either);
    EXPECT_EQ(Both.Num(), 2);
    EXPECT_TRUE(Both.Contains(Near));
    EXPECT_TRUE(Both.Contains(NearTree));

    // No searchee, no tags, a radius that reaches nothing.
    EXPECT_TRUE(UTarnwickAIFunctionLibrary::FindActorsWithinRangeByTag(nullptr, FVector(0, 0, 0), 200.0f, Either).IsEmpty());
    EXPECT_TRUE(UTarnwickAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, FVector(0, 0, 0), 200.0f, FGameplayTagContainer()).IsEmpty());
    EXPECT_TRUE(UTarnwickAIFunctionLibrary::FindActorsWithinRangeByTag(Searchee, FVector(500, 500, 500), 10.0f, Either).IsEmpty());
}
}
