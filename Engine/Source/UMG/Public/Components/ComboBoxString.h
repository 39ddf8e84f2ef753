#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"

// A drop-down list of text options, at most one selected (index -1: none).
class UComboBoxString : public UWidget
{
    DECLARE_CLASS(UComboBoxString, UWidget)

public:
    UComboBoxString() = default;

    void AddOption(const FString& Option) { Options.Add(Option); }
    // Empties the list; the selection goes with it.
    void ClearOptions();
    int32 GetOptionCount() const { return Options.Num(); }
    FString GetOptionAtIndex(int32 Index) const { return Options.IsValidIndex(Index) ? Options[Index] : FString(); }
    // An index outside the list clears the selection.
    void SetSelectedIndex(int32 Index) { SelectedIndex = Options.IsValidIndex(Index) ? Index : INDEX_NONE; }
    int32 GetSelectedIndex() const { return SelectedIndex; }
    FString GetSelectedOption() const { return GetOptionAtIndex(SelectedIndex); }
    // Whether its list was open when it was last drawn; what draws it tells it each frame.
    bool IsOpen() const { return bOpen; }
    void NoteDrawnOpen(bool bIsOpen) { bOpen = bIsOpen; }

    TArray<FString> Options;

private:
    int32 SelectedIndex = INDEX_NONE;
    bool bOpen = false;
};
