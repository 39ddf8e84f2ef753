#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Internationalization/Text.h"

enum EHorizTextAligment : uint8
{
    EHTA_Left = 0,
    EHTA_Center = 1,
    EHTA_Right = 2,
};

// A text shown in the world at the component's place (headless: the text is kept, nothing is drawn).
class UTextRenderComponent : public USceneComponent
{
    DECLARE_CLASS(UTextRenderComponent, USceneComponent)

public:
    UTextRenderComponent() = default;

    void SetText(const FText& Value) { Text = Value; }
    const FText& GetText() const { return Text; }
    void SetWorldSize(float Value) { WorldSize = Value; }
    void SetHorizontalAlignment(EHorizTextAligment Value) { HorizontalAlignment = Value; }

    FText Text;
    float WorldSize = 26.0f;
    EHorizTextAligment HorizontalAlignment = EHTA_Left;
};
