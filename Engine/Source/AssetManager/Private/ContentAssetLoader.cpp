/*
 * Turns JSON documents in the project's content folder into engine objects, and lists those
 * documents by header for scans. A hook registered during static initialisation hands paths to
 * LoadAsset, which finds the file, picks the class and makes either an instance or a generated
 * class. Inline objects take two passes over the same properties, a check that makes nothing and a
 * pass that makes them, and both share a table of reserved names. For ids, ReadOwnPrimaryAssetId
 * fills a temporary object with the plain values of a document and asks it.
 */
#include "Engine/ContentAssetLoader.h"

#include "Dom/JsonObject.h"
#include "Engine/AssetManagerTypes.h"
#include "Engine/DataAsset.h"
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
    // The outputs are written before the remaining checks, so they mean nothing when the result is
    // false.
    OutPackage = ObjectPath.Left(Dot);
    OutObjectName = ObjectPath.Mid(Dot + 1);
    // "/Game/.X" leaves just the prefix as its package and is refused here, as is a path that ends
    // in its dot.
    if (OutObjectName.IsEmpty() || OutPackage.Len() <= GamePrefix.Len()) return false;
    // The package's folders: plain names only.
    TArray<FString> Segments;
    // Empty segments are kept, so "/Game/A//B.B" shows up as malformed below instead of being read
    // as "/Game/A/B.B".
    OutPackage.Mid(GamePrefix.Len()).ParseIntoArray(Segments, TEXT("/"), false);
    for (const FString& Segment : Segments)
    {
        if (Segment.IsEmpty() || Segment == TEXT(".") || Segment == TEXT("..")) return false;
        for (const TCHAR Char : Segment)
        {
            // The split was made at the last dot, so a dot here means there was more than one. The
            // cast matters where TCHAR is a signed 8-bit type: bytes of non-ASCII letters would be
            // negative and count as control characters.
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
    // Loading a content class can lead back into LoadAsset through the registered hook. The answer
    // for a "/Game/" path is final; it is not tried as a short name afterwards.
    if (Path.StartsWith(GamePrefix, ESearchCase::CaseSensitive)) return LoadClass<UObject>(nullptr, *Path);
    return FindFirstObject<UClass>(*Path);
}

TSharedPtr<FJsonObject> ReadDocument(const FString& File)
{
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, *File)) return nullptr;
    TSharedPtr<FJsonObject> Root;
    // An unreadable file, broken JSON and a document whose root is not an object all give null,
    // and callers cannot tell them apart.
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root) return nullptr;
    return Root;
}

void ApplyProperties(UObject* Object, const FJsonObject& Properties, const FString& SourceName)
{
    for (const auto& Pair : Properties.Values)
    {
        FProperty* Property = Object->GetClass()->FindPropertyByName(FName(*Pair.Key));
        if (!Property)
        {
            UE_LOG(LogAssetManager, Warning, TEXT("%s: %s has no property %s"), *SourceName, *Object->GetClass()->GetName(), *Pair.Key);
            continue;
        }
        // A value that cannot be read costs only its own property; the loop goes on with the rest.
        if (!FJsonObjectConverter::JsonValueToUProperty(Pair.Value, Property, Property->ContainerPtrToValuePtr<void>(Object)))
        {
            UE_LOG(LogAssetManager, Warning, TEXT("%s: the value of %s could not be read"), *SourceName, *Pair.Key);
        }
    }
}

bool IsInstantiableClass(const UClass* Class)
{
    // Null gives false, so the result of a failed class lookup can be passed in directly.
    return Class && !Class->IsChildOf(UClass::StaticClass()) && !Class->IsChildOf(UPackage::StaticClass()) &&
           !Class->HasAnyClassFlags(CLASS_Abstract);
}

bool IsPlainObjectName(const FString& Name)
{
    // "None" is how FName writes the empty name, so it cannot name an object.
    if (Name.IsEmpty() || Name == TEXT("None")) return false;
    for (const TCHAR Char : Name)
    {
        // These characters separate or quote the parts of an object path. ReadInline hands an
        // object on by its path, and a name containing one of them could resolve to something
        // else.
        if (Char == '.' || Char == ':' || Char == '/' || Char == '\\' || Char == ' ' || Char == '\'' || Char == '"' ||
            static_cast<unsigned char>(Char) < 0x20)
        {
            return false;
        }
    }
    return true;
}

