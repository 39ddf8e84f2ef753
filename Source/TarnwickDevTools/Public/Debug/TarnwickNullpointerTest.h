#pragma once

#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "Debug/TarnwickGameStateActorComponent.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <vector>

// The object the pointer test page holds in its pointers.
class UObjectPointerTest : public UObject
{
    DECLARE_CLASS(UObjectPointerTest, UObject)

public:
    UObjectPointerTest() = default;
};

// One object held three ways: traced by the collector (when the struct itself is reflected where it
// is held), raw and weak.
struct FIsPointerValidStruct
{
    DECLARE_STRUCT(FIsPointerValidStruct)

    TObjectPtr<UObject> PointerWithUproperty;
    UObject* PointerNoUproperty = nullptr;
    TWeakObjectPtr<UObject> PointerWeakObject;
};

// A developer page on the debug menu that shows how object pointers held in different ways survive
// garbage collection, with buttons that create, destroy or clear them and force a collection.
//
// The untraced raw pointers may point at freed memory after a collection, and a new object may be
// made at the same address: their validity is decided by the object array's slot and serial number
// noted when the pointer was set, never by reading through the pointer or comparing addresses.
class UTarnwickNullpointerTest : public UTarnwickGameStateActorComponent, public ITarnwickDebugMenu
{
    DECLARE_CLASS(UTarnwickNullpointerTest, UTarnwickGameStateActorComponent)

public:
    UTarnwickNullpointerTest() = default;

    void BeginPlay() override;

    FDebugData GetDebugData() override;
    void OnDebugButtonPressed(const FDebugButtonData& Button) override;

    TObjectPtr<UObject> PointerWithUproperty_UCLASS;
    UObject* PointerNoUproperty_UCLASS = nullptr;
    FIsPointerValidStruct StructWithUproperty;
    FIsPointerValidStruct StructNoUproperty;
    // Every test object made, never read through.
    std::vector<UObject*> CreatedObjects;

    // Whether the untraced pointer held at Slot, now Value, still names the live, valid object it was
    // set to.
    bool IsUntracedPointerValid(const void* Slot, const UObject* Value) const;

private:
    void NewPointer();
    // The object array's slot and serial of the object each untraced pointer was last set to.
    struct FUntracedIdentity
    {
        const void* Slot = nullptr;
        const UObject* SetTo = nullptr;
        FWeakObjectPtr Identity;
    };
    void NoteUntraced(const void* Slot, const UObject* Value);
    TArray<FUntracedIdentity> UntracedIdentities;
};
