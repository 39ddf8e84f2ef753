// Picking snap sockets and meshes of a structure by their tags.

#include "FunctionLibraries/TarnwickStructureDataFunctionLibrary.h"
#include "GameplayTagsManager.h"

#include <gtest/gtest.h>

namespace
{
FGameplayTag StructTag(const char* Name)
{
    // The tag has to be registered before it is requested, since requesting an unknown tag is an
    // error.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

FGameplayTagContainer StructTags(std::initializer_list<FGameplayTag> Tags)
{
    FGameplayTagContainer Container;
    for (const FGameplayTag& Tag : Tags) Container.AddTag(Tag);
    return Container;
}

class StructureDataLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WallTop = StructTag("StructLib.Wall.Top");
        // This tag is never added by name. It exists as the parent of StructLib.Wall.Top, so the
        // line above must run first.
        Wall = FGameplayTag::RequestGameplayTag(FName("StructLib.Wall"));
        Floor = StructTag("StructLib.Floor");
        Roof = StructTag("StructLib.Roof");
        // X doubles as the socket's identity: each socket's X equals its index in the array, so
        // results can be compared as short lists of numbers.
        const auto Socket = [](double X, FGameplayTagContainer Tags) {
            FTarnwickSnapSocket Made;
            Made.LocalPosition = FVector(X, 0.0, 0.0);
            Made.Tags = Tags;
            return Made;
        };
        // 0: a wall's top, 1: a floor, 2: the wall itself and the roof, 3: untagged.
        Sockets = {Socket(0, StructTags({WallTop})), Socket(1, StructTags({Floor})), Socket(2, StructTags({Wall, Roof})), Socket(3, {})};
    }

    // Keeps the order of the input, so comparing the lists also checks that picked sockets stay in
    // their original order.
    static TArray<double> Xs(const TArray<FTarnwickSnapSocket>& In)
    {
        TArray<double> Out;
        for (const FTarnwickSnapSocket& Socket : In) Out.Add(Socket.LocalPosition.X);
        return Out;
    }

    FGameplayTag WallTop, Wall, Floor, Roof;
    TArray<FTarnwickSnapSocket> Sockets;
};

TEST_F(StructureDataLibrary, SocketsArePickedByRequiredAndExcludedTags)
{
    const struct
    {
        // An empty container sets no condition. Excluding a parent tag also drops its children:
        // excluding Wall removes socket 0, tagged Wall.Top, as well as socket 2, leaving 1 and 3.
        FGameplayTagContainer Required, Excluded;
        TArray<double> Expected;
    } Rows[] = {
        {{}, {}, {0, 1, 2, 3}},
        // Either of the required tags, parents matching children.
        {StructTags({Wall}), {}, {0, 2}},
        {StructTags({Wall, Floor}), {}, {0, 1, 2}},
        {StructTags({WallTop}), {}, {0}},
        {{}, StructTags({Roof}), {0, 1, 3}},
        {StructTags({Wall}), StructTags({Roof}), {0}},
        {{}, StructTags({Wall}), {1, 3}},
    };
    int32 Index = 0;
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(testing::Message() << "row " << Index++);
        TArray<FTarnwickSnapSocket> Picked;
        UTarnwickStructureDataFunctionLibrary::GetSocketsByTags(Sockets, Picked, Row.Required, Row.Excluded);
        EXPECT_EQ(Xs(Picked), Row.Expected);
        // Appends to what is there; the world locations follow the same choice.
        UTarnwickStructureDataFunctionLibrary::GetSocketsByTags(Sockets, Picked, Row.Required, Row.Excluded);
        EXPECT_EQ(Picked.Num(), 2 * Row.Expected.Num());
        // The entry already present must survive, so the results are expected from index 1
        // onwards.
        TArray<FVector> Locations = {FVector(-1, -1, -1)};
        const FTransform Origin(FQuat(FVector(0, 0, 1), UE_PI / 2), FVector(100, 0, 0), FVector(2.0));
        UTarnwickStructureDataFunctionLibrary::GetSocketsAsWorldLocation(Origin, Sockets, Locations, Row.Required, Row.Excluded);
        // Stops here on a wrong count, because the loop below indexes the array by the expected
        // number.
        ASSERT_EQ(Locations.Num(), 1 + Row.Expected.Num());
        for (int32 At = 0; At < Row.Expected.Num(); ++At)
        {
            // Scaled by 2, turned a quarter about Z, moved by 100 along X.
            EXPECT_NEAR(Locations[1 + At].X, 100.0, 1e-9);
            // Socket 2 starts at (2, 0, 0), becomes (4, 0, 0) by scaling, (0, 4, 0) by turning and
            // (100, 4, 0) by moving. Its Y is thus twice its expected X.
            EXPECT_NEAR(Locations[1 + At].Y, 2.0 * Row.Expected[At], 1e-9);
        }
    }

    const struct
    {
        FGameplayTag Required;
        FGameplayTagContainer Excluded;
        // An invalid required tag means no requirement here, so the first row returns all four
        // sockets. HasSnapSocketWithTag treats the same tag as matching nothing.
        TArray<double> Expected;
    } ByTag[] = {{FGameplayTag(), {}, {0, 1, 2, 3}}, {Wall, {}, {0, 2}}, {WallTop, {}, {0}}, {Wall, StructTags({Roof}), {0}}, {FGameplayTag(), StructTags({Floor}), {0, 2, 3}}};
    for (const auto& Row : ByTag)
    {
        TArray<FTarnwickSnapSocket> Picked;
        UTarnwickStructureDataFunctionLibrary::GetSocketByTag(Sockets, Picked, Row.Required, Row.Excluded);
        EXPECT_EQ(Xs(Picked), Row.Expected) << *Row.Required.ToString();
    }
    const TArray<FVector> Positions = UTarnwickStructureDataFunctionLibrary::GetSnapSocketsLocations(Sockets);
    ASSERT_EQ(Positions.Num(), 4);
    // These are local positions: no transform is passed in, and the socket's own X comes back
    // unchanged.
    EXPECT_EQ(Positions[2], FVector(2, 0, 0));
}

