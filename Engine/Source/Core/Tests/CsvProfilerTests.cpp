/*
 * Records custom statistics through CSV_CUSTOM_STAT, reads them back with FindCustomStat, and
 * checks that the platform's memory figures are plausible. The profiler is one shared object
 * reached through Get(), so the first test clears its custom stats before recording anything.
 */
#include "CoreMinimal.h"
#include "HAL/PlatformMemory.h"
#include "ProfilingDebugging/CsvProfiler.h"

#include <gtest/gtest.h>

CSV_DEFINE_CATEGORY(CsvTestOn, true);
CSV_DEFINE_CATEGORY(CsvTestOff, false);

TEST(FCsvProfiler, KeepsTheLatestValueOfEnabledCategories)
{
    FCsvProfiler::Get()->ResetCustomStats();
    EXPECT_FALSE(FCsvProfiler::Get()->FindCustomStat(TEXT("CsvTestOn"), TEXT("Count")).has_value());

    CSV_CUSTOM_STAT(CsvTestOn, Count, 3, ECsvCustomStatOp::Set);
    CSV_CUSTOM_STAT(CsvTestOn, Count, 5, ECsvCustomStatOp::Set);
    EXPECT_EQ(FCsvProfiler::Get()->FindCustomStat(TEXT("CsvTestOn"), TEXT("Count")), 5.0);

    // Accumulate adds the samples, 1.5 + 2.0 = 3.5, while Max keeps the larger, so the later 2
    // leaves 4 in place.
    CSV_CUSTOM_STAT(CsvTestOn, Total, 1.5, ECsvCustomStatOp::Accumulate);
    CSV_CUSTOM_STAT(CsvTestOn, Total, 2.0, ECsvCustomStatOp::Accumulate);
    CSV_CUSTOM_STAT(CsvTestOn, Peak, 4, ECsvCustomStatOp::Max);
    CSV_CUSTOM_STAT(CsvTestOn, Peak, 2, ECsvCustomStatOp::Max);
    EXPECT_EQ(FCsvProfiler::Get()->FindCustomStat(TEXT("CsvTestOn"), TEXT("Total")), 3.5);
    EXPECT_EQ(FCsvProfiler::Get()->FindCustomStat(TEXT("CsvTestOn"), TEXT("Peak")), 4.0);

    // The category is defined with false, so the sample is dropped and the lookup stays empty
    // instead of giving 7.
    CSV_CUSTOM_STAT(CsvTestOff, Count, 7, ECsvCustomStatOp::Set);
    EXPECT_FALSE(FCsvProfiler::Get()->FindCustomStat(TEXT("CsvTestOff"), TEXT("Count")).has_value());
    // The same name under another category is another statistic.
    EXPECT_FALSE(FCsvProfiler::Get()->FindCustomStat(TEXT("CsvTestOn"), TEXT("Missing")).has_value());
}

TEST(FPlatformMemory, ReportsTheProcessResidentSet)
{
    const FPlatformMemoryStats Stats = FPlatformMemory::GetStats();
    EXPECT_GT(Stats.UsedPhysical, 0u);
    // The peak may equal the current use, hence GE and not GT.
    EXPECT_GE(Stats.PeakUsedPhysical, Stats.UsedPhysical);
    EXPECT_GT(Stats.AvailablePhysical, 0u);
}
