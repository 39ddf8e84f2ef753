#pragma once

#include "CoreTypes.h"
#include "Serialization/Archive.h"

// A saving archive that writes nothing and keeps the CRC-32 of everything written to it (FCrc::MemCrc32,
// chained from the start value). Names fold their text with FCrc::StrCrc32 into the same running CRC.
class FArchiveCrc32 : public FArchive
{
public:
    explicit FArchiveCrc32(uint32 InCRC = 0);

    uint32 GetCrc() const { return CRC; }

    void Serialize(void* Data, int64 Num) override;
    FArchive& operator<<(FName& Value) override;
    using FArchive::operator<<;

private:
    uint32 CRC;
};