TEST_F(StructureDataLibrary, TheStructuresSnapSocketsMatchByTagOrExactly)
{
    FTarnwickStructureData Data;
    Data.SnapSockets = Sockets;
    // Holds the floor socket, so the final check would find it if the mesh sockets were searched
    // too.
    Data.MeshSockets = {Sockets[1]};
    // Fills the output with sockets that match none of the tags. Unlike GetSocketsByTags, these
    // functions must replace what is there, even when they find nothing.
    const TArray<FTarnwickSnapSocket> Stale = {Sockets[3], Sockets[3]};
    TArray<FTarnwickSnapSocket> Out = Stale;
    EXPECT_TRUE(UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithTag(Data, Wall, Out));
    EXPECT_EQ(Xs(Out), (TArray<double>{0, 2}));
    Out = Stale;
    // A child of the tag is no exact match.
    EXPECT_TRUE(UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithTagExact(Data, Wall, Out));
    // Socket 2 carries Wall itself, while socket 0 carries just the child Wall.Top and drops out.
    EXPECT_EQ(Xs(Out), (TArray<double>{2}));
    Out = Stale;
    EXPECT_FALSE(UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithTag(Data, FGameplayTag(), Out));
    EXPECT_TRUE(Out.IsEmpty());
    Out = Stale;
    EXPECT_TRUE(UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithAny(Data, StructTags({Wall, Floor}), Out));
    EXPECT_EQ(Xs(Out), (TArray<double>{0, 1, 2}));
    Out = Stale;
    EXPECT_TRUE(UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithAnyExact(Data, StructTags({Wall, Floor}), Out));
    // Socket 1 matches by Floor and socket 2 by Wall. Socket 0, found by the looser search above,
    // is gone.
    EXPECT_EQ(Xs(Out), (TArray<double>{1, 2}));
    Out = Stale;
    // An empty set of tags matches no socket, in contrast to the filters above, where an empty set
    // lets everything through.
    EXPECT_FALSE(UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithAny(Data, FGameplayTagContainer(), Out));
    EXPECT_TRUE(Out.IsEmpty());
    // Only the snap sockets count, not the mesh sockets.
    Data.SnapSockets.Empty();
    EXPECT_FALSE(UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithTag(Data, Floor, Out));
}

TEST_F(StructureDataLibrary, MeshesNeedAllRequiredTagsAndNoneExcluded)
{
    const auto Mesh = [](const TCHAR* Name, FGameplayTagContainer Tags) {
        FTarnwickMesh Made;
        // The name is stored in the tag strings so that the kept meshes can be read back from
        // there; the filtering is driven by the tag container.
        Made.TagStrings = {FString(Name)};
        Made.Tags = Tags;
        return Made;
    };
    const TArray<FTarnwickMesh> Meshes = {Mesh(TEXT("a"), StructTags({WallTop, Floor})), Mesh(TEXT("b"), StructTags({Floor})), Mesh(TEXT("c"), StructTags({Roof}))};
    // Required tags must all be present, unlike the sockets, where one is enough. Wall and Floor
    // together keep just a, whose Wall.Top satisfies Wall. Excluding Wall removes a for the same
    // reason and leaves b.
    const struct
    {
        FGameplayTagContainer Required, Excluded;
        FString Expected;
    } Rows[] = {
        {{}, {}, TEXT("abc")},
        {StructTags({Wall, Floor}), {}, TEXT("a")},
        {StructTags({Floor}), {}, TEXT("ab")},
        {StructTags({Floor}), StructTags({Wall}), TEXT("b")},
        {{}, StructTags({Floor, Roof}), TEXT("")},
    };
    int32 Index = 0;
    for (const auto& Row : Rows)
    {
        FString Names;
        // Joining the names in order checks the selection and its order with one string
        // comparison.
        for (const FTarnwickMesh& Kept : UTarnwickStructureDataFunctionLibrary::FilterMeshByTags(Meshes, Row.Required, Row.Excluded)) Names += Kept.TagStrings[0];
        EXPECT_EQ(Names, Row.Expected) << "row " << Index++;
    }
}
}
