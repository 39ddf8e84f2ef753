#pragma once

#include "CoreMinimal.h"
#include "UObject/ReflectionBuilder.h"

// A key, button or axis of an input device, by name ("W", "SpaceBar", "Mouse2D").
struct FKey
{
    DECLARE_STRUCT(FKey)

    FKey() = default;
    explicit FKey(FName InName) : KeyName(InName) {}
    explicit FKey(const TCHAR* InName) : KeyName(InName) {}

    bool IsValid() const { return !KeyName.IsNone(); }
    FName GetFName() const { return KeyName; }
    // Buttons and sticks of a gamepad: the keys named "Gamepad_...".
    bool IsGamepadKey() const { return KeyName.ToString().StartsWith(TEXT("Gamepad_"), ESearchCase::CaseSensitive); }
    FString ToString() const { return KeyName.ToString(); }
    // The name shown to players: the key's name, long or short alike (no device names its keys here).
    FText GetDisplayName(bool bLongDisplayName = true) const { return FText::FromString(KeyName.ToString()); }

    friend bool operator==(const FKey& A, const FKey& B) { return A.KeyName == B.KeyName; }
    friend bool operator!=(const FKey& A, const FKey& B) { return !(A == B); }
    friend uint32 GetTypeHash(const FKey& Key) { return GetTypeHash(Key.KeyName); }

    FName KeyName;
};

// The keys the game's content and tests name.
struct EKeys
{
    // Every key the engine knows, in declaration order.
    static void GetAllKeys(TArray<FKey>& OutKeys);

    static const FKey W;
    static const FKey A;
    static const FKey S;
    static const FKey D;
    static const FKey E;
    static const FKey Q;
    static const FKey F;
    static const FKey SpaceBar;
    static const FKey LeftShift;
    static const FKey LeftControl;
    static const FKey LeftMouseButton;
    static const FKey RightMouseButton;
    static const FKey MiddleMouseButton;
    static const FKey Mouse2D;
    static const FKey Gamepad_Left2D;
    static const FKey Gamepad_Right2D;
    static const FKey Gamepad_FaceButton_Bottom;
};
