#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

struct FPrimaryAssetId;

// Assets of the content folder, one JSON document per asset. The soft path "/Game/Dir/Name.Name"
// is the file Content/Dir/Name.json; loading it makes the object in the package "/Game/Dir/Name".
//
//   { "Class": "/Script/TarnwickGame.TarnwickExperience", "Properties": { "Weight": 3 } }
//       an object of that class named Name, its reflected properties set by name
//   { "ParentClass": "/Script/Engine.Actor", "Properties": { "bHidden": true } }
//       a class "Name_C" (soft class path "/Game/Dir/Name.Name_C") deriving from the parent, the
//       properties set on its default object (a content class, as a script class would be)
//
// Property values are read as the JSON object converter reads them; unknown properties and
// unreadable values are skipped with a warning. The loader is registered with the object system's
// asset loaders when the program starts, so LoadObject, soft paths and the streamable manager find
// these assets. Paths outside "/Game/", or with empty, "." or ".." segments, never reach the disk;
// the map documents under "/Game/Maps/" are the map loader's and are no assets.
class FContentAssetLoader
{
public:
    // The file of an asset path, or empty when the path cannot name a content asset.
    static FString GetAssetFilePath(const FString& ObjectPath);
    // The object (or content class) at the path, loaded from its file; null when there is no such
    // asset or its file cannot be read.
    static UObject* LoadAsset(const FString& ObjectPath);

    // What a content file declares, read without loading the asset.
    struct FAssetHeader
    {
        // "/Game/Dir/Name.Name" (or ".Name_C" for a content class).
        FString ObjectPath;
        FName AssetName;
        // The class of the object, or the parent of the content class; null when it is unknown.
        UClass* Class = nullptr;
        bool bIsClassAsset = false;
    };
    // Every readable asset file under the content folder (maps excluded), in path order.
    static TArray<FAssetHeader> ScanContent();
    // The primary asset id a data asset gives itself (its GetPrimaryAssetId), as a saved asset
    // declares it: asked of the asset when it is in memory, otherwise of a stand-in of its class
    // that carries the file's values which refer to no other object, so nothing else is loaded and
    // the asset itself stays unloaded. Invalid for a content class, a class that makes no primary
    // data asset and a file that cannot be read.
    static FPrimaryAssetId ReadOwnPrimaryAssetId(const FAssetHeader& Header);
};
