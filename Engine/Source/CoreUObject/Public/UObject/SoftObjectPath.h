#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_SOFTOBJECTPATH_H
#define TW_COREUOBJECT_SOFTOBJECTPATH_H

// The path of a top-level asset: "/Game/Dir/Asset.Asset" (package name and asset name).
struct FTopLevelAssetPath
{
    FTopLevelAssetPath() = default;
    FTopLevelAssetPath(FName InPackageName, FName InAssetName) : PackageName(InPackageName), AssetName(InAssetName) {}
    explicit FTopLevelAssetPath(const FString& Path) { TrySetPath(Path); }

    bool TrySetPath(const FString& Path);
    FName GetPackageName() const { return PackageName; }
    FName GetAssetName() const { return AssetName; }
    bool IsNull() const { return PackageName.IsNone(); }
    bool IsValid() const { return !PackageName.IsNone(); }
    FString ToString() const;
    void Reset() { PackageName = NAME_None; AssetName = NAME_None; }
    friend bool operator==(const FTopLevelAssetPath& A, const FTopLevelAssetPath& B)
    {
        return A.PackageName == B.PackageName && A.AssetName == B.AssetName;
    }
    friend uint32 GetTypeHash(const FTopLevelAssetPath& P) { return HashCombine(GetTypeHash(P.PackageName), GetTypeHash(P.AssetName)); }

private:
    FName PackageName;
    FName AssetName;
};

// A reference by path to an object that need not be loaded: "/Game/Dir/Asset.Asset" for an asset,
// "/Game/Dir/Asset.Asset:Sub.Deeper" for an object inside one.
struct FSoftObjectPath
{
    FSoftObjectPath() = default;
    FSoftObjectPath(const FString& Path) { SetPath(Path); }
    FSoftObjectPath(const TCHAR* Path) { SetPath(FString(Path)); }
    FSoftObjectPath(FTopLevelAssetPath InAssetPath, FString InSubPath = FString())
        : AssetPath(InAssetPath), SubPathString(std::move(InSubPath))
    {
    }
    FSoftObjectPath(const UObject* Object);

    void SetPath(const FString& Path);
    void Reset()
    {
        AssetPath.Reset();
        SubPathString.Empty();
    }

    FString ToString() const;
    const FTopLevelAssetPath& GetAssetPath() const { return AssetPath; }
    FString GetAssetPathString() const { return AssetPath.ToString(); }
    FString GetLongPackageName() const { return AssetPath.GetPackageName().ToString(); }
    FName GetLongPackageFName() const { return AssetPath.GetPackageName(); }
    FString GetAssetName() const { return AssetPath.GetAssetName().ToString(); }
    FName GetAssetFName() const { return AssetPath.GetAssetName(); }
    const FString& GetSubPathString() const { return SubPathString; }
    bool IsNull() const { return AssetPath.IsNull(); }
    bool IsValid() const { return AssetPath.IsValid(); }
    bool IsAsset() const { return IsValid() && SubPathString.IsEmpty(); }
    bool IsSubobject() const { return IsValid() && !SubPathString.IsEmpty(); }

    // The object when it is in memory, else null.
    UObject* ResolveObject() const;
    // The object, loading it when it is not in memory (null when nothing provides it).
    UObject* TryLoad() const;

    // The engine's text form: the path; quoted inside structs and containers.
    bool ExportTextItem(FString& ValueStr, const FSoftObjectPath& DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope) const;
    bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);

    friend bool operator==(const FSoftObjectPath& A, const FSoftObjectPath& B)
    {
        return A.AssetPath == B.AssetPath && A.SubPathString.Equals(B.SubPathString, ESearchCase::IgnoreCase);
    }
    friend uint32 GetTypeHash(const FSoftObjectPath& P) { return HashCombine(GetTypeHash(P.AssetPath), GetTypeHash(P.SubPathString)); }

private:
    FTopLevelAssetPath AssetPath;
    FString SubPathString;
};

// A soft path to a class.
struct FSoftClassPath : public FSoftObjectPath
{
    using FSoftObjectPath::FSoftObjectPath;
    FSoftClassPath() = default;
    FSoftClassPath(const UClass* Class);
    UClass* ResolveClass() const;
    template <typename T>
    UClass* TryLoadClass() const;
};

TW_STRUCT(FSoftObjectPath)
TW_STRUCT(FSoftClassPath)

#endif