// A member that is a JSON string (no number or bool read as text).
bool ReadString(const FJsonObject& Object, const TCHAR* Member, FString& OutValue)
{
    const TSharedPtr<FJsonValue> Value = Object.TryGetField(Member);
    return Value && Value->Type == EJson::String && Value->TryGetString(OutValue);
}

// Objects written inline in an asset's properties: a JSON object in place of an object reference,
// { "Class": <class path>, "Name": <optional name>, "Properties": { ... } }, made with the object
// holding the property as its outer. The reader runs twice over a document: first only checking
// (nothing is made, the first fault is kept), then making the objects. Each object's properties
// come back with its inline objects replaced by their paths, and are applied once every object of
// the asset exists, so inline objects may refer to each other by path in any order.
class FInlineObjectReader
{
public:
    // Counts inline objects inside inline objects; arrays, structs and maps add nothing. The first
    // level has depth 1, so 32 levels are accepted and the 33rd fails.
    static constexpr int32 MaxDepth = 32;

    FInlineObjectReader(const FString& InFile, bool bInMake, TMap<FString, TSet<FString>>& InReservedNames)
        : File(InFile), bMake(bInMake), ReservedNames(InReservedNames)
    {
    }

    // Properties of an object of Class (Outer is the object itself when making).
    TSharedPtr<FJsonObject> ReadProperties(const UClass* Class, UObject* Outer, const FJsonObject& Properties, const FString& Path, int32 Depth)
    {
        TSharedPtr<FJsonObject> Result = MakeShared<FJsonObject>();
        for (const auto& Pair : Properties.Values)
        {
            FProperty* Property = Class->FindPropertyByName(FName(*Pair.Key));
            const FString MemberPath = Path.IsEmpty() ? Pair.Key : Path + TEXT(".") + Pair.Key;
            // Unknown keys are copied unchanged, so that ApplyProperties still meets them and can
            // report them. Path becomes the OuterPath of the values, because the object read here
            // is the outer of inline objects found in them.
            Result->SetField(Pair.Key, Property ? ReadValue(Pair.Value, Property, Outer, MemberPath, Path, Depth) : Pair.Value);
        }
        return Result;
    }

    const FString& GetError() const { return Error; }
    bool HasError() const { return !Error.IsEmpty(); }
    // The inline objects made, each with the properties to apply to it.
    TArray<TPair<UObject*, TSharedPtr<FJsonObject>>> Made;

private:
    // Walks the JSON value and the property type side by side. Outer and OuterPath pass through
    // containers and structs unchanged, as these are not objects: an inline object in an array
    // within a struct belongs to the object that has the struct.
    TSharedPtr<FJsonValue> ReadValue(const TSharedPtr<FJsonValue>& Value, FProperty* Property, UObject* Outer, const FString& Path,
                                     const FString& OuterPath, int32 Depth)
    {
        // After the first fault the remaining values pass through untouched, since the error
        // already decides the outcome.
        if (!Value || HasError()) return Value;
        FProperty* Element = nullptr;
        if (FArrayProperty* Array = CastField<FArrayProperty>(Property)) Element = Array->Inner;
        if (FSetProperty* Set = CastField<FSetProperty>(Property)) Element = Set->ElementProp;
        const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
        if (Element && Value->TryGetArray(Values))
        {
            TArray<TSharedPtr<FJsonValue>> Read;
            for (int32 I = 0; I < Values->Num(); ++I)
            {
                // The index goes into the path, giving names such as "Slots[2].Item" that both
                // locate a fault in messages and key the reserved names.
                Read.Add(ReadValue((*Values)[I], Element, Outer, FString::Printf(TEXT("%s[%d]"), *Path, I), OuterPath, Depth));
            }
            return MakeShared<FJsonValueArray>(Read);
        }
        const TSharedPtr<FJsonObject>* Object = nullptr;
        // Strings, numbers and null stay as they are; a string in an object property is an
        // ordinary path and is left to the converter.
        if (!Value->TryGetObject(Object) || !*Object) return Value;
        if (FStructProperty* Struct = CastField<FStructProperty>(Property)) return ReadStruct(**Object, Struct->Struct, Outer, Path, OuterPath, Depth);
        if (FMapProperty* Map = CastField<FMapProperty>(Property))
        {
            TSharedPtr<FJsonObject> Read = MakeShared<FJsonObject>();
            for (const auto& Pair : (*Object)->Values)
            {
                // Only map values can hold inline objects, because a JSON key is always a string.
                Read->SetField(Pair.Key, ReadValue(Pair.Value, Map->ValueProp, Outer, Path + TEXT("[") + Pair.Key + TEXT("]"), OuterPath, Depth));
            }
            return MakeShared<FJsonValueObject>(Read);
        }
        FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(Property);
        if (!ObjectProperty) return Value;
        // Soft, weak and lazy references fail the first cast. A class property passes it, being
        // derived from FObjectProperty, but names a class and not an instance, so it needs the
        // second test.
        if (!CastField<FObjectProperty>(Property) || CastField<FClassProperty>(Property))
        {
            Fail(Path, TEXT("takes a path, not an inline object"));
            return Value;
        }
        // The only place where the depth grows.
        return ReadInline(**Object, ObjectProperty->PropertyClass, Outer, Path, OuterPath, Depth + 1);
    }

