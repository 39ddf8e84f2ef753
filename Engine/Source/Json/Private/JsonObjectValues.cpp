/*
 * Keeps the members of a JSON object in one array in the order they were added, and finds them by
 * name without regard to case. Small objects are scanned; once there are more than ScanLimit
 * members, an open-addressing index maps name hashes to positions in the array. The index holds
 * positions and no names, so additions and removals must keep both in step. Equal names must also
 * hash alike, so HashName and NamesEqual have to agree on what folding means.
 */
#include "Dom/JsonObjectValues.h"

#include "Dom/JsonValue.h"
#include "Internationalization/TextCase.h"

#include <algorithm>
#include <cstring>

namespace
{
// Copies a byte into all eight lanes of a word, so that one operation treats eight characters at
// once.
constexpr uint64 RepeatByte(uint8 Byte) { return 0x0101010101010101ull * Byte; }

// Eight bytes with the ASCII capitals turned into small letters; every other byte (UTF-8 ones
// included) stays as it is. Names with letters beyond ASCII are folded whole first.
inline uint64 FoldWord(uint64 Word)
{
    // Dropping the top bit of each byte leaves room for the sums below: at most 0x7F + 0x3F =
    // 0xBE, so no carry reaches the neighbouring byte.
    const uint64 Heptets = Word & RepeatByte(0x7F);
    const uint64 AboveZ = Heptets + RepeatByte(0x7F - 'Z');
    const uint64 AtLeastA = Heptets + RepeatByte(0x80 - 'A');
    // Adding 0x3F sets a byte's top bit from 'A' on, adding 0x25 from the one after 'Z' on, so the
    // two differ only for capitals. ~Word leaves out bytes beyond ASCII.
    const uint64 Upper = ~Word & (AtLeastA ^ AboveZ) & RepeatByte(0x80);
    // The mark 0x80 shifted by two is 0x20, the distance between the cases: 'A' 0x41 becomes 0x61,
    // 'a'.
    return Word | (Upper >> 2);
}

// memcpy because a name's bytes need not be aligned for a 64-bit read.
inline uint64 LoadWord(const char* Bytes)
{
    uint64 Word;
    std::memcpy(&Word, Bytes, sizeof(Word));
    return Word;
}

// Count must be below 8. The bytes not read stay zero, so equal tails give equal words and nothing
// past the name is touched.
inline uint64 LoadTail(const char* Bytes, size_t Count)
{
    uint64 Word = 0;
    std::memcpy(&Word, Bytes, Count);
    return Word;
}

uint32 HashAsciiFoldedName(std::string_view Name);

// A hash of the case-folded name: names equal without regard to case hash alike.
uint32 HashName(std::string_view Name)
{
    if (TW::TextCase::HasNonAscii(Name)) return HashAsciiFoldedName(TW::TextCase::Folded(Name));
    return HashAsciiFoldedName(Name);
}

uint32 HashAsciiFoldedName(std::string_view Name)
{
    constexpr uint64 Multiplier = 0x9E3779B97F4A7C15ull;
    // The length goes into the start value, since a zero-padded tail alone would not tell a name
    // from the same name followed by zero bytes.
    uint64 Hash = 0xCBF29CE484222325ull ^ Name.size();
    const char* Bytes = Name.data();
    size_t Left = Name.size();
    // A name of 11 bytes takes one round here and leaves a tail of 3.
    for (; Left >= 8; Left -= 8, Bytes += 8)
    {
        Hash = (Hash ^ FoldWord(LoadWord(Bytes))) * Multiplier;
        // Multiplication carries bits only upwards; the shift brings high ones down again for the
        // next round.
        Hash ^= Hash >> 29;
    }
    if (Left > 0)
    {
        Hash = (Hash ^ FoldWord(LoadTail(Bytes, Left))) * Multiplier;
    }
    // Only the low half is returned, so the high half is mixed into it first.
    Hash ^= Hash >> 32;
    return static_cast<uint32>(Hash);
}

// The same test as FString::Equals with ESearchCase::IgnoreCase.
bool NamesEqual(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
    {
        return false;
    }
    const char* PA = A.data();
    const char* PB = B.data();
    size_t Left = A.size();
    for (; Left >= 8; Left -= 8, PA += 8, PB += 8)
    {
        const uint64 WA = LoadWord(PA);
        const uint64 WB = LoadWord(PB);
        if (WA != WB && FoldWord(WA) != FoldWord(WB))
        {
            // One differing word decides the whole comparison. If it is pure ASCII in both names
            // they differ; otherwise the full Unicode comparison of the complete names has the
            // last word.
            return ((WA | WB) & RepeatByte(0x80)) != 0 && TW::TextCase::EqualsIgnoreCase(A, B);
        }
    }
    if (Left == 0)
    {
        return true;
    }
    const uint64 TA = LoadTail(PA, Left);
    const uint64 TB = LoadTail(PB, Left);
    return FoldWord(TA) == FoldWord(TB) || (((TA | TB) & RepeatByte(0x80)) != 0 && TW::TextCase::EqualsIgnoreCase(A, B));
}
}

