#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ReflectionBuilder.h"

// A data asset's kind as the asset manager groups them: the name of its native class.
struct FPrimaryAssetType
{
    DECLARE_STRUCT(FPrimaryAssetType)

    FPrimaryAssetType() = default;
    FPrimaryAssetType(FName InName) : Name(InName) {}
    FPrimaryAssetType(const TCHAR* InName) : Name(InName) {}

    FName GetName() const { return Name; }
    bool IsValid() const { return !Name.IsNone(); }
    FString ToString() const { return Name.ToString(); }
    operator FName() const { return Name; }

    friend bool operator==(const FPrimaryAssetType& A, const FPrimaryAssetType& B) { return A.Name == B.Name; }
    friend bool operator!=(const FPrimaryAssetType& A, const FPrimaryAssetType& B) { return !(A == B); }
    friend uint32 GetTypeHash(const FPrimaryAssetType& T) { return GetTypeHash(T.Name); }

    FName Name;
};

// Names one primary asset: its type and its name ("Type:Name" as text).
struct FPrimaryAssetId
{
    DECLARE_STRUCT(FPrimaryAssetId)

    FPrimaryAssetId() = default;
    FPrimaryAssetId(FPrimaryAssetType InType, FName InName) : PrimaryAssetType(InType), PrimaryAssetName(InName) {}
    // Parses "Type:Name"; text without a colon (or with an empty side) gives an invalid id.
    explicit FPrimaryAssetId(const FString& TypeAndName);
    static FPrimaryAssetId FromString(const FString& String) { return FPrimaryAssetId(String); }
    static FPrimaryAssetId ParseTypeAndName(const FString& TypeAndName) { return FPrimaryAssetId(TypeAndName); }

    bool IsValid() const { return PrimaryAssetType.IsValid() && !PrimaryAssetName.IsNone(); }
    // "Type:Name", or empty for an invalid id.
    FString ToString() const;

    // The text form in configuration files and property text is "Type:Name".
    bool ExportTextItem(FString& ValueStr, const FPrimaryAssetId& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const;
    bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);

    friend bool operator==(const FPrimaryAssetId& A, const FPrimaryAssetId& B)
    {
        return A.PrimaryAssetType == B.PrimaryAssetType && A.PrimaryAssetName == B.PrimaryAssetName;
    }
    friend bool operator!=(const FPrimaryAssetId& A, const FPrimaryAssetId& B) { return !(A == B); }
    friend uint32 GetTypeHash(const FPrimaryAssetId& Id)
    {
        return HashCombine(GetTypeHash(Id.PrimaryAssetType), GetTypeHash(Id.PrimaryAssetName));
    }

    FPrimaryAssetType PrimaryAssetType;
    FName PrimaryAssetName;
};

// An object that only holds data, edited and saved as an asset.
class UDataAsset : public UObject
{
    DECLARE_CLASS(UDataAsset, UObject)

public:
    UDataAsset() = default;
};

// A data asset the asset manager knows by id. By default its type is the name of its class and its
// name is the object's name; a class default object of a native class is no primary asset (invalid
// id), while the default object of a class made at run time (a script or content class) names the
// nearest native class as type and its package's short name as name. Subclasses may override.
class UPrimaryDataAsset : public UDataAsset
{
    DECLARE_CLASS(UPrimaryDataAsset, UDataAsset)

public:
    UPrimaryDataAsset() = default;

    virtual FPrimaryAssetId GetPrimaryAssetId() const;
};