    TSharedPtr<FJsonValue> ReadStruct(const FJsonObject& Object, const UStruct* Struct, UObject* Outer, const FString& Path,
                                      const FString& OuterPath, int32 Depth)
    {
        TSharedPtr<FJsonObject> Read = MakeShared<FJsonObject>();
        for (const auto& Pair : Object.Values)
        {
            FProperty* Member = nullptr;
            for (TFieldIterator<FProperty> It(Struct); It && !Member; ++It)
            {
                // Keys match member names without regard to case. A key that matches no member is
                // passed on unchanged for the converter to deal with.
                if (It->GetName().Equals(Pair.Key, ESearchCase::IgnoreCase)) Member = *It;
            }
            Read->SetField(Pair.Key, Member ? ReadValue(Pair.Value, Member, Outer, Path + TEXT(".") + Pair.Key, OuterPath, Depth) : Pair.Value);
        }
        return MakeShared<FJsonValueObject>(Read);
    }

    // Returns the given object unchanged when checking or on a fault. When making, it returns the
    // path of the new object as a string, so the property is later set like any other reference.
    TSharedPtr<FJsonValue> ReadInline(const FJsonObject& Spec, UClass* Required, UObject* Outer, const FString& Path,
                                      const FString& OuterPath, int32 Depth)
    {
        const TSharedPtr<FJsonValue> Unchanged = MakeShared<FJsonValueObject>(MakeShared<FJsonObject>(Spec));
        // The comma expression records the fault and returns the unchanged value in one statement;
        // the checks below use the same form.
        if (Depth > MaxDepth) return Fail(Path, TEXT("inline objects are nested too deeply")), Unchanged;
        // Unknown members are faults, so a misspelt "Properties" refuses the asset instead of
        // quietly losing its values.
        for (const auto& Pair : Spec.Values)
        {
            if (Pair.Key != TEXT("Class") && Pair.Key != TEXT("Name") && Pair.Key != TEXT("Properties"))
            {
                return Fail(Path, FString::Printf(TEXT("an inline object has no member \"%s\""), *Pair.Key)), Unchanged;
            }
        }
        FString ClassPath;
        if (!ReadString(Spec, TEXT("Class"), ClassPath)) return Fail(Path, TEXT("an inline object needs a \"Class\"")), Unchanged;
        UClass* Class = FindClassByPath(ClassPath);
        if (!IsInstantiableClass(Class)) return Fail(Path, ClassPath + TEXT(" is not a class inline objects can be made of")), Unchanged;
        if (Required && !Class->IsChildOf(Required))
        {
            return Fail(Path, FString::Printf(TEXT("%s is not a %s"), *ClassPath, *Required->GetName())), Unchanged;
        }
        FString Name;
        const bool bNamed = Spec.HasField(TEXT("Name"));
        // A "Name" that is present but not a string is a fault; it does not count as unnamed.
        if (bNamed && (!ReadString(Spec, TEXT("Name"), Name) || !IsPlainObjectName(Name)))
        {
            return Fail(Path, TEXT("the \"Name\" of an inline object must be a plain name")), Unchanged;
        }
        const TSharedPtr<FJsonObject>* Properties = nullptr;
        const TSharedPtr<FJsonObject> NoProperties = MakeShared<FJsonObject>();
        if (Spec.HasField(TEXT("Properties")) && (!Spec.TryGetObjectField(TEXT("Properties"), Properties) || !Properties || !*Properties))
        {
            return Fail(Path, TEXT("the \"Properties\" of an inline object must be an object")), Unchanged;
        }
        // Members is a reference, possibly into NoProperties, which is why that empty object is
        // declared at function level.
        const FJsonObject& Members = Properties ? **Properties : *NoProperties;
        // Object names match without regard to case.
        TSet<FString>& Reserved = ReservedNames.FindOrAdd(OuterPath);
        if (!bMake)
        {
            // Names need to be unique only within one outer. Two objects called "Sword" and
            // "sword" under the same outer would be one name to NewObject, and the second would
            // take the place of the first.
            if (bNamed && Reserved.Contains(Name.ToLower())) return Fail(Path, FString::Printf(TEXT("another inline object is named %s"), *Name)), Unchanged;
            if (bNamed) Reserved.Add(Name.ToLower());
            // The nested call may add keys to ReservedNames and move its sets, so Reserved must
            // not be used after it. The same holds for the making pass below.
            ReadProperties(Class, nullptr, Members, Path, Depth);
            return Unchanged;
        }
        FName ObjectName(*Name);
        if (!bNamed)
        {
            // A generated name could equal one given explicitly to an object that comes later in
            // the document. The checking pass has already collected those names, so a clash is
            // seen here and another name is drawn.
            do
            {
                ObjectName = MakeUniqueObjectName(Outer, Class);
            } while (Reserved.Contains(ObjectName.ToString().ToLower()));
        }
        UObject* Inline = NewObject<UObject>(Outer, Class, ObjectName, RF_Public | RF_WasLoaded);
        if (!Inline) return Fail(Path, TEXT("the inline object could not be made")), Unchanged;
        // The nested read finishes before Add runs, so Made lists inner objects ahead of the
        // object that contains them. ReadObject applies properties and calls PostLoad in that
        // order.
        Made.Add({Inline, ReadProperties(Class, Inline, Members, Path, Depth)});
        return MakeShared<FJsonValueString>(Inline->GetPathName());
    }