FJsonObjectValues::FJsonObjectValues(FJsonObjectValues&& Other) noexcept
    : Members(std::move(Other.Members)), IndexWords(std::move(Other.IndexWords))
{
    // Members and index must leave together: positions left behind would point into an array that
    // is empty.
    Other.Empty();
}

FJsonObjectValues& FJsonObjectValues::operator=(FJsonObjectValues&& Other) noexcept
{
    if (this != &Other)
    {
        Members = std::move(Other.Members);
        IndexWords = std::move(Other.IndexWords);
        Other.Empty();
    }
    return *this;
}

void FJsonObjectValues::Reserve(int32 Count)
{
    if (Count <= 0)
    {
        return;
    }
    Members.reserve(static_cast<size_t>(Count));
    // An index not built yet is sized by the members' capacity when the object outgrows a scan.
    if (HasIndex())
    {
        GrowIndexFor(static_cast<size_t>(Count));
    }
}

// --- Index --------------------------------------------------------------------------------------

void FJsonObjectValues::RebuildIndex()
{
    // The old entries must go first, or GrowIndexFor would carry them over and the loop below
    // would enter them a second time.
    IndexWords.clear();
    if (Members.size() <= ScanLimit)
    {
        return;
    }
    // Sized by capacity, so that members already reserved for do not make the index grow again: a
    // capacity of 1000 gives 2048 slots at once.
    GrowIndexFor(std::max(Members.size(), Members.capacity()));
    for (size_t Position = 0; Position < Members.size(); ++Position)
    {
        IndexInsert(static_cast<uint32>(Position), HashName(Members[Position].Key.View()));
    }
}

void FJsonObjectValues::GrowIndexFor(size_t Count)
{
    // At most half full, so that probes stay short.
    if (Count * 2 <= NumSlots())
    {
        return;
    }
    // A power of two, because probes wrap with a mask. 64 slots serve 32 members; the 33rd needs
    // 66 and gets 128.
    size_t Capacity = 64;
    while (Capacity < Count * 2)
    {
        Capacity *= 2;
    }
    if (Capacity <= NumSlots())
    {
        return;
    }
    // The members indexed so far go into the larger index; their hashes come from their names.
    const std::vector<uint32> Old = std::move(IndexWords);
    // One block holds a tag byte per slot and then a 32-bit position per slot: 64 slots take 16 +
    // 64 = 80 words, and 80 / 5 * 4 gives the 64 back.
    const size_t OldSlots = Old.size() / 5 * 4;
    const uint8* OldTags = reinterpret_cast<const uint8*>(Old.data());
    const uint32* OldPositions = Old.data() + OldSlots / 4;
    // Zeroed because tag 0 marks a free slot.
    IndexWords.assign(Capacity / 4 + Capacity, 0);
    for (size_t Slot = 0; Slot < OldSlots; ++Slot)
    {
        if (OldTags[Slot] != 0)
        {
            IndexInsert(OldPositions[Slot], HashName(Members[OldPositions[Slot]].Key.View()));
        }
    }
}

