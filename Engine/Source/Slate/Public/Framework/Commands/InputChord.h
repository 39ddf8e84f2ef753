#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"

// A key with the modifier keys held with it: the chord that runs a UI command.
struct FInputChord
{
    DECLARE_STRUCT(FInputChord)

    FInputChord() = default;
    explicit FInputChord(const FKey& InKey, bool bInShift = false, bool bInCtrl = false, bool bInAlt = false, bool bInCmd = false)
        : Key(InKey), bShift(bInShift), bCtrl(bInCtrl), bAlt(bInAlt), bCmd(bInCmd)
    {
    }

    // A chord with a key; the modifiers alone make none.
    bool IsValidChord() const { return Key.IsValid(); }
    bool NeedsShift() const { return bShift; }
    bool NeedsControl() const { return bCtrl; }
    bool NeedsAlt() const { return bAlt; }
    bool NeedsCommand() const { return bCmd; }
    // "Ctrl+Shift+O"; the short form the same (key names are already short here). Empty for no chord.
    FText GetInputText(bool bLongDisplayName = true) const;

    friend bool operator==(const FInputChord& A, const FInputChord& B)
    {
        return A.Key == B.Key && A.bShift == B.bShift && A.bCtrl == B.bCtrl && A.bAlt == B.bAlt && A.bCmd == B.bCmd;
    }

    FKey Key;
    bool bShift = false;
    bool bCtrl = false;
    bool bAlt = false;
    bool bCmd = false;
};

// Whether the key is itself a modifier (Shift, Control, Alt or Command, left or right).
bool IsModifierKey(const FKey& Key);
