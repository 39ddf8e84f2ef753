#pragma once

#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "PCGContext.h"
#include "PCGSettings.h"

class UPCGMetadata;
class UPCGParamData;

// Opens one microbiome row (an asset entry, a child or a wildcard made by the extraction nodes): one
// attribute set per column on the pin of that name, a few derived values, and the linked rows for the
// next level of a graph's loop. Outputs on pins nothing is connected to are not made.
class URZ_GetMicrobiomeRowBase : public UPCGSettings
{
    DECLARE_CLASS(URZ_GetMicrobiomeRowBase, UPCGSettings)

public:
    virtual FName GetRowPinName() const { return NAME_None; }
    virtual const TArray<FName>& GetAttributeNames() const;

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;

protected:
    virtual TArray<FPCGPinProperties> ExtraInputPins() const { return {}; }
    virtual TArray<FName> ExtraOutputPins() const { return {}; }
};

// An asset entry ("Entry"), with its children ("Children") and wildcards ("Wildcards").
class URZ_GetMicrobiomeEntry : public URZ_GetMicrobiomeRowBase
{
    DECLARE_CLASS(URZ_GetMicrobiomeEntry, URZ_GetMicrobiomeRowBase)

public:
    FName GetRowPinName() const override;
    const TArray<FName>& GetAttributeNames() const override;
    FPCGElementPtr CreateElement() const override;

protected:
    TArray<FPCGPinProperties> ExtraInputPins() const override;
    TArray<FName> ExtraOutputPins() const override;
};

// A child entry ("Child"), with the wildcards of its entry's children ("ChildWildcards").
class URZ_GetMicrobiomeChild : public URZ_GetMicrobiomeRowBase
{
    DECLARE_CLASS(URZ_GetMicrobiomeChild, URZ_GetMicrobiomeRowBase)

public:
    FName GetRowPinName() const override;
    const TArray<FName>& GetAttributeNames() const override;
    FPCGElementPtr CreateElement() const override;

protected:
    TArray<FPCGPinProperties> ExtraInputPins() const override;
    TArray<FName> ExtraOutputPins() const override;
};

// A wildcard entry ("Wildcard").
class URZ_GetMicrobiomeWildcard : public URZ_GetMicrobiomeRowBase
{
    DECLARE_CLASS(URZ_GetMicrobiomeWildcard, URZ_GetMicrobiomeRowBase)

public:
    FName GetRowPinName() const override;
    const TArray<FName>& GetAttributeNames() const override;
    FPCGElementPtr CreateElement() const override;

protected:
    TArray<FName> ExtraOutputPins() const override;
};

// Strict reads of a row's first entry (no conversion between types); false with the "MissingValue"
// error otherwise.
namespace RZMicrobiomeRow
{
bool ReadRowInt32(const FPCGContext* Context, const UPCGMetadata& Row, FName Name, int32& Out);
bool ReadRowFloat(const FPCGContext* Context, const UPCGMetadata& Row, FName Name, float& Out);
bool ReadRowSoftObjectPath(const FPCGContext* Context, const UPCGMetadata& Row, FName Name, FSoftObjectPath& Out);
// Whether something is connected to the node's output pin (true when the context names no node in a graph).
bool IsOutputPinConnected(const FPCGContext* Context, FName Pin);
}