    void Fail(const FString& Path, const FString& Reason)
    {
        // Only the first fault is kept, since HasError makes the values after it pass through
        // unread.
        if (Error.IsEmpty()) Error = FString::Printf(TEXT("%s: %s: %s"), *File, *Path, *Reason);
    }

    // Held by reference, like ReservedNames, so the caller's string has to outlive the reader.
    const FString& File;
    const bool bMake;
    // The key is the property path of the owning object, empty for the asset itself; the value is
    // the set of explicit names below it, in lower case. The checking pass fills it and the making
    // pass relies on it, so both need the same map.
    TMap<FString, TSet<FString>>& ReservedNames;
    FString Error;
};

const FJsonObject* FindProperties(const FJsonObject& Document)
{
    const TSharedPtr<FJsonObject>* Properties = nullptr;
    if (!Document.TryGetObjectField(TEXT("Properties"), Properties) || !Properties || !*Properties) return nullptr;
    // The pointer belongs to Document and is valid only as long as the document is.
    return Properties->get();
}

// Checks the inline objects of the document's properties for an object of Class; false (with the
// fault logged) when one cannot be made.
bool CheckInlineObjects(const FJsonObject& Document, const UClass* Class, const FString& File, TMap<FString, TSet<FString>>& ReservedNames)
{
    const FJsonObject* Properties = FindProperties(Document);
    if (!Properties) return true;
    FInlineObjectReader Checker(File, false, ReservedNames);
    // The outer may be null because a checking reader makes no objects; the class alone tells
    // which properties exist.
    Checker.ReadProperties(Class, nullptr, *Properties, FString(), 0);
    if (!Checker.HasError()) return true;
    UE_LOG(LogAssetManager, Error, TEXT("%s"), *Checker.GetError());
    return false;
}

