/*
 * Supplies the configured water level to a PCG graph as parameter data with a single float entry.
 */
#include "PCG/RZ_PCGGetWaterLevelSettings.h"

#include "Metadata/PCGMetadata.h"
#include "PCGData.h"
#include "RZ_VoxelWorldSettings.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
class FRZ_PCGGetWaterLevelElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        // Read from the settings' class default object when the element executes, so the node
        // itself stores no value.
        const float WaterLevel = GetDefault<URZ_VoxelWorldSettings>()->WaterLevel;
        UPCGParamData* Output = Context->NewData<UPCGParamData>();
        UPCGMetadata* Metadata = Output->MutableMetadata();
        // The level is both the attribute's default and the value of its one entry, so a lookup
        // without a matching entry yields the same number.
        Metadata->CreateAttribute<float>(FName(TEXT("WaterLevel")), WaterLevel)->SetValue(Metadata->AddEntry(), WaterLevel);
        Context->OutputData.Add(Output, PCGPinConstants::DefaultOutputLabel());
        return true;
    }
};
}

TArray<FPCGPinProperties> URZ_PCGGetWaterLevelSettings::OutputPinProperties() const
{
    return {FPCGPinProperties(PCGPinConstants::DefaultOutputLabel(), EPCGDataType::Param, false)};
}

FPCGElementPtr URZ_PCGGetWaterLevelSettings::CreateElement() const
{
    return MakeShared<FRZ_PCGGetWaterLevelElement>();
}

IMPLEMENT_CLASS(URZ_PCGGetWaterLevelSettings);
