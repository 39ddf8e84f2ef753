#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonBlockPool.h"

#include <string_view>
#include <vector>

class FJsonValue;

// One member of a JSON object. The name is fixed once the member is added: change a member's
// name through Add or Remove, never through an iterator.
struct FJsonObjectMember
{
    FString Key;
    TSharedPtr<FJsonValue> Value;
};

// The members of a JSON object, in the order they were added. Names are matched without regard
// to case, as the engine's string keys are. Adding a member whose name is already there replaces
// that member where it stands: it keeps its first position and takes the new spelling and value.
// Removing a member closes the gap; a member added later goes to the end.
//
//     for (const auto& [Key, Value] : Object->Values) ...
//
// Members are kept side by side in one array, as the engine's maps keep theirs: iterators and
// references to members stay valid until the next member is added or removed. Small objects find
// names by a scan; beyond a few members a hash index over the case-folded names is kept alongside.
class FJsonObjectValues
{
    using FStorage = std::vector<FJsonObjectMember, TW::Json::TJsonPoolAllocator<FJsonObjectMember>>;

public:
    using ElementType = FJsonObjectMember;
    using iterator = FStorage::iterator;
    using const_iterator = FStorage::const_iterator;

    FJsonObjectValues() = default;
    FJsonObjectValues(const FJsonObjectValues& Other) = default;
    FJsonObjectValues(FJsonObjectValues&& Other) noexcept;
    FJsonObjectValues& operator=(const FJsonObjectValues& Other) = default;
    FJsonObjectValues& operator=(FJsonObjectValues&& Other) noexcept;
    ~FJsonObjectValues() = default;

    int32 Num() const { return static_cast<int32>(Members.size()); }
    bool IsEmpty() const { return Members.empty(); }
    // Makes room for Count members, so that adding up to that many allocates nothing more.
    void Reserve(int32 Count);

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
    void Empty() { Members.clear(); IndexWords.clear(); }
    void Reset() { Empty(); }

    // The member names in order.
    int32 GetKeys(TArray<FString>& OutKeys) const;

    iterator begin() { return Members.begin(); }
    iterator end() { return Members.end(); }
    const_iterator begin() const { return Members.begin(); }
    const_iterator end() const { return Members.end(); }

private:
    // The index is open addressing with linear probing over two arrays in one block: per slot a
    // tag (0 when the slot is empty, else 0x80 with seven bits of the name's hash) and the
    // member's position. Probes read the small tag array; a position, and its member's name, only
    // where a tag matches. Large documents add members in random slots, and the tags stay in the
    // cache. The block holds Slots / 4 words of tags, then Slots words of positions.
    static uint8 TagOf(uint32 Hash) { return static_cast<uint8>(0x80u | (Hash >> 25)); }
    size_t NumSlots() const { return IndexWords.size() / 5 * 4; }
    uint8* Tags() { return reinterpret_cast<uint8*>(IndexWords.data()); }
    const uint8* Tags() const { return reinterpret_cast<const uint8*>(IndexWords.data()); }
    uint32* Positions() { return IndexWords.data() + NumSlots() / 4; }
    const uint32* Positions() const { return IndexWords.data() + NumSlots() / 4; }

    // Objects up to this many members are searched by a scan and keep no index.
    static constexpr size_t ScanLimit = 16;
    // The room an object makes for its members as it grows: most objects of a document hold one
    // or two members, records up to five; these fit the pool's blocks.
    static constexpr size_t FirstCapacity = 2;
    static constexpr size_t SecondCapacity = 5;

    template <typename KeyT>
    TSharedPtr<FJsonValue>& AddImpl(KeyT&& Key, TSharedPtr<FJsonValue>&& Value);
    // The position of the member with this name, or Members.size().
    size_t FindPosition(std::string_view Key) const;
    bool HasIndex() const { return !IndexWords.empty(); }
    void RebuildIndex();
    void IndexInsert(uint32 Position, uint32 Hash);
    // Drops the index slot of the member at Position, whose name hashes to Hash.
    void IndexErase(uint32 Position, uint32 Hash);
    // The slot of the member with this name, or NumSlots().
    size_t FindSlot(std::string_view Key, uint32 Hash) const;
    void GrowIndexFor(size_t Count);

    FStorage Members;
    std::vector<uint32> IndexWords;
};
