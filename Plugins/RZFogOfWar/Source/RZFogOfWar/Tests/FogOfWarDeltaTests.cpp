/*
 * Checks the delta replication of the fog grid by passing bits from a server buffer to a client
 * buffer in memory. SendFog writes against a connection's previous state and hands back the next
 * one, which the caller must feed into the following send; ReceiveFog reads the bits into the
 * client. Other tests peek at the written header or build updates by hand, to check the limit of
 * 32 blocks per update, the scan cursor and the refusal of malformed data.
 */
#include "RZ_FogOfWarBuffer.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One send from a server grid to one connection: what was written, and the connection's new state.
struct FFogSend
{
    bool bWrote = false;
    TArray<uint8> Bytes;
    // Counted in bits because the last byte may be partly filled, and a reader given whole bytes
    // would see the padding as data left over.
    int64 NumBits = 0;
    // The base for the next send; it stays null only if there was no old state and the send made
    // none.
    TSharedPtr<INetDeltaBaseState> State;
};

// A null OldState stands for a connection that has received nothing yet. Only Writer is set in the
// parameters, which selects the writing side of NetDeltaSerialize.
FFogSend SendFog(FRZ_FogOfWarBuffer& Server, const TSharedPtr<INetDeltaBaseState>& OldState)
{
    FFogSend Send;
    FBitWriter Writer;
    FNetDeltaSerializeInfo Parms;
    Parms.Writer = &Writer;
    Parms.OldState = OldState.get();
    Parms.NewState = &Send.State;
    Send.bWrote = Server.NetDeltaSerialize(Parms);
    Send.Bytes = Writer.GetBuffer();
    Send.NumBits = Writer.GetNumBits();
    // A send that makes no new state leaves the connection at its old one, so callers can chain
    // State without a check.
    if (!Send.State) Send.State = OldState;
    return Send;
}

// Only Reader is set, which selects the reading side. The return value and the reader's error flag
// are reported apart, because a bad update has to show in both.
bool ReceiveFog(FRZ_FogOfWarBuffer& Client, const uint8* Data, int64 NumBits, bool* bOutReaderFailed = nullptr)
{
    FBitReader Reader(Data, NumBits);
    FNetDeltaSerializeInfo Parms;
    Parms.Reader = &Reader;
    const bool bRead = Client.NetDeltaSerialize(Parms);
    if (bOutReaderFailed) *bOutReaderFailed = Reader.IsError();
    return bRead;
}

bool ReceiveFog(FRZ_FogOfWarBuffer& Client, const FFogSend& Send) { return ReceiveFog(Client, Send.Bytes.GetData(), Send.NumBits); }

// The cast is unchecked: the state must be non-null and come from a fog send.
const FRZ_FogOfWarDeltaState& AsFogState(const TSharedPtr<INetDeltaBaseState>& State) { return static_cast<const FRZ_FogOfWarDeltaState&>(*State); }


// Reveals one cell in each of the first Count blocks (a mixed block each).
void TouchBlocks(FRZ_FogOfWarBuffer& Buffer, int32 Count)
{
    const int32 PerSide = Buffer.GetChunksPerSide();
    // With 16 blocks a side, index 33 is column 1, row 2, so cell (35, 69) is set. Count must not
    // exceed the number of blocks, or the cells fall outside the grid and are ignored.
    for (int32 Index = 0; Index < Count; ++Index) Buffer.SetCell((Index % PerSide) * 32 + 3, (Index / PerSide) * 32 + 5, true);
}

// A hand-made update: GUID, resolution, count, then (index, code, raw bytes when code 2) items.
struct FFogUpdateItem
{
    uint32 Index;
    // 0 is a block wholly hidden, 1 wholly revealed and 2 mixed with its raw bits following; 3
    // fits the two bits but is invalid.
    uint32 Code;
};

