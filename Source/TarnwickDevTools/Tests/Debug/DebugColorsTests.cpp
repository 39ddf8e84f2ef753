/*
 * Checks the debug colours against their RGB values, both read directly and copied at load.
 */
#include "CoreMinimal.h"
#include "Debug/TarnwickDebugColors.h"

#include <gtest/gtest.h>

namespace
{
// This copy is made during static initialisation, so it would be wrong if Magenta got its value
// later.
const FColor GMagentaAtLoad = TarnwickDebugColors::Magenta;
}

TEST(GameDebugColors, AreTheEnginesNamedColoursEvenWhenCopiedAtLoad)
{
    EXPECT_EQ(TarnwickDebugColors::Black, FColor(0, 0, 0));
    EXPECT_EQ(TarnwickDebugColors::SecondaryBlack, FColor(0, 0, 0));
    EXPECT_EQ(TarnwickDebugColors::White, FColor(255, 255, 255));
    EXPECT_EQ(TarnwickDebugColors::Red, FColor(255, 0, 0));
    EXPECT_EQ(TarnwickDebugColors::Blue, FColor(0, 0, 255));
    EXPECT_EQ(TarnwickDebugColors::Magenta, FColor(255, 0, 255));
    EXPECT_EQ(GMagentaAtLoad, FColor(255, 0, 255));
}
