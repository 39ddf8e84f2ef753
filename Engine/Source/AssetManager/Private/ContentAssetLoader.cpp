#include "Engine/ContentAssetLoader.h"

#include "Dom/JsonObject.h"
#include "Engine/AssetManagerTypes.h"
#include "HAL/FileManager.h"
#include "JsonObjectConverter.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <algorithm>

namespace
{
const FString GamePrefix = TEXT("/Game/");
// Map documents are read by the engine's map loader, not as assets.
const FString MapsPrefix = TEXT("/Game/Maps/");
const FString ClassSuffix = TEXT("_C");

// Splits "/Game/Dir/Name.Name" into the package ("/Game/Dir/Name") and the object name; false for
// anything that is not a safe content path.
bool SplitAssetPath(const FString& ObjectPath, FString& OutPackage, FString& OutObjectName)
{
    if (!ObjectPath.StartsWith(GamePrefix, ESearchCase::CaseSensitive)) return false;
    const int32 Dot = ObjectPath.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    if (Dot == INDEX_NONE) return false;
    OutPackage = ObjectPath.Left(Dot);
    OutObjectName = ObjectPath.Mid(Dot + 1);
    if (OutObjectName.IsEmpty() || OutPackage.Len() <= GamePrefix.Len()) return false;
    // The package's folders: plain names only.
    TArray<FString> Segments;
    OutPackage.Mid(GamePrefix.Len()).ParseIntoArray(Segments, TEXT("/"), false);
    for (const FString& Segment : Segments)
    {
        if (Segment.IsEmpty() || Segment == TEXT(".") || Segment == TEXT("..")) return false;
        for (const TCHAR Char : Segment)
        {
            if (Char == '\\' || Char == ':' || Char == '.' || static_cast<unsigned char>(Char) < 0x20) return false;
        }
    }
    return true;
}

FString ShortName(const FString& PackageName)
{
    const int32 Slash = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    return Slash == INDEX_NONE ? PackageName : PackageName.Mid(Slash + 1);
}

UClass* FindClassByPath(const FString& Path)
{
    if (Path.IsEmpty()) return nullptr;
    if (UClass* Found = FindObject<UClass>(nullptr, *Path)) return Found;
    if (Path.StartsWith(GamePrefix, ESearchCase::CaseSensitive)) return LoadClass<UObject>(nullptr, *Path);
    return FindFirstObject<UClass>(*Path);
}

TSharedPtr<FJsonObject> ReadDocument(const FString& File)
{
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, *File)) return nullptr;
    TSharedPtr<FJsonObject> Root;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root) return nullptr;
    return Root;
}

void ApplyProperties(UObject* Object, const FJsonObject& Document, const FString& SourceName)
{
    const TSharedPtr<FJsonObject>* Properties = nullptr;
    if (!Document.TryGetObjectField(TEXT("Properties"), Properties) || !Properties || !*Properties) return;
    for (const auto& Pair : (*Properties)->Values)
    {
        FProperty* Property = Object->GetClass()->FindPropertyByName(FName(*Pair.Key));
        if (!Property)
        {
            UE_LOG(LogAssetManager, Warning, TEXT("%s: %s has no property %s"), *SourceName, *Object->GetClass()->GetName(), *Pair.Key);
            continue;
        }
        if (!FJsonObjectConverter::JsonValueToUProperty(Pair.Value, Property, Property->ContainerPtrToValuePtr<void>(Object)))
        {
            UE_LOG(LogAssetManager, Warning, TEXT("%s: the value of %s could not be read"), *SourceName, *Pair.Key);
        }
    }
}

// Paths being loaded on this thread: an asset whose properties lead back to itself gets null
// instead of loading without end.
thread_local TArray<FString> GLoadsInProgress;
}

FString FContentAssetLoader::GetAssetFilePath(const FString& ObjectPath)
{
    FString Package;
    FString ObjectName;
    if (!SplitAssetPath(ObjectPath, Package, ObjectName)) return FString();
    const FString AssetName = ShortName(Package);
    if (ObjectName != AssetName && ObjectName != AssetName + ClassSuffix) return FString();
    if (Package.StartsWith(MapsPrefix, ESearchCase::CaseSensitive)) return FString();
    return FPaths::Combine(FPaths::ProjectContentDir(), Package.Mid(GamePrefix.Len()) + TEXT(".json"));
}

