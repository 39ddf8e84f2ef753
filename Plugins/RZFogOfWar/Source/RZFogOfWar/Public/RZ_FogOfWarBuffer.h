#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Net/NetSerialization.h"

// The fog-of-war grid: Resolution x Resolution cells, hidden or revealed, kept one bit per cell in
// blocks of 32 x 32 cells. Blocks are stored row by row; inside a block, the bit of cell (x, y) is
// (y mod 32) * 32 + (x mod 32), bit b in byte b / 8 at bit b mod 8 from the least significant.
// This layout is also the layout of the save text and of the replicated blocks.
struct FRZ_FogOfWarChunk
{
    static constexpr int32 CellsPerSide = 32;
    static constexpr int32 NumBytes = CellsPerSide * CellsPerSide / 8;

    uint8 Bits[NumBytes] = {};
    // The buffer's Revision at this block's last change; 0: unchanged since the grid was reset.
    int32 Revision = 0;

    bool IsAll(uint8 Byte) const;
    // Bit is (y mod 32) * 32 + (x mod 32).
    bool IsBitSet(int32 Bit) const { return (Bits[Bit / 8] >> (Bit % 8)) & 1u; }
};

// What one connection has of the grid: the state a delta write compares with.
class FRZ_FogOfWarDeltaState : public INetDeltaBaseState
{
public:
    FGuid BufferId;
    TArray<int32> ChunkRevisions;
    // The buffer revision sent in full; 0 while blocks are still waiting.
    int32 Revision = 0;
    // The block where the next scan starts.
    int32 NextChunk = 0;

    bool IsStateEqual(INetDeltaBaseState* Other) override;
};

struct FRZ_FogOfWarBuffer
{
    DECLARE_STRUCT(FRZ_FogOfWarBuffer)

    static constexpr int32 MaxResolution = 8192;
    // The most blocks one replication update carries.
    static constexpr int32 MaxChunksPerUpdate = 32;

    TArray<FRZ_FogOfWarChunk> Chunks;
    // Identity of this generation of the grid: new on every reset and when Revision wraps.
    FGuid BufferId;
    // Cells per side; 0: no grid yet.
    int32 Resolution = 0;
    // Change counter of the whole grid.
    int32 Revision = 0;

    static int32 GetChunksPerSide(int32 InResolution) { return (InResolution + FRZ_FogOfWarChunk::CellsPerSide - 1) / FRZ_FogOfWarChunk::CellsPerSide; }
    int32 GetChunksPerSide() const { return GetChunksPerSide(Resolution); }
    static int32 GetNumChunks(int32 InResolution) { return GetChunksPerSide(InResolution) * GetChunksPerSide(InResolution); }
    int32 GetNumChunks() const { return GetNumChunks(Resolution); }

    // Adds one to Revision (wrapping); from -1 it starts a new generation: a new BufferId,
    // Revision 1 and every block counted as changed.
    void BumpRevision();
    // A new empty grid of InResolution cells per side (0: no blocks). False above MaxResolution.
    bool Reset(int32 InResolution);
    // Reveals or hides one cell; true when the cell changed. Cells outside the grid are refused.
    bool SetCell(int32 X, int32 Y, bool bRevealed);
    // Whether a cell inside the grid is revealed (false outside it).
    bool IsCellRevealed(int32 X, int32 Y) const;
    // The same resolution and the same bits in every block (revisions and identity aside).
    bool HasSameCells(const FRZ_FogOfWarBuffer& Other) const;

    // Replication: at most MaxChunksPerUpdate changed blocks per update and connection.
    bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms);

private:
    // The block and bit of a cell inside the grid; false outside it.
    bool LocateCell(int32 X, int32 Y, int32& OutChunk, int32& OutBit) const;
    bool WriteDelta(FNetDeltaSerializeInfo& DeltaParms);
    bool ReadDelta(FNetDeltaSerializeInfo& DeltaParms);
};
