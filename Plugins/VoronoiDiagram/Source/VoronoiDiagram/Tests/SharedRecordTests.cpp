/*
 * Checks the record's initial values and that repeated calls give the same object.
 */
#include "CoreMinimal.h"
#include "VoronoiDiagramSharedRecord.h"

#include <gtest/gtest.h>

TEST(VoronoiDiagramSharedRecord, IsMadeAtLoadWithItsIndexUnsetAndItsStorageZeroed)
{
    const TSharedPtr<FVoronoiDiagramSharedRecord>& Record = GetVoronoiDiagramSharedRecord();
    // Ends the test on a null pointer, which the lines below would dereference.
    ASSERT_TRUE(Record);
    EXPECT_EQ(Record->Index, -1);
    for (uint8 Byte : Record->Storage)
    {
        EXPECT_EQ(Byte, 0);
    }
    EXPECT_EQ(Record.get(), GetVoronoiDiagramSharedRecord().get());
}
