#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// The kind of a saved object (exactly one bit per object record's "Type"), and the masks with which
// save-load objects choose the kinds they write.
enum class ERZ_ObjectFlag : int32
{
    None = 0,
    Object = 1,
    // No object is classified as a placed actor: actors that came with their level are recognised by
    // their saved "Name".
    PlacedActor = 2,
    SpawnedActor = 4,
    Component = 8,
    EngineSubsystem = 16,
    GameInstanceSubsystem = 32,
    WorldSubsystem = 64,
    GameMode = 128,
    GameState = 256,
    GameSession = 512,
    GameInstance = 1024,
    PlayerState = 2048,
    PlayerController = 4096,
    PlayerCharacter = 8192,
    AIPawn = 16384,
    LocalPlayer = 32768,
    SaveLoadObject = 65536,

    // Masks. SaveAll is a sentinel: a saved-object mask of exactly 255 writes every kind, the higher
    // bits included.
    SaveAll = 255,
    Actors = 6,
    Subsystem = 112,
    Singleton = 2032,
    GameObjects = 2047,
    PlayerObjects = 14345,
};
TW_UOBJECT_ENUM_FLAGS(ERZ_ObjectFlag)
DECLARE_ENUM(ERZ_ObjectFlag)

// True when the mask and the kind share a bit.
constexpr bool RZ_HasAnyObjectFlag(int32 Mask, ERZ_ObjectFlag Kind)
{
    return (Mask & static_cast<int32>(Kind)) != 0;
}
