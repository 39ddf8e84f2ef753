#pragma once

// The script map template "map<K, V>": the script form of a TMap. Pairs keep the order they were
// added in (a removal closes the gap); keys are compared by value for numbers and enums, by
// identity for handles, and through the key type's opEquals (or opCmp) for value types.
//
//   map<FName, int> Ages;
//   Ages[FName("Pip")] = 3;                              // adds the key when missing
//   int Age; if (Ages.Find(FName("Pip"), Age)) ...    // Age is the default value when missing
//   for (uint I = 0; I < Ages.Num(); ++I) Log(Ages.GetKey(I).ToString() + ": " + Ages.GetValue(I));

#include <angelscript.h>

namespace AngelScript
{
class CScriptArray;
}

namespace TW::Script
{
class FScriptMapObject
{
public:
    // A new empty map of the type "map<K, V>", counted once.
    static FScriptMapObject* Create(AngelScript::asITypeInfo* MapType);

    void AddRef() const { ++RefCount; }
    void Release() const;
    int GetRefCount() const { return RefCount; }

    AngelScript::asITypeInfo* GetMapType() const { return MapType; }
    unsigned Num() const;
    // The keys and values in order; a value lies at the index of its key. The element pointers are
    // those of CScriptArray::At (a handle's slot, an object itself, a number's storage).
    AngelScript::CScriptArray* GetKeyArray() const { return Keys; }
    AngelScript::CScriptArray* GetValueArray() const { return Values; }

    // The index of the key (element form as above), or -1; CompareFailed with a script error raised
    // when the keys cannot be compared.
    static constexpr int CompareFailed = -2;
    int FindIndex(const void* Key) const;
    // Sets the value under the key, adding the pair when the key is new; the pair's index.
    int Add(const void* Key, const void* Value);
    // The index of the key, added with a default value when missing.
    int FindOrAdd(const void* Key);
    bool Remove(const void* Key);
    void Empty();
    void CopyFrom(const FScriptMapObject& Other);

private:
    explicit FScriptMapObject(AngelScript::asITypeInfo* InMapType);
    ~FScriptMapObject();

    AngelScript::asITypeInfo* MapType = nullptr;
    AngelScript::CScriptArray* Keys = nullptr;
    AngelScript::CScriptArray* Values = nullptr;
    mutable int RefCount = 1;
};

// Registers "map<class K, class V>" (after the array add-on).
void RegisterScriptMap(AngelScript::asIScriptEngine* Engine);
}