// Count is written as given and need not match the number of Items, so that an update can claim
// more than it carries.
TArray<uint8> MakeFogUpdate(const FGuid& Id, uint32 Resolution, uint32 Count, const TArray<FFogUpdateItem>& Items, int64& OutBits,
                            uint32 IndexMax = 0, bool bTrailingBit = false)
{
    FBitWriter Writer;
    // The stream operator takes a non-const reference, so the id is copied first.
    FGuid Copy = Id;
    Writer << Copy.A << Copy.B << Copy.C << Copy.D;
    Writer.WriteIntPacked(Resolution);
    Writer.WriteIntPacked(Count);
    const uint32 NumChunks = ((Resolution + 31) / 32) * ((Resolution + 31) / 32);
    for (const FFogUpdateItem& Item : Items)
    {
        // The width of the index depends on the upper bound, so writer and reader must agree on
        // it: 4 blocks take 2 bits, 256 take 8. An IndexMax of 0 uses the real block count.
        Writer.WriteInt(Item.Index, IndexMax ? IndexMax : NumChunks);
        Writer.WriteInt(Item.Code, 4);
        if (Item.Code == 2)
        {
            // One odd first byte and zeros after it make a mixed block that is easy to recognise
            // on the client.
            uint8 Raw[FRZ_FogOfWarChunk::NumBytes] = {0x5A};
            Writer.WriteBitsFrom(Raw, sizeof(Raw) * 8);
        }
    }
    if (bTrailingBit) Writer.WriteBit(true);
    OutBits = Writer.GetNumBits();
    return Writer.GetBuffer();
}
}

TEST(FogOfWarDelta, AClientReceivesTheGridAndNothingIsSentUntilItChanges)
{
    FRZ_FogOfWarBuffer Server;
    ASSERT_TRUE(Server.Reset(100));
    TouchBlocks(Server, 3);
    // A whole revealed block and a whole hidden one travel as codes alone.
    for (int32 Y = 32; Y < 64; ++Y)
    {
        // With 4 blocks a side this fills block 5 (row 1, column 1).
        for (int32 X = 32; X < 64; ++X) Server.SetCell(X, Y, true);
    }

    FRZ_FogOfWarBuffer Client;
    const FFogSend First = SendFog(Server, nullptr);
    ASSERT_TRUE(First.bWrote);
    ASSERT_TRUE(ReceiveFog(Client, First));
    EXPECT_EQ(Client.BufferId, Server.BufferId);
    EXPECT_EQ(Client.Resolution, 100);
    EXPECT_TRUE(Client.HasSameCells(Server));
    // The four changed blocks fit one update, so the state catches up with the server's revision
    // at once.
    EXPECT_EQ(AsFogState(First.State).Revision, Server.Revision);

    const FFogSend Idle = SendFog(Server, First.State);
    EXPECT_FALSE(Idle.bWrote);
    EXPECT_EQ(Idle.NumBits, 0);

    // Revealing what is revealed changes no revision: still nothing to send.
    Server.SetCell(3, 5, true);
    EXPECT_FALSE(SendFog(Server, First.State).bWrote);

    Server.SetCell(99, 99, true);
    const FFogSend Second = SendFog(Server, First.State);
    ASSERT_TRUE(Second.bWrote);
    // The client counts revisions on its own: the update raises its number by one and stamps the
    // block it carried, whatever the server's numbers are.
    const int32 ClientRevision = Client.Revision;
    ASSERT_TRUE(ReceiveFog(Client, Second));
    EXPECT_TRUE(Client.IsCellRevealed(99, 99));
    EXPECT_EQ(Client.Revision, ClientRevision + 1);
    EXPECT_EQ(Client.Chunks.Last().Revision, Client.Revision);
    // One mixed block: the header, a 4-bit index, the code and 1024 bits.
    EXPECT_LT(Second.NumBits, 128 + 2 * 8 + 4 + 2 + 1024 + 1);
}

