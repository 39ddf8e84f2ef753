/*
 * Stores a square grid of revealed or hidden cells as bits in chunks and replicates the chunks
 * that changed. Each edit bumps the grid's Revision and stamps it on the edited chunk. WriteDelta
 * compares those stamps with the ones remembered for a receiver, sends a bounded number of chunks
 * and returns the updated memory as the new state. ReadDelta checks a whole update before applying
 * it. BufferId names one life of the grid: a new id makes both sides start again from blank
 * chunks, so resolution and id must change together.
 */
#include "RZ_FogOfWarBuffer.h"

#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"
#include "UObject/ReflectionBuilder.h"

#include <cstring>

// The grid replicates through its own delta serialization only: no reflected members.
IMPLEMENT_STRUCT(FRZ_FogOfWarBuffer);

namespace
{
// The two-bit codes of a replicated block.
enum EFogChunkCode : uint32
{
    FogChunk_AllHidden = 0,
    FogChunk_AllRevealed = 1,
    FogChunk_Raw = 2,
    // The exclusive bound passed to WriteInt and ReadInt, not a code. It leaves 3 as a value that
    // can arrive but has no meaning.
    FogChunk_NumCodes = 4,
};

// Serves both directions, since the archive decides whether the four parts are read or written.
// Their order is therefore the same on both sides.
void SerializeFogGuid(FBitArchive& Ar, FGuid& Guid)
{
    Ar << Guid.A << Guid.B << Guid.C << Guid.D;
}

void WriteFogChunk(FBitWriter& Writer, const FRZ_FogOfWarChunk& Chunk)
{
    const uint8 First = Chunk.Bits[0];
    // The first byte picks the only uniform value possible, so a mixed chunk often skips the full
    // scan. Uniform chunks cost just their code.
    if ((First == 0x00 || First == 0xFF) && Chunk.IsAll(First))
    {
        Writer.WriteInt(First == 0x00 ? FogChunk_AllHidden : FogChunk_AllRevealed, FogChunk_NumCodes);
        return;
    }
    Writer.WriteInt(FogChunk_Raw, FogChunk_NumCodes);
    Writer.WriteBitsFrom(Chunk.Bits, FRZ_FogOfWarChunk::NumBytes * 8);
}

// False for the invalid code.
bool ReadFogChunk(FBitReader& Reader, uint8 (&Bits)[FRZ_FogOfWarChunk::NumBytes])
{
    switch (Reader.ReadInt(FogChunk_NumCodes))
    {
    case FogChunk_AllHidden:
        std::memset(Bits, 0x00, sizeof(Bits));
        return true;
    case FogChunk_AllRevealed:
        std::memset(Bits, 0xFF, sizeof(Bits));
        return true;
    case FogChunk_Raw:
        Reader.ReadBitsTo(Bits, FRZ_FogOfWarChunk::NumBytes * 8);
        return true;
    default:
        return false;
    }
}
}

bool FRZ_FogOfWarChunk::IsAll(uint8 Byte) const
{
    for (const uint8 Value : Bits)
    {
        if (Value != Byte) return false;
    }
    return true;
}

bool FRZ_FogOfWarDeltaState::IsStateEqual(INetDeltaBaseState* Other)
{
    // The cast is unchecked, so Other must be null or a state of this same type. Revision and
    // NextChunk are left out of the comparison: they steer sending and do not describe which
    // chunks were sent.
    const FRZ_FogOfWarDeltaState* OtherState = static_cast<const FRZ_FogOfWarDeltaState*>(Other);
    return OtherState && BufferId == OtherState->BufferId && ChunkRevisions == OtherState->ChunkRevisions;
}

void FRZ_FogOfWarBuffer::BumpRevision()
{
    // -1 marks a grid that was never stamped. It gets an id here, and its chunks get revision 1,
    // which differs from the 0 that WriteDelta assumes for a new receiver, so all of them count as
    // changed.
    if (Revision == -1)
    {
        BufferId = FGuid::NewGuid();
        Revision = 1;
        for (FRZ_FogOfWarChunk& Chunk : Chunks) Chunk.Revision = 1;
        return;
    }
    // Added as unsigned because signed overflow is undefined in C++; 2147483647 wraps to
    // -2147483648.
    Revision = static_cast<int32>(static_cast<uint32>(Revision) + 1u);
}

bool FRZ_FogOfWarBuffer::Reset(int32 InResolution)
{
    // Refused before anything changes. Zero is accepted and gives an empty grid.
    if (InResolution > MaxResolution || InResolution < 0) return false;
    Resolution = InResolution;
    // The new id makes WriteDelta drop what it remembers of the old chunks, whose stamps say
    // nothing about the new ones.
    BufferId = FGuid::NewGuid();
    Chunks.Empty();
    Chunks.SetNum(GetNumChunks());
    BumpRevision();
    return true;
}

