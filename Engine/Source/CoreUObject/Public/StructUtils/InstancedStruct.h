/*
 * Holds one struct value whose type is known only at run time, as a script struct paired with a
 * raw block of memory. Construction, copying and the typed InitializeAs and Make forms all go
 * through the untyped InitializeAs, while moves hand over the two pointers without touching the
 * value. Typed reads compare the held script struct with the requested one before casting the
 * memory. Each object owns its block alone, and the destructor gives it up through Reset.
 */
#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_INSTANCEDSTRUCT_H
#define TW_COREUOBJECT_INSTANCEDSTRUCT_H

#include "UObject/Class.h"

// A value of any reflected struct, chosen at run time: the script struct and memory it owns.
// Reflected as a struct property whose Struct is FInstancedStruct's own script struct.
struct FInstancedStruct
{
    FInstancedStruct() = default;
    explicit FInstancedStruct(const UScriptStruct* InScriptStruct) { InitializeAs(InScriptStruct, nullptr); }
    // The member initializers run first, so InitializeAs starts from an empty object. An empty
    // source passes two nulls.
    FInstancedStruct(const FInstancedStruct& Other) { InitializeAs(Other.ScriptStruct, Other.Memory); }
    // Nulling the source leaves one owner of the block; otherwise both destructors would call
    // Reset on the same memory.
    FInstancedStruct(FInstancedStruct&& Other) noexcept : ScriptStruct(Other.ScriptStruct), Memory(Other.Memory)
    {
        Other.ScriptStruct = nullptr;
        Other.Memory = nullptr;
    }
    FInstancedStruct& operator=(const FInstancedStruct& Other)
    {
        // Without this test, self-assignment would hand InitializeAs its own Memory as the source
        // to copy from.
        if (this != &Other) InitializeAs(Other.ScriptStruct, Other.Memory);
        return *this;
    }
    FInstancedStruct& operator=(FInstancedStruct&& Other) noexcept
    {
        if (this != &Other)
        {
            // Must come before the pointers are overwritten, or the old value's memory would be
            // lost.
            Reset();
            ScriptStruct = Other.ScriptStruct;
            Memory = Other.Memory;
            Other.ScriptStruct = nullptr;
            Other.Memory = nullptr;
        }
        return *this;
    }
    ~FInstancedStruct() { Reset(); }

    // Holds a new value of InScriptStruct, copied from StructMemory when given (else default).
    void InitializeAs(const UScriptStruct* InScriptStruct, const uint8* StructMemory = nullptr);
    template <typename T>
    T& InitializeAs()
    {
        InitializeAs(::StaticStruct<T>(), nullptr);
        // The reference points into the owned block, so it must not be used after a Reset or a
        // move assignment to this object.
        return *reinterpret_cast<T*>(Memory);
    }
    template <typename T>
    T& InitializeAs(const T& Value)
    {
        InitializeAs(::StaticStruct<T>(), reinterpret_cast<const uint8*>(&Value));
        return *reinterpret_cast<T*>(Memory);
    }
    template <typename T>
    static FInstancedStruct Make(const T& Value)
    {
        FInstancedStruct Result;
        Result.InitializeAs<T>(Value);
        return Result;
    }
    template <typename T>
    static FInstancedStruct Make()
    {
        FInstancedStruct Result;
        Result.InitializeAs<T>();
        return Result;
    }

    void Reset();
    bool IsValid() const { return ScriptStruct && Memory; }
    const UScriptStruct* GetScriptStruct() const { return ScriptStruct; }
    const uint8* GetMemory() const { return Memory; }
    uint8* GetMutableMemory() { return Memory; }

    // The value when it is a T (or derives from it); checked.
    template <typename T>
    const T& Get() const
    {
        const T* Ptr = GetPtr<T>();
        checkf(Ptr, "FInstancedStruct does not hold the requested type");
        return *Ptr;
    }
    template <typename T>
    T& GetMutable()
    {
        T* Ptr = GetMutablePtr<T>();
        checkf(Ptr, "FInstancedStruct does not hold the requested type");
        return *Ptr;
    }
    template <typename T>
    const T* GetPtr() const
    {
        // A held struct also answers for its parents: with B derived from A, a held B gives a
        // pointer for A and for B, but null for an unrelated C. The cast applies no offset, so the
        // parent part has to start at the block's first byte.
        return ScriptStruct && Memory && ScriptStruct->IsChildOf(::StaticStruct<T>()) ? reinterpret_cast<const T*>(Memory) : nullptr;
    }
    template <typename T>
    T* GetMutablePtr()
    {
        return ScriptStruct && Memory && ScriptStruct->IsChildOf(::StaticStruct<T>()) ? reinterpret_cast<T*>(Memory) : nullptr;
    }

    bool Identical(const FInstancedStruct* Other, uint32 PortFlags) const;
    friend bool operator==(const FInstancedStruct& A, const FInstancedStruct& B) { return A.Identical(&B, 0); }

    // Text: "()" when empty, else "(Struct=<path>,Value=(...))".
    bool ExportTextItem(FString& ValueStr, const FInstancedStruct& DefaultValue, UObject* Parent, int32 PortFlags,
                        UObject* ExportRootScope) const;
    bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);
    void AddStructReferencedObjects(FReferenceCollector& Collector);

    DECLARE_STRUCT(FInstancedStruct)

private:
    // Describes what Memory contains, so the two change together; both null means empty.
    const UScriptStruct* ScriptStruct = nullptr;
    uint8* Memory = nullptr;
};

#endif