// Makes the inline objects of the document's properties inside Object, then applies every
// object's properties.
void ReadObject(UObject* Object, const FJsonObject& Document, const FString& File, TMap<FString, TSet<FString>>& ReservedNames)
{
    const FJsonObject* Properties = FindProperties(Document);
    if (!Properties) return;
    FInlineObjectReader Maker(File, true, ReservedNames);
    // Every inline object exists once this returns, but none has its properties yet. Applying them
    // any earlier would break references to siblings that come later in the document.
    const TSharedPtr<FJsonObject> Read = Maker.ReadProperties(Object->GetClass(), Object, *Properties, FString(), 0);
    for (const auto& [Inline, InlineProperties] : Maker.Made) ApplyProperties(Inline, *InlineProperties, File);
    ApplyProperties(Object, *Read, File);
    // PostLoad waits for a second loop so that each object finds its owner and siblings already
    // filled in. For a plain asset, LoadAsset calls the owner's PostLoad after this.
    for (const auto& [Inline, InlineProperties] : Maker.Made)
    {
        Inline->SetFlags(RF_LoadCompleted);
        Inline->PostLoad();
    }
}

// Whether a value of the property may lead to another object being found or loaded: hard, weak and
// lazy object references, classes, interfaces, inline objects, and containers or structs holding any
// of them. Soft references only name their target.
bool MayReferToObjects(const FProperty* Property, int32 Depth = 0)
{
    // A missing property or very deep nesting counts as referring to objects, the cautious answer,
    // which makes ApplyPlainProperties skip the value.
    if (!Property || Depth > 16) return true;
    // Has to come before the next test, because soft references also derive from
    // FObjectPropertyBase and would be taken for hard ones.
    if (CastField<FSoftObjectProperty>(Property)) return false;
    if (CastField<FObjectPropertyBase>(Property) || CastField<FInterfaceProperty>(Property)) return true;
    if (CastField<FDelegateProperty>(Property) || CastField<FMulticastDelegateProperty>(Property)) return true;
    if (const FArrayProperty* Array = CastField<FArrayProperty>(Property)) return MayReferToObjects(Array->Inner, Depth + 1);
    if (const FSetProperty* Set = CastField<FSetProperty>(Property)) return MayReferToObjects(Set->ElementProp, Depth + 1);
    if (const FMapProperty* Map = CastField<FMapProperty>(Property))
    {
        return MayReferToObjects(Map->KeyProp, Depth + 1) || MayReferToObjects(Map->ValueProp, Depth + 1);
    }
    if (const FOptionalProperty* Optional = CastField<FOptionalProperty>(Property)) return MayReferToObjects(Optional->GetValueProperty(), Depth + 1);
    if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
    {
        for (TFieldIterator<FProperty> It(Struct->Struct); It; ++It)
        {
            // One member that refers to an object rules out the whole struct, its plain members
            // included.
            if (MayReferToObjects(*It, Depth + 1)) return true;
        }
    }
    return false;
}