// Does not look for an equal name; the caller has made sure there is none. The probe ends only
// because the index is kept at most half full.
void FJsonObjectValues::IndexInsert(uint32 Position, uint32 Hash)
{
    const size_t Mask = NumSlots() - 1;
    uint8* SlotTags = Tags();
    size_t Pos = Hash & Mask;
    while (SlotTags[Pos] != 0)
    {
        Pos = (Pos + 1) & Mask;
    }
    SlotTags[Pos] = TagOf(Hash);
    Positions()[Pos] = Position;
}

// Returns NumSlots() when the name is absent. The first free slot ends the search, which holds
// only while runs have no holes; IndexErase sees to that. Comparing tags first spares most name
// comparisons.
size_t FJsonObjectValues::FindSlot(std::string_view Key, uint32 Hash) const
{
    const size_t Mask = NumSlots() - 1;
    const uint8* SlotTags = Tags();
    const uint32* SlotPositions = Positions();
    const uint8 Tag = TagOf(Hash);
    for (size_t Pos = Hash & Mask;; Pos = (Pos + 1) & Mask)
    {
        const uint8 SlotTag = SlotTags[Pos];
        if (SlotTag == 0)
        {
            return NumSlots();
        }
        if (SlotTag == Tag && NamesEqual(Members[SlotPositions[Pos]].Key.View(), Key))
        {
            return Pos;
        }
    }
}

// Must run while the member is still in Members, as it hashes names through the old positions. The
// position has to be in the index, since the first loop stops only when it meets it.
void FJsonObjectValues::IndexErase(uint32 Position, uint32 Hash)
{
    const size_t Mask = NumSlots() - 1;
    uint8* SlotTags = Tags();
    uint32* SlotPositions = Positions();
    size_t Pos = Hash & Mask;
    while (SlotTags[Pos] == 0 || SlotPositions[Pos] != Position)
    {
        Pos = (Pos + 1) & Mask;
    }
    // Backward-shift deletion: pull later slots of the same run into the gap, so that no probe
    // sequence is broken and no tombstones are needed.
    size_t Gap = Pos;
    for (size_t Next = (Gap + 1) & Mask; SlotTags[Next] != 0; Next = (Next + 1) & Mask)
    {
        // With the gap at 5 and the next slot 7, an entry whose home is 6 stays, as its probe
        // never crosses the gap; one at home in 5 moves. Across the end, with the gap at 63 and
        // next 1, home 0 stays and home 62 moves.
        const size_t Home = HashName(Members[SlotPositions[Next]].Key.View()) & Mask;
        // The slot may move into the gap when its home is not within (Gap, Next].
        const bool bHomeAfterGap = Gap <= Next ? (Home > Gap && Home <= Next) : (Home > Gap || Home <= Next);
        if (!bHomeAfterGap)
        {
            SlotTags[Gap] = SlotTags[Next];
            SlotPositions[Gap] = SlotPositions[Next];
            Gap = Next;
        }
    }
    SlotTags[Gap] = 0;
    // The members after the removed one move down by one.
    if (Position + 1 == Members.size())
    {
        return;
    }
    // Removing position 3 of 10 turns positions 4 to 9 into 3 to 8. This walks the whole index,
    // which removing the last member avoids.
    for (size_t Slot = 0; Slot <= Mask; ++Slot)
    {
        if (SlotTags[Slot] != 0 && SlotPositions[Slot] > Position)
        {
            --SlotPositions[Slot];
        }
    }
}

// Returns Members.size() for a name that is not there.
size_t FJsonObjectValues::FindPosition(std::string_view Key) const
{
    if (HasIndex())
    {
        const size_t Pos = FindSlot(Key, HashName(Key));
        return Pos == NumSlots() ? Members.size() : Positions()[Pos];
    }
    for (size_t Position = 0; Position < Members.size(); ++Position)
    {
        if (NamesEqual(Members[Position].Key.View(), Key))
        {
            return Position;
        }
    }
    return Members.size();
}

// --- Members ------------------------------------------------------------------------------------

