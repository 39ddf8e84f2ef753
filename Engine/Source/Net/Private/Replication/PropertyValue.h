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

// Where each of several properties' values lies in a block of them (each at its own aligned place;
// a slot without a property holds nothing). One is shared by every block of the same properties.
class FPropertyValuePlaces
{
public:
    explicit FPropertyValuePlaces(const std::vector<const FProperty*>& Properties)
    {
        Slots.resize(Properties.size());
        for (size_t Index = 0; Index < Properties.size(); ++Index)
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
    }

    struct FSlot
    {
        const FProperty* Property = nullptr;
        int64 Offset = -1;
    };
    size_t Num() const { return Slots.size(); }
    const FSlot& operator[](size_t Index) const { return Slots[Index]; }
    // The bytes of a block of them.
    size_t GetSize() const { return Size; }
    static constexpr size_t Alignment = 16;

private:
    std::vector<FSlot> Slots;
    size_t Size = 0;
};

// Values of several properties in one allocation of their own, placed as FPropertyValuePlaces says,
// constructed and destroyed through their properties.
class FPropertyValueBlock
{
public:
    FPropertyValueBlock() = default;
    ~FPropertyValueBlock() { Reset(); }
    FPropertyValueBlock(const FPropertyValueBlock&) = delete;
    FPropertyValueBlock& operator=(const FPropertyValueBlock&) = delete;

    // One value per slot of InPlaces; each starts as a copy of CopyFrom's (or initialized when null).
    void Init(std::shared_ptr<const FPropertyValuePlaces> InPlaces, const std::vector<const void*>& CopyFrom)
    {
        Reset();
        Places = std::move(InPlaces);
        if (!Places || Places->Num() == 0) return;
        const size_t Size = std::max<size_t>(Places->GetSize(), 1);
        Block.reset(static_cast<uint8*>(::operator new(Size, std::align_val_t(Alignment))));
        std::memset(Block.get(), 0, Size);
        for (size_t Index = 0; Index < Places->Num(); ++Index)
        {
            const FPropertyValuePlaces::FSlot& Slot = (*Places)[Index];
            if (Slot.Offset < 0) continue;
            void* Value = Block.get() + Slot.Offset;
            Slot.Property->InitializeValue(Value);
            if (Index < CopyFrom.size() && CopyFrom[Index]) Slot.Property->CopyCompleteValue(Value, CopyFrom[Index]);
        }
    }

    void* Data() const { return Block.get(); }
    // The block's bytes (the values).
    size_t GetSize() const { return Block ? Places->GetSize() : 0; }
    // Where its values lie (null before Init).
    const std::shared_ptr<const FPropertyValuePlaces>& GetPlaces() const { return Places; }

    void* Get(size_t Index) const
    {
        const FPropertyValuePlaces::FSlot& Slot = (*Places)[Index];
        return Slot.Offset < 0 ? nullptr : Block.get() + Slot.Offset;
    }

private:
    void Reset()
    {
        if (Block)
        {
            for (size_t Index = 0; Index < Places->Num(); ++Index)
            {
                const FPropertyValuePlaces::FSlot& Slot = (*Places)[Index];
                if (Slot.Offset >= 0) Slot.Property->DestroyValue(Block.get() + Slot.Offset);
            }
        }
        Block.reset();
        Places.reset();
    }
    static constexpr size_t Alignment = FPropertyValuePlaces::Alignment;
    struct FDeleter
    {
        void operator()(uint8* Ptr) const { ::operator delete(Ptr, std::align_val_t(Alignment)); }
    };
    std::shared_ptr<const FPropertyValuePlaces> Places;
    std::unique_ptr<uint8, FDeleter> Block;
};
}