// Sets the document's values that refer to no object on Object; unknown properties and unreadable
// values are passed over quietly (loading the asset reports them).
void ApplyPlainProperties(UObject* Object, const FJsonObject& Document)
{
    const FJsonObject* Properties = FindProperties(Document);
    if (!Properties) return;
    for (const auto& Pair : Properties->Values)
    {
        FProperty* Property = Object->GetClass()->FindPropertyByName(FName(*Pair.Key));
        if (!Property) continue;
        // A native class ("/Script/...") is in memory already: naming it loads nothing.
        if (const FClassProperty* ClassProperty = CastField<FClassProperty>(Property))
        {
            FString Path;
            // Class paths outside "/Script/" are skipped, because finding a content class could
            // load it.
            if (!Pair.Value || !Pair.Value->TryGetString(Path) || !Path.StartsWith(TEXT("/Script/"))) continue;
            UClass* Native = FindObject<UClass>(nullptr, *Path);
            if (Native && Native->IsChildOf(ClassProperty->MetaClass)) ClassProperty->SetObjectPropertyValue(Property->ContainerPtrToValuePtr<void>(Object), Native);
            continue;
        }
        // Class properties are dealt with above because this test would turn all of them away.
        if (MayReferToObjects(Property)) continue;
        FJsonObjectConverter::JsonValueToUProperty(Pair.Value, Property, Property->ContainerPtrToValuePtr<void>(Object));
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
    // "/Game/Items/Sword.Sword" and "/Game/Items/Sword.Sword_C" both lead to Items/Sword.json,
    // while "/Game/Items/Sword.Blade" gives an empty path. LoadAsset later decides which of the
    // two the document really holds.
    if (ObjectName != AssetName && ObjectName != AssetName + ClassSuffix) return FString();
    if (Package.StartsWith(MapsPrefix, ESearchCase::CaseSensitive)) return FString();
    return FPaths::Combine(FPaths::ProjectContentDir(), Package.Mid(GamePrefix.Len()) + TEXT(".json"));
}

UObject* FContentAssetLoader::LoadAsset(const FString& ObjectPath)
{
    const FString File = GetAssetFilePath(ObjectPath);
    if (File.IsEmpty() || !IFileManager::Get().FileExists(*File)) return nullptr;
    // Once NewObject has made the asset, requests for its path end here, even while its properties
    // are still being read. The list below catches those that come earlier, such as a class whose
    // parent leads back to it.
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
    // Compared with the short name instead of testing for "_C", so an asset whose file name itself
    // ends in "_C" still counts as a plain asset.
    const bool bWantsClass = ObjectName != ShortName(Package);
    FString ClassPath;
    const bool bIsClassAsset = Document->TryGetStringField(TEXT("ParentClass"), ClassPath);
    if (!bIsClassAsset) Document->TryGetStringField(TEXT("Class"), ClassPath);
    // The kind asked for must match the document: "Sword.Sword_C" needs a "ParentClass" and
    // "Sword.Sword" must not have one. A mismatch gives null without a warning.
    if (bWantsClass != bIsClassAsset) return nullptr;

    // Every way out from here on must pass the RemoveSingle at the end. An early return would
    // leave the path listed, and a later load of it on this thread could be refused as a
    // self-reference.
    GLoadsInProgress.Add(ObjectPath);
    UClass* Class = FindClassByPath(ClassPath);
    UObject* Result = nullptr;
    TMap<FString, TSet<FString>> ReservedNames;
    // Besides checking, this fills ReservedNames, which ReadObject needs to keep generated names
    // clear of explicit ones.
    if (Class && !CheckInlineObjects(*Document, Class, File, ReservedNames))
    {
        // Refused whole: nothing of the asset is made.
    }
    else if (!Class || Class->IsChildOf(UClass::StaticClass()) || Class->IsChildOf(UPackage::StaticClass()))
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
            // The generated class adds no fields, so it takes over its parent's size and
            // alignment. All of this, and the flags, must be set before GetDefaultObject builds an
            // object with that layout.
            Generated->SetSuperStruct(Class);
            Generated->SetPropertiesSize(Class->GetPropertiesSize());
            Generated->SetMinAlignment(Class->GetMinAlignment());
            // Without CLASS_Native cleared, the asset scan would take this class for the nearest
            // native one. Clearing CLASS_Abstract lets an abstract parent have a usable content
            // class.
            Generated->ClassFlags = (Generated->ClassFlags | CLASS_CompiledFromBlueprint) & ~(CLASS_Native | CLASS_Abstract);
            // The properties of a class asset go onto its default object, which makes them the
            // defaults of its instances.
            if (UObject* Defaults = Generated->GetDefaultObject()) ReadObject(Defaults, *Document, File, ReservedNames);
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
            ReadObject(Result, *Document, File, ReservedNames);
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
    // Directory listings have no fixed order; sorting makes the scan repeatable, which matters
    // where the first of two equal ids is kept.
    std::sort(Files.begin(), Files.end(), [](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::CaseSensitive) < 0; });
    const FString MapsDir = FPaths::Combine(ContentDir, TEXT("Maps/"));
    for (const FString& File : Files)
    {
        if (File.StartsWith(MapsDir, ESearchCase::CaseSensitive) || !File.StartsWith(ContentDir, ESearchCase::CaseSensitive)) continue;
        FString Relative = File.Mid(ContentDir.Len());
        while (Relative.StartsWith(TEXT("/"))) Relative = Relative.Mid(1);
        // "Items/Sword.json" becomes "/Game/Items/Sword", the reverse of what GetAssetFilePath
        // does.
        const FString Package = GamePrefix + FPaths::ChangeExtension(Relative, FString());
        const FString AssetName = ShortName(Package);
        const TSharedPtr<FJsonObject> Document = ReadDocument(File);
        if (!Document) continue;
        FAssetHeader Header;
        FString ClassPath;
        Header.bIsClassAsset = Document->TryGetStringField(TEXT("ParentClass"), ClassPath);
        // JSON files with neither "ParentClass" nor "Class" are taken for other data and passed
        // over quietly.
        if (!Header.bIsClassAsset && !Document->TryGetStringField(TEXT("Class"), ClassPath)) continue;
        Header.AssetName = FName(*(Header.bIsClassAsset ? AssetName + ClassSuffix : AssetName));
        Header.ObjectPath = Package + TEXT(".") + Header.AssetName.ToString();
        // Drops files that LoadAsset could not open by path. "Sword.v2.json", for example, puts a
        // dot into the package name, which SplitAssetPath refuses.
        if (GetAssetFilePath(Header.ObjectPath).IsEmpty()) continue;
        // May be null, and the header is still returned, so callers have to test it. A content
        // class can be loaded by this lookup, although the listed asset itself is not.
        Header.Class = FindClassByPath(ClassPath);
        Headers.Add(std::move(Header));
    }
    return Headers;
}

