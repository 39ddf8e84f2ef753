/*
 * Pins the default generation settings and the way trace profiles are handed to workers. The first
 * test reads sizes, capsule values and developer settings straight from default objects. The
 * second derives profile sets from one shared asset for two characters, then checks that the
 * copies carry each character's collision profile and that the asset kept its own.
 */
#include "Navigation/NavGenerationData.h"

#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
TEST(NavigationGenerationData, DefaultsAndCapsuleTolerance)
{
    FNavGenerationData Data;
    EXPECT_EQ(Data.GridSize, 16);
    EXPECT_EQ(Data.TileSize, 100);
    // The edge is in world units: 16 tiles of 100 give 1600.
    EXPECT_EQ(Data.GetGridTileEdge(), 1600);
    EXPECT_EQ(Data.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
    EXPECT_FLOAT_EQ(Data.GetCapsuleHalfHeight(false), 50.0f);
    EXPECT_FLOAT_EQ(Data.GetCapsuleRadius(false), 25.0f);
    // Passing true adds a fixed 0.05 to each measure, not a percentage: 50 becomes 50.05 and 25
    // becomes 25.05.
    EXPECT_FLOAT_EQ(Data.GetCapsuleHalfHeight(true), 50.05f);
    EXPECT_FLOAT_EQ(Data.GetCapsuleRadius(true), 25.05f);

    // A zero capsule stays zero even with the tolerance asked for, so it does not turn into a tiny
    // 0.05 shape.
    Data.SetCapsule(0.0f, 0.0f);
    EXPECT_EQ(Data.GetCapsuleHalfHeight(true), 0.0f);
    EXPECT_EQ(Data.GetCapsuleRadius(true), 0.0f);

    const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get();
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings->SurfaceAnalyzeWorkerStartPoolCount, 3);
    EXPECT_EQ(Settings->WorldGridTaskWorkerStartPoolCount, 1);
    EXPECT_TRUE(Settings->EnablePurroNav);
    EXPECT_FLOAT_EQ(Settings->NavCostConfig.DefaultSurfaceCost, 2.0f);
}

// Workers read the trace profiles while other grids are queued; queueing must never write the shared
// asset, so each worker gets its own copy carrying its character's collision profile.
TEST(NavigationGenerationData, WorkersGetTheirOwnTraceProfilesAndTheSharedAssetStaysUntouched)
{
    UNavGenerationDataTraceProfiles* Shared = NewObject<UNavGenerationDataTraceProfiles>();
    // Two values unlike the defaults are set here, so the copies can be told from a freshly built
    // set. CapsuleTries, for example, is 9 here and 5 without an asset.
    Shared->Profiles.SurfaceTraceProfile.TraceType = ETraceType::Single;
    Shared->Profiles.CapsuleTries = 9;

    FNavGenerationData Small;
    Small.TraceProfiles = Shared;
    // Both settings point at the same asset, so a write made for one character would show up for
    // the other.
    FNavGenerationData Big = Small;
    Big.CollisionProfile = FName(TEXT("Nav_BigCharacter"));

    const FNavTraceProfileSet SmallCopy = Small.MakeWorkerTraceProfiles();
    const FNavTraceProfileSet BigCopy = Big.MakeWorkerTraceProfiles();
    for (const FTraceProfile* P : {&SmallCopy.OctreeOverlapProfile, &SmallCopy.NeighborTraceProfile, &SmallCopy.SurfaceTraceProfile,
                                   &SmallCopy.CharacterCapsuleOverlapProfile, &SmallCopy.GridConnectionProfile})
    {
        EXPECT_EQ(P->CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
    }
    for (const FTraceProfile* P : {&BigCopy.OctreeOverlapProfile, &BigCopy.GridConnectionProfile})
    {
        EXPECT_EQ(P->CollisionProfile, FName(TEXT("Nav_BigCharacter")));
    }
    EXPECT_EQ(SmallCopy.SurfaceTraceProfile.TraceType, ETraceType::Single);
    EXPECT_EQ(SmallCopy.CapsuleTries, 9);

    // Checked after both copies were made: the asset still has the name it was created with, not
    // that of either character.
    for (const FTraceProfile* P : {&Shared->Profiles.OctreeOverlapProfile, &Shared->Profiles.SurfaceTraceProfile,
                                   &Shared->Profiles.GridConnectionProfile})
    {
        EXPECT_EQ(P->CollisionProfile, FName(TEXT("Gnome")));
    }

    // Without an asset the set starts from built-in defaults, and the character's collision
    // profile is still filled in.
    FNavGenerationData NoAsset;
    const FNavTraceProfileSet Defaults = NoAsset.MakeWorkerTraceProfiles();
    EXPECT_EQ(Defaults.NeighborTraceProfile.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
    EXPECT_EQ(Defaults.CapsuleTries, 5);
}
}