UObject* FContentAssetLoader::LoadAsset(const FString& ObjectPath)
{
    const FString File = GetAssetFilePath(ObjectPath);
    if (File.IsEmpty() || !IFileManager::Get().FileExists(*File)) return nullptr;
    if (UObject* Existing = StaticFindObject(nullptr, nullptr, *ObjectPath)) return Existing;
    if (GLoadsInProgress.Contains(ObjectPath))
    {
        UE_LOG(LogAssetManager, Warning, TEXT("%s refers to itself while it loads"), *ObjectPath);
        return nullptr;
    }
    const TSharedPtr<FJsonObject> Document = ReadDocument(File);
    if (!Document)
    {
        UE_LOG(LogAssetManager, Warning, TEXT("%s is not a JSON object"), *File);
        return nullptr;
    }

    FString Package;
    FString ObjectName;
    SplitAssetPath(ObjectPath, Package, ObjectName);
    const bool bWantsClass = ObjectName != ShortName(Package);
    FString ClassPath;
    const bool bIsClassAsset = Document->TryGetStringField(TEXT("ParentClass"), ClassPath);
    if (!bIsClassAsset) Document->TryGetStringField(TEXT("Class"), ClassPath);
    if (bWantsClass != bIsClassAsset) return nullptr;

    GLoadsInProgress.Add(ObjectPath);
    UClass* Class = FindClassByPath(ClassPath);
    UObject* Result = nullptr;
    if (!Class || Class->IsChildOf(UClass::StaticClass()) || Class->IsChildOf(UPackage::StaticClass()))
    {
        UE_LOG(LogAssetManager, Warning, TEXT("%s: %s is not a class assets can be made of"), *File,
               ClassPath.IsEmpty() ? TEXT("(no class)") : *ClassPath);
    }
    else if (bIsClassAsset)
    {
        UPackage* Outer = CreatePackage(*Package);
        UClass* Generated = NewObject<UClass>(Outer, FName(*ObjectName), RF_Public | RF_Standalone);
        if (Generated)
        {
            Generated->SetSuperStruct(Class);
            Generated->SetPropertiesSize(Class->GetPropertiesSize());
            Generated->SetMinAlignment(Class->GetMinAlignment());
            Generated->ClassFlags = (Generated->ClassFlags | CLASS_CompiledFromBlueprint) & ~(CLASS_Native | CLASS_Abstract);
            if (UObject* Defaults = Generated->GetDefaultObject()) ApplyProperties(Defaults, *Document, File);
            Result = Generated;
        }
    }
    else if (Class->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogAssetManager, Warning, TEXT("%s: %s is abstract"), *File, *ClassPath);
    }
    else
    {
        UPackage* Outer = CreatePackage(*Package);
        // The package counts as loaded too, so peers can name the asset by its full path.
        Outer->SetFlags(RF_WasLoaded);
        Result = NewObject<UObject>(Outer, Class, FName(*ObjectName), RF_Public | RF_Standalone | RF_WasLoaded);
        if (Result)
        {
            ApplyProperties(Result, *Document, File);
            Result->SetFlags(RF_LoadCompleted);
            Result->PostLoad();
        }
    }
    GLoadsInProgress.RemoveSingle(ObjectPath);
    return Result;
}

TArray<FContentAssetLoader::FAssetHeader> FContentAssetLoader::ScanContent()
{
    TArray<FAssetHeader> Headers;
    const FString ContentDir = FPaths::ProjectContentDir();
    TArray<FString> Files;
    IFileManager::Get().FindFilesRecursive(Files, *ContentDir, TEXT("*.json"), true, false);
    std::sort(Files.begin(), Files.end(), [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::CaseSensitive) < 0; });
    const FString MapsDir = FPaths::Combine(ContentDir, TEXT("Maps/"));
    for (const FString& File : Files)
    {
        if (File.StartsWith(MapsDir, ESearchCase::CaseSensitive) || !File.StartsWith(ContentDir, ESearchCase::CaseSensitive)) continue;
        FString Relative = File.Mid(ContentDir.Len());
        while (Relative.StartsWith(TEXT("/"))) Relative = Relative.Mid(1);
        const FString Package = GamePrefix + FPaths::ChangeExtension(Relative, FString());
        const FString AssetName = ShortName(Package);
        const TSharedPtr<FJsonObject> Document = ReadDocument(File);
        if (!Document) continue;
        FAssetHeader Header;
        FString ClassPath;
        Header.bIsClassAsset = Document->TryGetStringField(TEXT("ParentClass"), ClassPath);
        if (!Header.bIsClassAsset && !Document->TryGetStringField(TEXT("Class"), ClassPath)) continue;
        Header.AssetName = FName(*(Header.bIsClassAsset ? AssetName + ClassSuffix : AssetName));
        Header.ObjectPath = Package + TEXT(".") + Header.AssetName.ToString();
        if (GetAssetFilePath(Header.ObjectPath).IsEmpty()) continue;
        Header.Class = FindClassByPath(ClassPath);
        Headers.Add(std::move(Header));
    }
    return Headers;
}

namespace
{
// Registers the content folder with the object system's asset loaders for the program's lifetime.
struct FContentAssetLoaderRegistration
{
    FContentAssetLoaderRegistration()
    {
        AddAssetLoaderHook([](UClass*, const FString& Path) { return FContentAssetLoader::LoadAsset(Path); });
    }
};
const FContentAssetLoaderRegistration GContentAssetLoaderRegistration;
}
