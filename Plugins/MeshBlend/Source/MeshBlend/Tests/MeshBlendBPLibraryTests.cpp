// What scripts change of mesh blending: option tags on actors (with a refresh in the activator)
// and the blend user data of meshes (only the asset changes).

#include "GameWorldTestFixture.h"
#include "MeshBlendActivatorSubsystem.h"
#include "MeshBlendBPLibrary.h"
#include "MeshBlendTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Every test starts from the same actor: two option tags mixed with two plain ones, nothing queued
// in the activator and an unmarked package. Whatever a test then finds changed comes from the
// library call it made.
class FMeshBlendLibraryTest : public FPlayingGameWorldTest
{
protected:
    void SetUp() override
    {
        FPlayingGameWorldTest::SetUp();
        Logic = UMeshBlendActivatorSubsystem::GetInstance(World)->GetLogic();
        World->ViewLocationsRenderedLastFrame.Reset();
        Actor = SpawnBlendActor(World, MakeBlendMesh(), FVector(0, 0, 0), NAME_None);
        // Assigning the whole array drops whatever tags spawning gave. The option tags stand
        // between the plain ones, so the tests also see that removal keeps the order of the rest.
        Actor->Tags = {TEXT("Keep"), MeshBlendNames::AutoBlendSmall, TEXT("Also"), MeshBlendNames::AutoBlendDisabled};
        // Out of the pipeline, so a refresh shows as a new entry.
        Logic->ActorsToCheckQueue.Empty();
        // WasRefreshed reads this set and not the queue, so an entry left here would pass for a
        // refresh.
        Logic->QueuedActors.Empty();
        // The setup itself may mark the package, which would make a later IsDirty check prove
        // nothing.
        Actor->GetOutermost()->SetDirtyFlag(false);
    }

    bool WasRefreshed() const { return Logic->QueuedActors.Contains(TWeakObjectPtr<AActor>(Actor)); }

    UMeshBlendActivatorLogic* Logic = nullptr;
    AActor* Actor = nullptr;
};
}

TEST_F(FMeshBlendLibraryTest, SettingAnOptionReplacesTheOptionTagsAndRefreshes)
{
    UMeshBlendBPLibrary::SetBlendOptionOnActor(Actor, EAutoBlendOption::Large);
    // Both old option tags are gone, the plain ones keep their order and the new tag comes last.
    EXPECT_EQ(Actor->Tags, (TArray<FName>{TEXT("Keep"), TEXT("Also"), MeshBlendNames::AutoBlendLarge}));
    EXPECT_TRUE(WasRefreshed());
    EXPECT_TRUE(Actor->GetOutermost()->IsDirty());
}

TEST_F(FMeshBlendLibraryTest, AnOptionAlreadyThereOrOutOfRangeChangesNothing)
{
    const TArray<FName> Before = Actor->Tags;
    // Small and Disabled are both on the actor already, so neither call may drop the other tag.
    UMeshBlendBPLibrary::SetBlendOptionOnActor(Actor, EAutoBlendOption::Small);
    UMeshBlendBPLibrary::DisableBlendOnActor(Actor);
    UMeshBlendBPLibrary::SetBlendOptionOnActor(Actor, static_cast<EAutoBlendOption>(5));
    UMeshBlendBPLibrary::SetBlendOptionOnActor(nullptr, EAutoBlendOption::Small);
    EXPECT_EQ(Actor->Tags, Before);
    EXPECT_FALSE(WasRefreshed()) << "not even a refresh";
}

TEST_F(FMeshBlendLibraryTest, ClearingStoresTheTagsAndRefreshesEvenWithoutOptionTags)
{
    UMeshBlendBPLibrary::ClearBlendOptionFromActor(Actor);
    EXPECT_EQ(Actor->Tags, (TArray<FName>{TEXT("Keep"), TEXT("Also")}));
    EXPECT_TRUE(WasRefreshed());
    // Emptied so that the second clear, which finds no option tag, has to queue the actor itself.
    Logic->QueuedActors.Empty();
    UMeshBlendBPLibrary::ClearBlendOptionFromActor(Actor);
    EXPECT_TRUE(WasRefreshed());
    Logic->QueuedActors.Empty();
    UMeshBlendBPLibrary::RefreshBlendOnActor(Actor, true);
    EXPECT_TRUE(WasRefreshed());
}

TEST(MeshBlendLibraryMesh, UserDataIsAddedChangedAndClearedOnTheMesh)
{
    UStaticMesh* Mesh = MakeBlendMesh();
    UPackage* Package = Mesh->GetOutermost();
    Package->SetDirtyFlag(false);
    UMeshBlendBPLibrary::SetBlendUserDataOnMesh(Mesh, EAutoBlendOption::Large);
    const UAutoBlendUserData* UserData = Mesh->GetAssetUserData<UAutoBlendUserData>();
    ASSERT_NE(UserData, nullptr);
    EXPECT_EQ(UserData->AutoBlendOption, EAutoBlendOption::Large);
    // With the mesh as outer, the data belongs to the mesh's package and is saved with it.
    EXPECT_EQ(UserData->GetOuter(), Mesh);
    EXPECT_TRUE(Package->IsDirty());

    Package->SetDirtyFlag(false);
    UMeshBlendBPLibrary::SetBlendUserDataOnMesh(Mesh, EAutoBlendOption::Large);
    EXPECT_FALSE(Package->IsDirty()) << "the option it has: no change";

    UMeshBlendBPLibrary::ClearBlendUserDataFromMesh(Mesh);
    EXPECT_EQ(Mesh->GetAssetUserData<UAutoBlendUserData>(), nullptr);
    EXPECT_TRUE(Package->IsDirty());
    UMeshBlendBPLibrary::ClearBlendUserDataFromMesh(nullptr);
}
