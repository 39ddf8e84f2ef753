#pragma once

#include "CoreMinimal.h"
#include "Dialogue/RZ_DialogueInstance.h"
#include "UObject/Object.h"

class URZ_PlayerDialogueComponent;

// The dialogue widget: shows the current line (speaker, text, choices); scripts draw it. Here it
// records what it was given.
class URZ_DialogueWidget : public UObject
{
    DECLARE_CLASS(URZ_DialogueWidget, UObject)

public:
    URZ_DialogueWidget() = default;

    virtual void UpdateDialogueLine_Implementation(const FRZ_DialogueLineContext& Line)
    {
        LastLine = Line;
        ++LineUpdates;
    }
    void AddToViewport(int32 ZOrder)
    {
        bInViewport = true;
        ViewportZOrder = ZOrder;
    }
    void RemoveFromParent() { bInViewport = false; }

    TObjectPtr<URZ_PlayerDialogueComponent> OwningDialogueComponent;
    FRZ_DialogueLineContext LastLine;
    int32 LineUpdates = 0;
    int32 ViewportZOrder = 0;
    bool bInViewport = false;
    bool bVisible = false;
};
