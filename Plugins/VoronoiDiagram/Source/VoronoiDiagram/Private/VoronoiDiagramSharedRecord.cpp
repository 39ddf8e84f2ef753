/*
 * Makes the record during static initialisation and hands out its pointer by reference, without
 * touching the reference count.
 */
#include "VoronoiDiagramSharedRecord.h"

namespace
{
const TSharedPtr<FVoronoiDiagramSharedRecord> GSharedRecord = MakeShared<FVoronoiDiagramSharedRecord>();
}

const TSharedPtr<FVoronoiDiagramSharedRecord>& GetVoronoiDiagramSharedRecord()
{
    return GSharedRecord;
}