bool FRZ_FogOfWarBuffer::LocateCell(int32 X, int32 Y, int32& OutChunk, int32& OutBit) const
{
    if (X < 0 || Y < 0 || X >= Resolution || Y >= Resolution) return false;
    constexpr int32 Side = FRZ_FogOfWarChunk::CellsPerSide;
    // Chunks run row by row, and so do the bits within a chunk. The cell X = Side + 3, Y = 0 is
    // bit 3 of chunk 1.
    OutChunk = (Y / Side) * GetChunksPerSide() + (X / Side);
    OutBit = (Y % Side) * Side + (X % Side);
    return true;
}

bool FRZ_FogOfWarBuffer::SetCell(int32 X, int32 Y, bool bRevealed)
{
    int32 ChunkIndex = 0;
    int32 Bit = 0;
    if (!LocateCell(X, Y, ChunkIndex, Bit)) return false;
    FRZ_FogOfWarChunk& Chunk = Chunks[ChunkIndex];
    uint8& Byte = Chunk.Bits[Bit / 8];
    // Bit 11 lies in byte 1 under mask 0x08.
    const uint8 Mask = static_cast<uint8>(1u << (Bit % 8));
    const uint8 NewByte = bRevealed ? static_cast<uint8>(Byte | Mask) : static_cast<uint8>(Byte & ~Mask);
    // Writing the value a cell already has must not bump the revision, or an unchanged chunk would
    // be sent again. The caller gets false here just as for a cell outside the grid.
    if (NewByte == Byte) return false;
    Byte = NewByte;
    // Must come before the stamp below, which copies the new Revision.
    BumpRevision();
    Chunk.Revision = Revision;
    return true;
}

bool FRZ_FogOfWarBuffer::IsCellRevealed(int32 X, int32 Y) const
{
    int32 ChunkIndex = 0;
    int32 Bit = 0;
    return LocateCell(X, Y, ChunkIndex, Bit) && Chunks[ChunkIndex].IsBitSet(Bit);
}

bool FRZ_FogOfWarBuffer::HasSameCells(const FRZ_FogOfWarBuffer& Other) const
{
    // Only size and bits count; ids and revisions may differ between equal grids.
    if (Resolution != Other.Resolution || Chunks.Num() != Other.Chunks.Num()) return false;
    for (int32 Index = 0; Index < Chunks.Num(); ++Index)
    {
        if (std::memcmp(Chunks[Index].Bits, Other.Chunks[Index].Bits, FRZ_FogOfWarChunk::NumBytes) != 0) return false;
    }
    return true;
}

bool FRZ_FogOfWarBuffer::NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms)
{
    if (DeltaParms.Writer) return WriteDelta(DeltaParms);
    if (DeltaParms.Reader) return ReadDelta(DeltaParms);
    return false;
}