TEST(FogOfWarDelta, AHundredChangedBlocksTravelAs32Then32Then32Then4)
{
    FRZ_FogOfWarBuffer Server;
    ASSERT_TRUE(Server.Reset(512));
    TouchBlocks(Server, 100);
    FRZ_FogOfWarBuffer Client;
    TSharedPtr<INetDeltaBaseState> State;
    // An update carries at most 32 blocks, so 100 need four sends.
    const int32 Expected[] = {32, 32, 32, 4};
    for (int32 Update = 0; Update < 4; ++Update)
    {
        const FFogSend Send = SendFog(Server, State);
        ASSERT_TRUE(Send.bWrote) << Update;
        // The four words of the id come first and must be read past to reach the resolution and
        // the count.
        FBitReader Peek(Send.Bytes.GetData(), Send.NumBits);
        uint32 Words[4];
        for (uint32& Word : Words) Peek << Word;
        EXPECT_EQ(Peek.ReadIntPacked(), 512u);
        EXPECT_EQ(Peek.ReadIntPacked(), static_cast<uint32>(Expected[Update])) << Update;
        // The state keeps its old revision while a backlog remains. Taking the server's revision
        // early would make the blocks still waiting look sent, and they would never arrive.
        EXPECT_EQ(AsFogState(Send.State).Revision, Update < 3 ? 0 : Server.Revision) << Update;
        ASSERT_TRUE(ReceiveFog(Client, Send));
        State = Send.State;
    }
    EXPECT_TRUE(Client.HasSameCells(Server));
    EXPECT_FALSE(SendFog(Server, State).bWrote);
}

TEST(FogOfWarDelta, TheCursorGoesOnWhereThePreviousScanStopped)
{
    FRZ_FogOfWarBuffer Server;
    ASSERT_TRUE(Server.Reset(512));
    TouchBlocks(Server, 40);
    const FFogSend First = SendFog(Server, nullptr);
    // The cursor stands one past the last block written, here block 31.
    EXPECT_EQ(AsFogState(First.State).NextChunk, 32);
    // Block 0 changes again; the scan starts at 32, so blocks 32 to 39 go before it.
    Server.SetCell(10, 10, true);
    const FFogSend Second = SendFog(Server, First.State);
    FBitReader Peek(Second.Bytes.GetData(), Second.NumBits);
    uint32 Words[4];
    for (uint32& Word : Words) Peek << Word;
    Peek.ReadIntPacked();
    // Eight blocks, 32 to 39, and then block 0 after the scan wraps. A scan that began at 0 each
    // time could let busy low blocks hold back the later ones.
    ASSERT_EQ(Peek.ReadIntPacked(), 9u);
    EXPECT_EQ(Peek.ReadInt(256), 32u);
    EXPECT_EQ(AsFogState(Second.State).NextChunk, 1);
}

TEST(FogOfWarDelta, ALateJoinerOfAnUntouchedGridGetsItsSizeAndNoBlocks)
{
    FRZ_FogOfWarBuffer Server;
    ASSERT_TRUE(Server.Reset(2048));
    FRZ_FogOfWarBuffer Client;
    // All 4096 blocks still carry stamp 0, yet the update must go out, because the client has
    // neither the id nor the size.
    const FFogSend Send = SendFog(Server, nullptr);
    ASSERT_TRUE(Send.bWrote);
    FBitReader Peek(Send.Bytes.GetData(), Send.NumBits);
    uint32 Words[4];
    for (uint32& Word : Words) Peek << Word;
    Peek.ReadIntPacked();
    EXPECT_EQ(Peek.ReadIntPacked(), 0u);
    ASSERT_TRUE(ReceiveFog(Client, Send));
    EXPECT_EQ(Client.Resolution, 2048);
    EXPECT_EQ(Client.Chunks.Num(), 64 * 64);
    EXPECT_TRUE(Client.HasSameCells(Server));
}

