#pragma once

#include "UObject/UnrealType.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace UE::Net::Private
{
// One value of a property (every element of a fixed array), constructed and destroyed through it.
class FPropertyValue
{
public:
    explicit FPropertyValue(const FProperty* InProperty) : Property(InProperty)
    {
        const size_t Size = static_cast<size_t>(Property->GetSize() > 0 ? Property->GetSize() : 1);
        Data.reset(static_cast<uint8*>(::operator new(Size, std::align_val_t(Alignment))));
        std::memset(Data.get(), 0, Size);
        Property->InitializeValue(Data.get());
    }
    FPropertyValue(const FProperty* InProperty, const void* CopyFrom) : FPropertyValue(InProperty)
    {
        Property->CopyCompleteValue(Data.get(), CopyFrom);
    }
    ~FPropertyValue()
    {
        if (Data) Property->DestroyValue(Data.get());
    }
    FPropertyValue(const FPropertyValue&) = delete;
    FPropertyValue& operator=(const FPropertyValue&) = delete;

    void* Get() const { return Data.get(); }

private:
    static constexpr size_t Alignment = 16;
    struct FDeleter
    {
        void operator()(uint8* Ptr) const { ::operator delete(Ptr, std::align_val_t(Alignment)); }
    };
    const FProperty* Property;
    std::unique_ptr<uint8, FDeleter> Data;
};

// Values of several properties in one allocation (with the places of the values), each at its own
// aligned place, constructed and destroyed through its property (a slot without a property holds
// nothing).
class FPropertyValueBlock
{
public:
    FPropertyValueBlock() = default;
    ~FPropertyValueBlock() { Reset(); }
    FPropertyValueBlock(const FPropertyValueBlock&) = delete;
    FPropertyValueBlock& operator=(const FPropertyValueBlock&) = delete;

    // One slot per property; each value starts as a copy of CopyFrom's (or initialized when null).
    void Init(const std::vector<const FProperty*>& Properties, const std::vector<const void*>& CopyFrom)
    {
        Reset();
        NumSlots = Properties.size();
        if (NumSlots == 0) return;
        // The head: each slot's property and offset (-1: none); then the values.
        const size_t HeadBytes = NumSlots * sizeof(FSlot);
        size_t Size = (HeadBytes + Alignment - 1) / Alignment * Alignment;
        std::vector<FSlot> Slots(NumSlots);
        for (size_t Index = 0; Index < NumSlots; ++Index)
        {
            const FProperty* Property = Properties[Index];
            Slots[Index].Property = Property;
            if (!Property) continue;
            const size_t ValueSize = static_cast<size_t>(std::max(Property->GetSize(), 1));
            const size_t Align = std::max<size_t>(static_cast<size_t>(std::max(Property->GetMinAlignment(), 1)),
                                                  std::min<size_t>(Alignment, std::bit_ceil(ValueSize)));
            Size = (Size + Align - 1) / Align * Align;
            Slots[Index].Offset = static_cast<int64>(Size);
            Size += ValueSize;
        }
        Block.reset(static_cast<uint8*>(::operator new(Size, std::align_val_t(Alignment))));
        std::memset(Block.get(), 0, Size);
        std::memcpy(Block.get(), Slots.data(), HeadBytes);
        for (size_t Index = 0; Index < NumSlots; ++Index)
        {
            if (Slots[Index].Offset < 0) continue;
            void* Value = Block.get() + Slots[Index].Offset;
            Slots[Index].Property->InitializeValue(Value);
            if (Index < CopyFrom.size() && CopyFrom[Index]) Slots[Index].Property->CopyCompleteValue(Value, CopyFrom[Index]);
        }
    }

    // The allocation (null when empty).
    void* Data() const { return Block.get(); }

    // Null for a slot without a property.
    void* Get(size_t Index) const
    {
        const FSlot& Slot = SlotAt(Index);
        return Slot.Offset < 0 ? nullptr : Block.get() + Slot.Offset;
    }

private:
    struct FSlot
    {
        const FProperty* Property = nullptr;
        int64 Offset = -1;
    };
    const FSlot& SlotAt(size_t Index) const { return reinterpret_cast<const FSlot*>(Block.get())[Index]; }
    void Reset()
    {
        if (Block)
        {
            for (size_t Index = 0; Index < NumSlots; ++Index)
            {
                const FSlot& Slot = SlotAt(Index);
                if (Slot.Offset >= 0) Slot.Property->DestroyValue(Block.get() + Slot.Offset);
            }
        }
        Block.reset();
        NumSlots = 0;
    }
    static constexpr size_t Alignment = 16;
    struct FDeleter
    {
        void operator()(uint8* Ptr) const { ::operator delete(Ptr, std::align_val_t(Alignment)); }
    };
    size_t NumSlots = 0;
    std::unique_ptr<uint8, FDeleter> Block;
};
}