template <typename KeyT>
TSharedPtr<FJsonValue>& FJsonObjectValues::AddImpl(KeyT&& Key, TSharedPtr<FJsonValue>&& Value)
{
    const bool bIndexed = HasIndex();
    // Hashed once for both search and insertion, and before the key may be moved away.
    const uint32 Hash = bIndexed ? HashName(Key.View()) : 0;
    size_t Position = Members.size();
    if (bIndexed)
    {
        const size_t Slot = FindSlot(Key.View(), Hash);
        if (Slot != NumSlots())
        {
            Position = Positions()[Slot];
        }
    }
    else
    {
        Position = FindPosition(Key.View());
    }
    if (Position == Members.size())
    {
        if (Members.size() == Members.capacity())
        {
            const size_t Capacity = Members.capacity();
            Members.reserve(Capacity < FirstCapacity ? FirstCapacity : Capacity < SecondCapacity ? SecondCapacity : Capacity * 2);
        }
        Members.push_back(FJsonObjectMember{std::forward<KeyT>(Key), std::move(Value)});
        if (bIndexed)
        {
            // Growing carries over only what the index already held, so the new member is entered
            // afterwards, into the final table.
            GrowIndexFor(Members.size());
            IndexInsert(static_cast<uint32>(Position), Hash);
        }
        else if (Members.size() > ScanLimit)
        {
            // Covers the member just added too, so no separate insertion follows.
            RebuildIndex();
        }
        // The reference holds until the array reallocates or a removal shifts its members.
        return Members.back().Value;
    }
    FJsonObjectMember& Member = Members[Position];
    if (!Member.Key.Equals(Key, ESearchCase::CaseSensitive))
    {
        // Same name in other letters: the member takes the new spelling where it stands. The
        // spellings fold alike, so the index slot stays as it is.
        Member.Key = std::forward<KeyT>(Key);
    }
    Member.Value = std::move(Value);
    return Member.Value;
}

TSharedPtr<FJsonValue>& FJsonObjectValues::Add(const FString& Key, TSharedPtr<FJsonValue> Value)
{
    return AddImpl(Key, std::move(Value));
}

TSharedPtr<FJsonValue>& FJsonObjectValues::Add(FString&& Key, TSharedPtr<FJsonValue> Value)
{
    return AddImpl(std::move(Key), std::move(Value));
}

// A new member starts with an empty pointer, which callers are expected to fill through the
// reference.
TSharedPtr<FJsonValue>& FJsonObjectValues::FindOrAdd(const FString& Key)
{
    if (TSharedPtr<FJsonValue>* Existing = Find(Key))
    {
        return *Existing;
    }
    return Add(Key, nullptr);
}

TSharedPtr<FJsonValue>* FJsonObjectValues::Find(const FString& Key)
{
    const size_t Position = FindPosition(Key.View());
    return Position == Members.size() ? nullptr : &Members[Position].Value;
}

const TSharedPtr<FJsonValue>* FJsonObjectValues::Find(const FString& Key) const
{
    const size_t Position = FindPosition(Key.View());
    return Position == Members.size() ? nullptr : &Members[Position].Value;
}

// An empty result means either no such member or one without a value; Find tells them apart.
TSharedPtr<FJsonValue> FJsonObjectValues::FindRef(const FString& Key) const
{
    const TSharedPtr<FJsonValue>* Found = Find(Key);
    return Found ? *Found : nullptr;
}

int32 FJsonObjectValues::Remove(const FString& Key)
{
    const size_t Position = FindPosition(Key.View());
    if (Position == Members.size())
    {
        return 0;
    }
    if (HasIndex())
    {
        // The index goes first, while positions and names still match the array. It stays in place
        // even if few members remain.
        IndexErase(static_cast<uint32>(Position), HashName(Members[Position].Key.View()));
    }
    // Closes the gap instead of swapping in the last member, which keeps the order of the others.
    Members.erase(Members.begin() + static_cast<std::ptrdiff_t>(Position));
    return 1;
}

// Replaces the contents of OutKeys with the names in member order, each in the spelling last set.
int32 FJsonObjectValues::GetKeys(TArray<FString>& OutKeys) const
{
    OutKeys.Reset();
    OutKeys.Reserve(Num());
    for (const FJsonObjectMember& Member : Members)
    {
        OutKeys.Add(Member.Key);
    }
    return OutKeys.Num();
}