TEST(FogOfWarDelta, ANewGridGoesOutFromScratch)
{
    FRZ_FogOfWarBuffer Server;
    ASSERT_TRUE(Server.Reset(64));
    TouchBlocks(Server, 4);
    FRZ_FogOfWarBuffer Client;
    const FFogSend First = SendFog(Server, nullptr);
    ASSERT_TRUE(ReceiveFog(Client, First));

    ASSERT_TRUE(Server.Reset(96));
    Server.SetCell(95, 0, true);
    // The old state describes four blocks of another id. It must be dropped and not compared, as
    // the new grid has nine blocks and its own revision count.
    const FFogSend Second = SendFog(Server, First.State);
    ASSERT_TRUE(ReceiveFog(Client, Second));
    EXPECT_EQ(Client.BufferId, Server.BufferId);
    EXPECT_EQ(Client.Chunks.Num(), 9);
    // The four cells of the old grid must be gone, leaving only cell (95, 0) in block 2.
    EXPECT_TRUE(Client.HasSameCells(Server));
    EXPECT_EQ(AsFogState(Second.State).ChunkRevisions.Num(), 9);
}

TEST(FogOfWarDelta, ABadUpdateFailsTheReaderAndLeavesTheGridAsItWas)
{
    FRZ_FogOfWarBuffer Server;
    ASSERT_TRUE(Server.Reset(64));
    TouchBlocks(Server, 2);
    FRZ_FogOfWarBuffer Client;
    ASSERT_TRUE(ReceiveFog(Client, SendFog(Server, nullptr)));
    const FGuid Known = Client.BufferId;
    // An unknown id announces a new grid, which would replace the client's cells. The rows using
    // it therefore show that nothing is replaced before the whole update has been checked.
    const FGuid Other(1, 2, 3, 4);

    struct FRow
    {
        const char* What;
        FGuid Id;
        uint32 Resolution;
        uint32 Count;
        TArray<FFogUpdateItem> Items;
        uint32 IndexMax;
        bool bTrailingBit;
    };
    // Each row breaks one rule. The last is the hardest to undo: its first block is complete and
    // valid, and the failure shows only when the second is read.
    const FRow Rows[] = {
        {"resolution above 8192", Other, 8193, 0, {}, 0, false},
        {"more than 32 blocks", Other, 8192, 33, {}, 0, false},
        {"zero id with a grid", FGuid(), 64, 0, {}, 0, false},
        {"known id, other resolution", Known, 96, 0, {}, 0, false},
        {"more blocks than the grid has", Other, 32, 2, {{0, 1}, {0, 1}}, 0, false},
        {"repeated index", Other, 64, 2, {{1, 1}, {1, 0}}, 0, false},
        {"invalid code", Other, 64, 1, {{2, 3}}, 0, false},
        {"data left over", Other, 64, 1, {{2, 1}}, 0, true},
        {"cut short", Other, 64, 2, {{2, 2}}, 0, false},
    };
    for (const FRow& Row : Rows)
    {
        int64 Bits = 0;
        const TArray<uint8> Update = MakeFogUpdate(Row.Id, Row.Resolution, Row.Count, Row.Items, Bits, Row.IndexMax, Row.bTrailingBit);
        const FRZ_FogOfWarBuffer Before = Client;
        bool bFailed = false;
        EXPECT_FALSE(ReceiveFog(Client, Update.GetData(), Bits, &bFailed)) << Row.What;
        EXPECT_TRUE(bFailed) << Row.What;
        EXPECT_EQ(Client.BufferId, Before.BufferId) << Row.What;
        EXPECT_EQ(Client.Revision, Before.Revision) << Row.What;
        EXPECT_TRUE(Client.HasSameCells(Before)) << Row.What;
    }
    // The same shapes, well formed, are taken.
    int64 Bits = 0;
    // Block 0 held a revealed cell before; under the new id it ends up hidden, although the update
    // does not mention it.
    const TArray<uint8> Good = MakeFogUpdate(Other, 64, 2, {{1, 1}, {3, 2}}, Bits);
    ASSERT_TRUE(ReceiveFog(Client, Good.GetData(), Bits));
    EXPECT_EQ(Client.BufferId, Other);
    EXPECT_TRUE(Client.Chunks[1].IsAll(0xFF));
    EXPECT_EQ(Client.Chunks[3].Bits[0], 0x5A);
    EXPECT_TRUE(Client.Chunks[0].IsAll(0));
}
