/*
 * Checks that the campsite debug colours hold the expected red, green and blue bytes, and that a
 * copy made during static initialisation already holds the right value, which a constant filled in
 * later by another source file would not guarantee.
 */
#include "CoreMinimal.h"
#include "RZ_CampsiteDebugColors.h"

#include <gtest/gtest.h>

namespace
{
// Copied while the program loads, as the campsite code's own copies are.
const FColor GMagentaAtLoad = RZ_CampsiteDebugColors::Magenta;
}

TEST(CampsiteDebugColors, AreTheEnginesNamedColoursEvenWhenCopiedAtLoad)
{
    EXPECT_EQ(RZ_CampsiteDebugColors::Green, FColor(0, 255, 0));
    EXPECT_EQ(RZ_CampsiteDebugColors::Blue, FColor(0, 0, 255));
    EXPECT_EQ(RZ_CampsiteDebugColors::Cyan, FColor(0, 255, 255));
    EXPECT_EQ(RZ_CampsiteDebugColors::Yellow, FColor(255, 255, 0));
    EXPECT_EQ(RZ_CampsiteDebugColors::Magenta, FColor(255, 0, 255));
    EXPECT_EQ(RZ_CampsiteDebugColors::Red, FColor(255, 0, 0));
    EXPECT_EQ(RZ_CampsiteDebugColors::SecondaryRed, FColor(255, 0, 0));
    EXPECT_EQ(GMagentaAtLoad, FColor::Magenta);
}
