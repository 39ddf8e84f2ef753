/*
 * Folds whatever is serialized into a running CRC instead of storing it.
 */
#include "Serialization/ArchiveCrc32.h"

#include "Containers/UnrealString.h"
#include "Misc/Crc.h"
#include "UObject/NameTypes.h"

#include <limits>

FArchiveCrc32::FArchiveCrc32(uint32 InCRC) : CRC(InCRC)
{
    // Saving mode makes the operators pass their values to Serialize rather than replace them.
    SetIsSaving(true);
}

void FArchiveCrc32::Serialize(void* Data, int64 Num)
{
    const uint8* Bytes = static_cast<const uint8*>(Data);
    while (Num > 0)
    {
        // MemCrc32 gets an int32 length, so larger buffers are split and the CRC carried across
        // chunks.
        const int32 Chunk = static_cast<int32>(std::min<int64>(Num, std::numeric_limits<int32>::max()));
        CRC = FCrc::MemCrc32(Bytes, Chunk, CRC);
        Bytes += Chunk;
        Num -= Chunk;
    }
}

FArchive& FArchiveCrc32::operator<<(FName& Value)
{
    CRC = FCrc::StrCrc32(*Value.ToString(), CRC);
    return *this;
}
