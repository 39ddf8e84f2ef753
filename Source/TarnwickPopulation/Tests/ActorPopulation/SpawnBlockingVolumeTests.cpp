/*
 * Checks the world's list of spawn-blocking volumes through the volumes' own life and through
 * direct calls. Spawning a volume adds it and destroying it removes it, while the tests also
 * register one by hand to create duplicates. The list may hold a volume more than once, and
 * removal takes out all of its entries.
 */
#include "ActorPopulation/RZ_SpawnBlockingVolume.h"
#include "ActorPopulation/RZ_SpawnBlockingVolumeWorldSubsystem.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class FSpawnBlockingVolumes : public FWorldGenerationFixture
{
};
}

TEST_F(FSpawnBlockingVolumes, SpawnBlockingVolumesListThemselvesAtBeginPlayAndLeaveWithAllTheirEntries)
{
    URZ_SpawnBlockingVolumeWorldSubsystem* Registry = World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>();
    ASSERT_NE(Registry, nullptr);
    ARZ_SpawnBlockingVolume* First = World->SpawnActor<ARZ_SpawnBlockingVolume>(ARZ_SpawnBlockingVolume::StaticClass(), FVector::ZeroVector,
                                                                                FRotator::ZeroRotator);
    ARZ_SpawnBlockingVolume* Second = World->SpawnActor<ARZ_SpawnBlockingVolume>(ARZ_SpawnBlockingVolume::StaticClass(), FVector::ZeroVector,
                                                                                 FRotator::ZeroRotator);
    // No frame has run since the spawns, so both volumes registered themselves while they were
    // being spawned.
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 2);
    // A volume listed twice is kept twice, and leaves with both entries.
    Registry->RegisterSpawnBlockingVolume(First);
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 3);
    Registry->UnregisterSpawnBlockingVolume(First);
    // The list was First, Second, First. One call removes both entries of First and leaves Second
    // alone.
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 1);
    EXPECT_EQ(Registry->SpawnBlockingVolumes[0].Get(), Second);

    Registry->UnregisterSpawnBlockingVolume(nullptr);
    EXPECT_EQ(Registry->SpawnBlockingVolumes.Num(), 1) << "a null volume is ignored";
}

TEST_F(FSpawnBlockingVolumes, ADestroyedSpawnBlockingVolumeLeavesTheRegistryWithAllItsEntriesKeepingTheOthersInOrder)
{
    URZ_SpawnBlockingVolumeWorldSubsystem* Registry = World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>();
    ASSERT_NE(Registry, nullptr);
    TArray<ARZ_SpawnBlockingVolume*> Volumes;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Volumes.Add(World->SpawnActor<ARZ_SpawnBlockingVolume>(ARZ_SpawnBlockingVolume::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator));
    }
    // The duplicate goes to the end, so the list is now volumes 0, 1, 2, 1.
    Registry->RegisterSpawnBlockingVolume(Volumes[1]);
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 4);

    // Destroying volume 1 removes the entries at indices 1 and 3. Volumes 0 and 2 must keep their
    // order, as a removal that swapped in the last entry could change it.
    Volumes[1]->Destroy();
    ASSERT_EQ(Registry->SpawnBlockingVolumes.Num(), 2);
    EXPECT_EQ(Registry->SpawnBlockingVolumes[0].Get(), Volumes[0]);
    EXPECT_EQ(Registry->SpawnBlockingVolumes[1].Get(), Volumes[2]);

    // Once gone, asking to unregister it again changes nothing.
    Registry->UnregisterSpawnBlockingVolume(Volumes[1]);
    // The unregister call finds no entry for the destroyed volume and leaves the two others
    // listed.
    EXPECT_EQ(Registry->SpawnBlockingVolumes.Num(), 2);
}
