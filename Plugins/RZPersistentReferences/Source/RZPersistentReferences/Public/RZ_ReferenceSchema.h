#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"

// The reflected form of one persistent-reference type of the scripts (TPersistentRef<T>,
// TActorWithComponentRef<A,C>): a struct laid out as FRZ_PersistentReference with its one SaveGame
// member Id, in the package "/Script/RZPersistentReferencesAS", named "Reference_" and the MD5 hex of
// "<object class path>|<component class path or None>", so one type has one name in every run.
class URZ_ReferenceSchema : public UScriptStruct
{
    DECLARE_CLASS(URZ_ReferenceSchema, UScriptStruct)

public:
    URZ_ReferenceSchema() = default;

    UClass* ObjectType = nullptr;
    UClass* ComponentType = nullptr;

    // The schema's name for the types.
    static FString MakeSchemaName(const UClass* ObjectType, const UClass* ComponentType);
    // The schema's name for the text "<object class path>|<component class path or None>".
    static FString MakeSchemaNameOfText(const FString& Text);
    // The schema of the types, made and kept on first need; null without an object type.
    static URZ_ReferenceSchema* FindOrCreate(UClass* ObjectType, UClass* ComponentType);
};

// The MD5 digest of bytes as 32 lower-case hexadecimal digits.
FString RZ_Md5Hex(const uint8* Data, size_t Size);
