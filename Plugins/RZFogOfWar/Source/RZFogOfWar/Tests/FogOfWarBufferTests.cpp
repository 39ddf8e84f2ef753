/*
 * Pins down the bit layout, bounds and revision counting of the fog grid, without a world or a
 * network. A test sizes a buffer with Reset, flips cells through SetCell and then reads Chunks,
 * Revision and BufferId directly. Reset gives a fresh id, revision 1 and blocks stamped 0, and
 * later stamps are judged against that start.
 */
#include "RZ_FogOfWarBuffer.h"

#include <gtest/gtest.h>

namespace
{
// Cells that name their block and bit: the layout the save text and the wire rely on.
struct FFogCellRow
{
    int32 Resolution;
    int32 X;
    int32 Y;
    // Blocks cover 32 by 32 cells and are numbered row by row: (Y / 32) * blocks per side + X /
    // 32.
    int32 Chunk;
    // A block row takes four bytes: (Y % 32) * 4 + (X % 32) / 8, with bit X % 8 inside that byte.
    int32 Byte;
    uint8 Mask;
};
}

TEST(FogOfWarBuffer, CellsLiveInRowMajorBlocksWithTheLowBitFirst)
{
    // In the grid of 2000, X 1999 is block column 62 with 15 left over, hence byte 1 and bit 7; Y
    // 1999 is row 15 of block row 62, hence byte 60.
    const FFogCellRow Rows[] = {
        {64, 0, 0, 0, 0, 0x01},      {64, 7, 0, 0, 0, 0x80},    {64, 8, 0, 0, 1, 0x01},    {64, 31, 0, 0, 3, 0x80},
        {64, 0, 1, 0, 4, 0x01},      {64, 32, 0, 1, 0, 0x01},   {64, 0, 32, 2, 0, 0x01},   {64, 63, 63, 3, 127, 0x80},
        {2000, 1999, 0, 62, 1, 0x80}, {2000, 0, 1999, 62 * 63, 60, 0x01},
    };
    for (const FFogCellRow& Row : Rows)
    {
        FRZ_FogOfWarBuffer Buffer;
        ASSERT_TRUE(Buffer.Reset(Row.Resolution));
        EXPECT_TRUE(Buffer.SetCell(Row.X, Row.Y, true)) << Row.X << "," << Row.Y;
        for (int32 Chunk = 0; Chunk < Buffer.Chunks.Num(); ++Chunk)
        {
            for (int32 Byte = 0; Byte < FRZ_FogOfWarChunk::NumBytes; ++Byte)
            {
                const uint8 Expected = Chunk == Row.Chunk && Byte == Row.Byte ? Row.Mask : 0;
                ASSERT_EQ(Buffer.Chunks[Chunk].Bits[Byte], Expected) << Row.X << "," << Row.Y << " block " << Chunk << " byte " << Byte;
            }
        }
        EXPECT_TRUE(Buffer.IsCellRevealed(Row.X, Row.Y));
    }
}

TEST(FogOfWarBuffer, AGridOf2000CellsHas63BlocksASideAndNeverTouchesBitsOutsideIt)
{
    FRZ_FogOfWarBuffer Buffer;
    ASSERT_TRUE(Buffer.Reset(2000));
    EXPECT_EQ(Buffer.GetChunksPerSide(), 63);
    EXPECT_EQ(Buffer.Chunks.Num(), 63 * 63);
    const int32 Revision = Buffer.Revision;
    // X 2015 still falls into the storage of the last block (62 * 32 + 31), so the bound has to
    // come from the resolution and not from the block count.
    const int32 Outside[][2] = {{2000, 0}, {0, 2000}, {-1, 5}, {5, -1}, {2015, 1999}, {2047, 2047}};
    for (const auto& Cell : Outside)
    {
        EXPECT_FALSE(Buffer.SetCell(Cell[0], Cell[1], true)) << Cell[0] << "," << Cell[1];
        EXPECT_FALSE(Buffer.IsCellRevealed(Cell[0], Cell[1]));
    }
    EXPECT_EQ(Buffer.Revision, Revision);
    // The last block column holds 16 grid columns: filling them all leaves the other half clear.
    for (int32 Y = 1984; Y < 2000; ++Y)
    {
        for (int32 X = 1984; X < 2000; ++X) Buffer.SetCell(X, Y, true);
    }
    const FRZ_FogOfWarChunk& Corner = Buffer.Chunks.Last();
    for (int32 Row = 0; Row < 32; ++Row)
    {
        // The last byte is widened to unsigned before the shift, because 0xFF << 24 does not fit a
        // signed int.
        const uint32 Bits = Corner.Bits[Row * 4] | (Corner.Bits[Row * 4 + 1] << 8) | (Corner.Bits[Row * 4 + 2] << 16) | (uint32(Corner.Bits[Row * 4 + 3]) << 24);
        EXPECT_EQ(Bits, Row < 16 ? 0x0000FFFFu : 0u) << "row " << Row;
    }
}

