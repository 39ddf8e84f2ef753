#pragma once

#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "Debug/TarnwickGameStateActorComponent.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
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
// The untraced raw pointers may point at freed memory after a collection: their validity is decided
// by looking the address up among the live test objects, never by reading through the pointer.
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

private:
    void NewPointer();
};
