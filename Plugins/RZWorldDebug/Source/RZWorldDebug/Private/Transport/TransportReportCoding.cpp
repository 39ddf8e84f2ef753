// How the transport turns frames into report bytes and back: the report codec, whose encoder
// validates what it would send and names the rule a frame breaks.

#include "Transport/RZ_WorldDebugReportCodec.h"
#include "Transport/RZ_WorldDebugTransport.h"

bool URZ_WorldDebugTransport::EncodeReport(FRZ_WorldDebugFrame& Frame, TArray<uint8>& OutBytes, bool bClientReport, FString& OutFailure)
{
    return FRZ_WorldDebugReportCodec::Encode(MoveTemp(Frame), OutBytes, bClientReport, &OutFailure);
}

bool URZ_WorldDebugTransport::DecodeReport(const TArray<uint8>& Bytes, FRZ_WorldDebugFrame& OutFrame, FString& OutFailure)
{
    return FRZ_WorldDebugReportCodec::Decode(Bytes, OutFrame, &OutFailure);
}
