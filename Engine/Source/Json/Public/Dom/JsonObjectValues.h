#pragma once

#include "CoreMinimal.h"

#include <list>
#include <string_view>
#include <vector>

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
//
// Members live in a list, so iterators and references to a member stay valid until that member
// is removed. Small objects find names by a scan; beyond a few members a hash index over the
// case-folded names is kept alongside.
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
    TSharedPtr<FJsonValue>& Add(FString&& Key, TSharedPtr<FJsonValue> Value);
    TSharedPtr<FJsonValue>& Emplace(const FString& Key, TSharedPtr<FJsonValue> Value) { return Add(Key, std::move(Value)); }
    TSharedPtr<FJsonValue>& Emplace(FString&& Key, TSharedPtr<FJsonValue> Value) { return Add(std::move(Key), std::move(Value)); }
    // The member's value, adding an empty one at the end when the name is new.
    TSharedPtr<FJsonValue>& FindOrAdd(const FString& Key);

    TSharedPtr<FJsonValue>* Find(const FString& Key);
    const TSharedPtr<FJsonValue>* Find(const FString& Key) const;
    // The member's value, or null when there is no such member.
    TSharedPtr<FJsonValue> FindRef(const FString& Key) const;
    bool Contains(const FString& Key) const { return Find(Key) != nullptr; }

    // Removes the member; answers how many were removed (0 or 1).
    int32 Remove(const FString& Key);
    void Empty() { Members.clear(); Index.clear(); IndexCount = 0; }
    void Reset() { Empty(); }

    // The member names in order.
    int32 GetKeys(TArray<FString>& OutKeys) const;

    iterator begin() { return Members.begin(); }
    iterator end() { return Members.end(); }
    const_iterator begin() const { return Members.begin(); }
    const_iterator end() const { return Members.end(); }

private:
    // One slot of the open-addressing index (linear probing); an empty slot has no member.
    struct FSlot
    {
        iterator Member;
        uint32 Hash = 0;
        bool bUsed = false;
    };

    // Objects up to this many members are searched by a scan and keep no index.
    static constexpr size_t ScanLimit = 16;

    template <typename KeyT>
    TSharedPtr<FJsonValue>& AddImpl(KeyT&& Key, TSharedPtr<FJsonValue>&& Value);
    iterator FindMember(std::string_view Key) const;
    bool HasIndex() const { return !Index.empty(); }
    void RebuildIndex();
    void IndexInsert(iterator Member, uint32 Hash);
    // Drops the index slot of Member, whose name hashes to Hash.
    void IndexErase(iterator Member, uint32 Hash);
    void IndexReplace(iterator From, iterator To, uint32 Hash);
    size_t FindSlot(std::string_view Key, uint32 Hash) const;
    void GrowIndexFor(size_t Count);

    FList Members;
    std::vector<FSlot> Index;
    size_t IndexCount = 0;
};