FPrimaryAssetId FContentAssetLoader::ReadOwnPrimaryAssetId(const FAssetHeader& Header)
{
    UClass* Class = Header.Class;
    if (Header.bIsClassAsset || !Class || !Class->IsChildOf(UPrimaryDataAsset::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        return FPrimaryAssetId();
    }
    // A loaded asset answers for itself, with all its properties set, and no temporary object is
    // needed.
    if (const UPrimaryDataAsset* Loaded = Cast<UPrimaryDataAsset>(StaticFindObject(nullptr, nullptr, *Header.ObjectPath)))
    {
        return Loaded->GetPrimaryAssetId();
    }
    FString Package;
    FString ObjectName;
    const FString File = GetAssetFilePath(Header.ObjectPath);
    if (File.IsEmpty() || !SplitAssetPath(Header.ObjectPath, Package, ObjectName)) return FPrimaryAssetId();
    const TSharedPtr<FJsonObject> Document = ReadDocument(File);
    if (!Document) return FPrimaryAssetId();
    // The stand-in is named as the asset (ids are often made of the object's name), in a package of
    // its own outside the content, and is let go as soon as it has answered.
    UPackage* Outer = CreatePackage(*(TEXT("/Temp/PrimaryAssetScan/") + Package.Mid(GamePrefix.Len())));
    // NewObject under a name already taken would rebuild the object found there, so a leftover is
    // moved out of the way first.
    if (UObject* Stale = StaticFindObject(nullptr, Outer, *ObjectName)) Stale->Rename(nullptr, GetTransientPackage());
    UPrimaryDataAsset* StandIn = NewObject<UPrimaryDataAsset>(Outer, Class, FName(*ObjectName), RF_Transient);
    if (!StandIn) return FPrimaryAssetId();
    // Only plain values are set, so asking for an id does not pull in other assets. Where an id
    // depends on an object reference, it is made from the class's default value.
    ApplyPlainProperties(StandIn, *Document);
    // Must come before the rename below, since the id may be made from the object's name.
    const FPrimaryAssetId Id = StandIn->GetPrimaryAssetId();
    // Moving the object away frees its name for the next scan at once, without waiting for the
    // garbage collector to take it.
    StandIn->Rename(nullptr, GetTransientPackage());
    StandIn->MarkAsGarbage();
    return Id;
}

namespace
{
// Registers the content folder with the object system's asset loaders for the program's lifetime.
struct FContentAssetLoaderRegistration
{
    FContentAssetLoaderRegistration()
    {
        // The requested class is ignored: the result depends on the path alone, and a path outside
        // "/Game/" gives null.
        AddAssetLoaderHook([](UClass*, const FString& Path) { return FContentAssetLoader::LoadAsset(Path); });
    }
};
// Stays at the end of the file: objects in one source file are initialised from top to bottom, so
// GamePrefix and the other path constants are ready before the hook can be called.
const FContentAssetLoaderRegistration GContentAssetLoaderRegistration;
}