TEST(FogOfWarBuffer, AChangeBumpsTheRevisionAndStampsItsBlockButARepeatChangesNothing)
{
    FRZ_FogOfWarBuffer Buffer;
    ASSERT_TRUE(Buffer.Reset(64));
    EXPECT_EQ(Buffer.Revision, 1);
    EXPECT_TRUE(Buffer.BufferId.IsValid());
    ASSERT_EQ(Buffer.Chunks.Num(), 4);
    // Stamp 0 marks a block untouched since the reset, which lets a send leave it out.
    for (const FRZ_FogOfWarChunk& Chunk : Buffer.Chunks) EXPECT_EQ(Chunk.Revision, 0);

    EXPECT_TRUE(Buffer.SetCell(40, 3, true));
    EXPECT_EQ(Buffer.Revision, 2);
    EXPECT_EQ(Buffer.Chunks[1].Revision, 2);
    EXPECT_EQ(Buffer.Chunks[0].Revision, 0);
    EXPECT_FALSE(Buffer.SetCell(40, 3, true));
    EXPECT_EQ(Buffer.Revision, 2);
    EXPECT_TRUE(Buffer.SetCell(40, 3, false));
    EXPECT_FALSE(Buffer.IsCellRevealed(40, 3));
    EXPECT_EQ(Buffer.Revision, 3);
    EXPECT_EQ(Buffer.Chunks[1].Revision, 3);
}

TEST(FogOfWarBuffer, TheRevisionWrapsAndAtMinusOneStartsANewGenerationWithEveryBlockChanged)
{
    FRZ_FogOfWarBuffer Buffer;
    ASSERT_TRUE(Buffer.Reset(64));
    Buffer.Revision = 2147483647;
    Buffer.BumpRevision();
    EXPECT_EQ(Buffer.Revision, -2147483647 - 1);

    const FGuid Before = Buffer.BufferId;
    // The step from -1 skips 0, since 0 means untouched. The new id and the stamp 1 make old
    // connection states useless, so the whole grid counts as changed.
    Buffer.Revision = -1;
    Buffer.BumpRevision();
    EXPECT_EQ(Buffer.Revision, 1);
    EXPECT_NE(Buffer.BufferId, Before);
    ASSERT_EQ(Buffer.Chunks.Num(), 4);
    for (const FRZ_FogOfWarChunk& Chunk : Buffer.Chunks) EXPECT_EQ(Chunk.Revision, 1);
}

TEST(FogOfWarBuffer, AResetAboveTheLargestResolutionIsRefusedAndZeroLeavesNoBlocks)
{
    FRZ_FogOfWarBuffer Buffer;
    ASSERT_TRUE(Buffer.Reset(100));
    const FGuid Id = Buffer.BufferId;
    // A refused reset must not touch the size, id or blocks; 100 cells keep their 4 by 4 blocks.
    EXPECT_FALSE(Buffer.Reset(8193));
    EXPECT_EQ(Buffer.Resolution, 100);
    EXPECT_EQ(Buffer.BufferId, Id);
    EXPECT_EQ(Buffer.Chunks.Num(), 16);

    EXPECT_TRUE(Buffer.Reset(0));
    EXPECT_EQ(Buffer.Chunks.Num(), 0);
    EXPECT_NE(Buffer.BufferId, Id);
    EXPECT_TRUE(Buffer.Reset(8192));
    EXPECT_EQ(Buffer.Chunks.Num(), 256 * 256);
}
