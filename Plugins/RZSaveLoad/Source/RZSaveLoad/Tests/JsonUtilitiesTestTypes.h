#pragma once

// Reflected types and helpers shared by the conversion and layout tests.

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "RZ_JsonUtilities.h"
#include "RZ_SaveLoadObject.h"
#include "StructUtils/InstancedStruct.h"
#include "Templates/SubclassOf.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/Object.h"
#include "UObject/ScriptInterface.h"
#include "UObject/SoftObjectPtr.h"

enum class ERZJsonTestColor : uint8
{
    Red,
    Green,
    Blue = 5,
};
DECLARE_ENUM(ERZJsonTestColor)

enum ERZJsonTestPlain
{
    RZJTP_First,
    RZJTP_Second,
};
DECLARE_ENUM(ERZJsonTestPlain)

struct FRZJsonTestInner
{
    DECLARE_STRUCT(FRZJsonTestInner)

    int32 Number = 0;
    FString Label;
    // Not saved.
    int32 Scratch = 0;

    bool operator==(const FRZJsonTestInner& Other) const
    {
        return Number == Other.Number && Label.Equals(Other.Label, ESearchCase::CaseSensitive) && Scratch == Other.Scratch;
    }
};

struct FRZJsonTestPayload
{
    DECLARE_STRUCT(FRZJsonTestPayload)

    float Weight = 0.f;
    TArray<FName> Tags;
};

struct FRZJsonTestItem : FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZJsonTestItem)
    int32 Count = 0;
};

struct FRZJsonTestList : FFastArraySerializer
{
    DECLARE_STRUCT(FRZJsonTestList)
    TArray<FRZJsonTestItem> Items;
};

// The target of object references.
class URZJsonTestTarget : public UObject
{
    DECLARE_CLASS(URZJsonTestTarget, UObject)

public:
    int32 Value = 0;
};

class URZJsonTestOtherTarget : public UObject
{
    DECLARE_CLASS(URZJsonTestOtherTarget, UObject)
};

// One saved property of every kind the converters handle, and one that is not saved.
class URZJsonTestKinds : public UObject
{
    DECLARE_CLASS(URZJsonTestKinds, UObject)

public:
    bool bFlag = false;
    uint8 Bits = 0;
    int8 I8 = 0;
    uint8 U8 = 0;
    int16 I16 = 0;
    uint16 U16 = 0;
    int32 I32 = 0;
    uint32 U32 = 0;
    int64 I64 = 0;
    uint64 U64 = 0;
    float F32 = 0.f;
    double F64 = 0.0;
    ERZJsonTestColor Color = ERZJsonTestColor::Red;
    TEnumAsByte<ERZJsonTestPlain> Plain = RZJTP_First;
    FString Str;
    FText Text;
    FName Name;
    TArray<int32> IntArray;
    TSet<FName> NameSet;
    TMap<FName, int32> NameToInt;
    TMap<FString, TArray<int32>> Nested;
    TOptional<int32> MaybeInt;
    TOptional<FString> MaybeUnset;
    FRZJsonTestInner Inner;
    TArray<FRZJsonTestInner> InnerArray;
    FInstancedStruct Instanced;
    FInstancedStruct EmptyInstanced;
    TSoftObjectPtr<UObject> Soft;
    TSoftClassPtr<UObject> SoftClass;
    TSubclassOf<URZJsonTestTarget> SubClass;
    TObjectPtr<URZJsonTestTarget> Ref;
    TObjectPtr<UObject> NullRef;
    TObjectPtr<UObject> DefaultRef;
    TWeakObjectPtr<URZJsonTestTarget> Weak;
    FRZJsonTestList List;
    int32 Unsaved = 0;
};

// Containers whose keys and values are not plain: enum and object keys, an optional struct.
class URZJsonTestKeyed : public UObject
{
    DECLARE_CLASS(URZJsonTestKeyed, UObject)

public:
    TMap<ERZJsonTestColor, FString> ColorToLabel;
    TMap<TObjectPtr<URZJsonTestTarget>, int32> TargetToCount;
    TOptional<FRZJsonTestInner> MaybeInner;
};

class URZJsonTestInterface : public UInterface
{
    DECLARE_CLASS(URZJsonTestInterface, UInterface)
};
class IRZJsonTestInterface
{
    DECLARE_INTERFACE_BODY(IRZJsonTestInterface, URZJsonTestInterface)
};

DECLARE_DYNAMIC_DELEGATE_OneParam(FRZJsonTestDelegate, int32, Value);

// Kinds without a converter: they go through the text fallback.
class URZJsonTestFallback : public UObject, public IRZJsonTestInterface
{
    DECLARE_CLASS(URZJsonTestFallback, UObject)

public:
    TScriptInterface<IRZJsonTestInterface> Interface;
    FRZJsonTestDelegate Delegate;
    void OnValue(int32 Value) {}
};

// A save-load object that keeps selected objects out of its file.
class URZJsonTestScopedSaveObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(URZJsonTestScopedSaveObject, URZ_SaveLoadObject)

public:
    bool IsObjectInScope(const UObject* Object) const override { return !OutOfScope.Contains(Object); }
    TArray<const UObject*> OutOfScope;
};

namespace RZJsonTest
{
// A save-load object with a document, a registry of its own and the test classes admitted.
URZJsonTestScopedSaveObject* MakeSaveObject(URZ_SaveSubsystem* Subsystem = nullptr);
URZ_SaveSubsystem* MakeSubsystem();

// The compact text of a document and the document read back from it.
FString ToText(const TSharedPtr<FJsonObject>& Document);
TSharedPtr<FJsonObject> FromText(const FString& Text);

// Writes the struct's values into a document (record "Record" plus the layouts), passes it through
// its text and reads it back into Target with a fresh save-load object (sharing the registry).
struct FRoundTrip
{
    URZ_SaveSubsystem* Subsystem = nullptr;
    URZJsonTestScopedSaveObject* Writer = nullptr;
    URZJsonTestScopedSaveObject* Reader = nullptr;
    TSharedPtr<FJsonObject> Written;
    TSharedPtr<FJsonObject> Read;
    FString Text;

    FRoundTrip();
    // Saves Source; the document is then in Written, Text and Read.
    void Save(const UStruct* Struct, const void* Source);
    // Loads the record of Read into Target.
    void Load(const UStruct* Struct, void* Target);
    TSharedPtr<FJsonObject> Record() const { return Read->GetObjectField(TEXT("Record")); }
    const TArray<TSharedPtr<FJsonValue>>& Data() const { return Record()->GetArrayField(TEXT("Data")); }
};

// Renames a layout member of "StructLayouts" (as if the struct had been written under another path).
void RenameLayout(const TSharedPtr<FJsonObject>& Document, const UStruct* From, const UStruct* To);
}