bool FRZ_FogOfWarBuffer::WriteDelta(FNetDeltaSerializeInfo& DeltaParms)
{
    const FRZ_FogOfWarDeltaState* OldState = static_cast<const FRZ_FogOfWarDeltaState*>(DeltaParms.OldState);
    // The receiver is up to date, so nothing is written and no new state is made.
    if (OldState && OldState->BufferId == BufferId && OldState->Revision == Revision) return false;

    const int32 NumChunks = Chunks.Num();
    TSharedPtr<FRZ_FogOfWarDeltaState> NewState = MakeShared<FRZ_FogOfWarDeltaState>();
    NewState->BufferId = BufferId;
    if (OldState && OldState->BufferId == BufferId && OldState->ChunkRevisions.Num() == NumChunks)
    {
        // Works on a copy, so the old state stays as it was if this update does not become the
        // next baseline.
        NewState->ChunkRevisions = OldState->ChunkRevisions;
        NewState->NextChunk = NumChunks > 0 ? OldState->NextChunk % NumChunks : 0;
    }
    else
    {
        NewState->ChunkRevisions.Init(0, NumChunks);
        NewState->NextChunk = 0;
    }

    int32 Selected[MaxChunksPerUpdate];
    int32 NumSelected = 0;
    int32 NumPending = 0;
    const int32 Start = NewState->NextChunk;
    for (int32 Step = 0; Step < NumChunks; ++Step)
    {
        // The scan resumes after the last chunk sent and wraps: with 10 chunks and a start of 7 it
        // visits 7, 8, 9, then 0 to 6. Chunks that change constantly at low indices thus cannot
        // starve the later ones.
        const int32 Index = (Start + Step) % NumChunks;
        if (Chunks[Index].Revision == NewState->ChunkRevisions[Index]) continue;
        ++NumPending;
        // Goes on counting past the limit, because NumPending must show whether anything was left
        // over.
        if (NumSelected == MaxChunksPerUpdate) continue;
        Selected[NumSelected++] = Index;
        NewState->ChunkRevisions[Index] = Chunks[Index].Revision;
        NewState->NextChunk = (Index + 1) % NumChunks;
    }
    // When chunks are left over, 0 is stored in place of the real revision, so that the early
    // return above does not match and the next call sends the rest.
    NewState->Revision = NumPending > MaxChunksPerUpdate ? 0 : Revision;

    FBitWriter& Writer = *DeltaParms.Writer;
    FGuid Id = BufferId;
    SerializeFogGuid(Writer, Id);
    Writer.WriteIntPacked(static_cast<uint32>(Resolution));
    Writer.WriteIntPacked(static_cast<uint32>(NumSelected));
    for (int32 Index = 0; Index < NumSelected; ++Index)
    {
        Writer.WriteInt(static_cast<uint32>(Selected[Index]), static_cast<uint32>(NumChunks));
        WriteFogChunk(Writer, Chunks[Selected[Index]]);
    }
    // Leaves NewState unset, so chunks that did not fit are not remembered as sent.
    if (Writer.IsError()) return false;
    if (DeltaParms.NewState) *DeltaParms.NewState = NewState;
    return true;
}

bool FRZ_FogOfWarBuffer::ReadDelta(FNetDeltaSerializeInfo& DeltaParms)
{
    FBitReader& Reader = *DeltaParms.Reader;
    FGuid Id;
    SerializeFogGuid(Reader, Id);
    const uint32 NewResolution = Reader.ReadIntPacked();
    const uint32 NumReceived = Reader.ReadIntPacked();
    const auto Reject = [&Reader]() {
        Reader.SetError();
        return false;
    };
    // Both numbers are bounded before they are cast, used to size the grid or used to index the
    // fixed arrays below.
    if (Reader.IsError() || NewResolution > uint32(MaxResolution) || NumReceived > uint32(MaxChunksPerUpdate)) return Reject();
    if (!Id.IsValid() && NewResolution != 0) return Reject();
    // A grid changes its resolution only together with its id, so the same id with another size is
    // a contradiction.
    if (Id == BufferId && static_cast<int32>(NewResolution) != Resolution) return Reject();
    const int32 NumChunks = GetNumChunks(static_cast<int32>(NewResolution));
    // For an empty grid this also keeps the loop from running with an index bound of zero.
    if (static_cast<int32>(NumReceived) > NumChunks) return Reject();

    // Decoded aside first: a rejected update leaves the grid as it was.
    int32 Indices[MaxChunksPerUpdate];
    uint8 Received[MaxChunksPerUpdate][FRZ_FogOfWarChunk::NumBytes];
    for (uint32 Item = 0; Item < NumReceived; ++Item)
    {
        const uint32 Index = Reader.ReadInt(static_cast<uint32>(NumChunks));
        if (Reader.IsError() || Index >= static_cast<uint32>(NumChunks)) return Reject();
        for (uint32 Earlier = 0; Earlier < Item; ++Earlier)
        {
            if (Indices[Earlier] == static_cast<int32>(Index)) return Reject();
        }
        Indices[Item] = static_cast<int32>(Index);
        if (!ReadFogChunk(Reader, Received[Item])) return Reject();
    }
    // Leftover bits mean that the two sides disagree about the layout, so the update is refused
    // even though every chunk was decoded.
    if (Reader.IsError() || Reader.GetBitsLeft() != 0) return Reject();

    if (Id != BufferId)
    {
        BufferId = Id;
        Resolution = static_cast<int32>(NewResolution);
        Chunks.Empty();
        Chunks.SetNum(NumChunks);
    }
    // Counts updates on this side and is not the sender's revision. BumpRevision would not do
    // here: at -1 it draws a new id and would overwrite the one just received.
    Revision = Revision == -1 ? 1 : static_cast<int32>(static_cast<uint32>(Revision) + 1u);
    for (uint32 Item = 0; Item < NumReceived; ++Item)
    {
        FRZ_FogOfWarChunk& Chunk = Chunks[Indices[Item]];
        std::memcpy(Chunk.Bits, Received[Item], FRZ_FogOfWarChunk::NumBytes);
        Chunk.Revision = Revision;
    }
    return true;
}
