#pragma once

// The least of a widget layer that the game's widgets are written against. There is no window and
// no drawing: widgets keep their state (visibility, texts, styles, brushes) and run the hooks of
// their lifecycle when the owner calls them, so that the game's widget code runs as it would.

#include "CoreMinimal.h"
#include "Internationalization/Text.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;

enum class ESlateVisibility : uint8
{
    Visible,
    Collapsed,
    Hidden,
    HitTestInvisible,
    SelfHitTestInvisible,
};
DECLARE_ENUM(ESlateVisibility)

class UWidget : public UObject
{
    DECLARE_CLASS(UWidget, UObject)

public:
    UWidget() = default;

    void SetVisibility(ESlateVisibility InVisibility) { Visibility = InVisibility; }
    ESlateVisibility GetVisibility() const { return Visibility; }

    ESlateVisibility Visibility = ESlateVisibility::Visible;
};

// An image drawn with a brush; the brush may be a material, of which the image makes a dynamic
// instance on demand.
class UImage : public UWidget
{
    DECLARE_CLASS(UImage, UWidget)

public:
    UImage() = default;

    void SetBrushFromMaterial(UMaterialInterface* Material);
    UObject* GetBrushResource() const { return BrushResource.Get(); }
    // The brush's material as a dynamic instance, made (and put on the brush) the first time; null
    // when the brush is no material.
    UMaterialInstanceDynamic* GetDynamicMaterial();

private:
    TObjectPtr<UObject> BrushResource;
};

// A widget made of other widgets. The owner runs the lifecycle: pre-construction (also at design
// time), construction when it is shown, a tick per frame.
class UUserWidget : public UWidget
{
    DECLARE_CLASS(UUserWidget, UWidget)

public:
    UUserWidget() = default;

    virtual void NativePreConstruct() {}
    virtual void NativeConstruct() {}
    virtual void NativeTick(float InDeltaTime) {}

    // The local player the widget was made for; null for a widget of no player.
    ULocalPlayer* GetOwningLocalPlayer() const;
    void SetOwningLocalPlayer(ULocalPlayer* InLocalPlayer);
    // Whether the widget is being shown in a widget editor rather than in the game.
    bool IsDesignTime() const { return bDesignTime; }
    void SetDesignTime(bool bInDesignTime) { bDesignTime = bInDesignTime; }

private:
    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    bool bDesignTime = false;
};

class UCommonUserWidget : public UUserWidget
{
    DECLARE_CLASS(UCommonUserWidget, UUserWidget)

public:
    UCommonUserWidget() = default;
};

// A text style: the look of a text block (font, colour); its class default is the style.
class UCommonTextStyle : public UObject
{
    DECLARE_CLASS(UCommonTextStyle, UObject)

public:
    UCommonTextStyle() = default;
};

class UCommonTextBlock : public UWidget
{
    DECLARE_CLASS(UCommonTextBlock, UWidget)

public:
    UCommonTextBlock() = default;

    void SetText(const FText& InText) { Text = InText; }
    const FText& GetText() const { return Text; }
    void SetStyle(TSubclassOf<UCommonTextStyle> InStyle) { Style = InStyle; }
    TSubclassOf<UCommonTextStyle> GetStyle() const { return Style; }

private:
    FText Text;
    TSubclassOf<UCommonTextStyle> Style;
};

// A button style: among others the text styles of the button's states.
class UCommonButtonStyle : public UObject
{
    DECLARE_CLASS(UCommonButtonStyle, UObject)

public:
    UCommonButtonStyle() = default;

    TSubclassOf<UCommonTextStyle> NormalTextStyle;
    TSubclassOf<UCommonTextStyle> NormalHoveredTextStyle;
    TSubclassOf<UCommonTextStyle> SelectedTextStyle;
    TSubclassOf<UCommonTextStyle> SelectedHoveredTextStyle;

    UCommonTextStyle* GetNormalTextStyle() const;
    UCommonTextStyle* GetNormalHoveredTextStyle() const;
    UCommonTextStyle* GetSelectedTextStyle() const;
    UCommonTextStyle* GetSelectedHoveredTextStyle() const;
};

// A button that may be selected and hovered; its style class says how each state looks.
class UCommonButtonBase : public UCommonUserWidget
{
    DECLARE_CLASS(UCommonButtonBase, UCommonUserWidget)

public:
    DECLARE_MULTICAST_DELEGATE(FCommonButtonClicked);

    UCommonButtonBase() = default;

    // The player clicked the button: OnClicked is broadcast.
    void HandleButtonClicked() { OnClicked().Broadcast(); }
    FCommonButtonClicked& OnClicked() { return OnClickedEvent; }

    void SetStyle(TSubclassOf<UCommonButtonStyle> InStyle) { Style = InStyle; }
    // The style's class default, or null.
    UCommonButtonStyle* GetStyle() const;
    bool GetSelected() const { return bSelected; }
    bool IsHovered() const { return bHovered; }

    // Selecting or deselecting runs the matching hook when the state changes.
    void SetIsSelected(bool bInSelected);
    // The pointer enters or leaves the button.
    void SetHovered(bool bInHovered);

    // The text style class of the current state: selected or not, hovered or not. Null without a
    // style.
    TSubclassOf<UCommonTextStyle> GetCurrentTextStyleClass() const;

protected:
    virtual void NativeOnSelected(bool bBroadcast) {}
    virtual void NativeOnDeselected(bool bBroadcast) {}
    virtual void NativeOnHovered() {}
    virtual void NativeOnUnhovered() {}

    TSubclassOf<UCommonButtonStyle> Style;
    FCommonButtonClicked OnClickedEvent;
    bool bSelected = false;
    bool bHovered = false;
};
