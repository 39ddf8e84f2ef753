#pragma once

#include "CoreMinimal.h"

#include <list>
#include <unordered_map>

class FJsonValue;

// One member of a JSON object.
struct FJsonObjectMember
{
    const FString Key;
    TSharedPtr<FJsonValue> Value;
};

// The members of a JSON object, in the order they were added. Names are matched without regard
// to case, as the engine's string keys are. Adding a member whose name is already there replaces
// that member where it stands: it keeps its first position and takes the new spelling and value.
// Removing a member closes the gap; a member added later goes to the end.
//
//     for (const auto& [Key, Value] : Object->Values) ...
class FJsonObjectValues
{
    using FList = std::list<FJsonObjectMember>;

public:
    using ElementType = FJsonObjectMember;
    using iterator = FList::iterator;
    using const_iterator = FList::const_iterator;

    FJsonObjectValues() = default;
    FJsonObjectValues(const FJsonObjectValues& Other);
    FJsonObjectValues(FJsonObjectValues&& Other) noexcept;
    FJsonObjectValues& operator=(const FJsonObjectValues& Other);
    FJsonObjectValues& operator=(FJsonObjectValues&& Other) noexcept;
    ~FJsonObjectValues() = default;

    int32 Num() const { return static_cast<int32>(Members.size()); }
    bool IsEmpty() const { return Members.empty(); }

    // Sets a member: a new name goes to the end, a known one is replaced in its position.
    TSharedPtr<FJsonValue>& Add(const FString& Key, TSharedPtr<FJsonValue> Value);
    TSharedPtr<FJsonValue>& Emplace(const FString& Key, TSharedPtr<FJsonValue> Value) { return Add(Key, std::move(Value)); }
    // The member's value, adding an empty one at the end when the name is new.
    TSharedPtr<FJsonValue>& FindOrAdd(const FString& Key);

    TSharedPtr<FJsonValue>* Find(const FString& Key);
    const TSharedPtr<FJsonValue>* Find(const FString& Key) const;
    // The member's value, or null when there is no such member.
    TSharedPtr<FJsonValue> FindRef(const FString& Key) const;
    bool Contains(const FString& Key) const { return Find(Key) != nullptr; }

    // Removes the member; answers how many were removed (0 or 1).
    int32 Remove(const FString& Key);
    void Empty() { Members.clear(); Index.clear(); }
    void Reset() { Empty(); }

    // The member names in order.
    int32 GetKeys(TArray<FString>& OutKeys) const;

    iterator begin() { return Members.begin(); }
    iterator end() { return Members.end(); }
    const_iterator begin() const { return Members.begin(); }
    const_iterator end() const { return Members.end(); }

private:
    void RebuildIndex();

    FList Members;
    // Name -> member; FString hashes and compares without regard to case.
    std::unordered_map<FString, iterator> Index;
};
