#pragma once

#include "CoreMinimal.h"
#include "Engine/GameViewportClient.h"
#include "Math/Vector2D.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class UWidget;

// A widget as content of the game viewport client, with its position in viewport units.
class FWidgetViewportContent : public FViewportWidgetContent
{
public:
    explicit FWidgetViewportContent(UWidget* InWidget) : Widget(InWidget) {}

    TWeakObjectPtr<UWidget> Widget;
    FVector2D Position = FVector2D::ZeroVector;
};

// The game's viewport: widgets put on the game viewport client's content (the game instance's viewport,
// else the client of its first local player that has one) with their z-order and position, and the display it
// is shown on (its size in pixels, its DPI scale and where the mouse is). Nothing is drawn; the
// display is a fake that hosts and tests set. Without a viewport client (a server, a headless run)
// no widget can be placed.
class UGameViewportSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UGameViewportSubsystem, UGameInstanceSubsystem)

public:
    UGameViewportSubsystem() = default;

    // The viewport of the context object's game instance (or of a local player's), or null.
    static UGameViewportSubsystem* Get(const UObject* WorldContextObject);

    // The client whose content holds the widgets, or null.
    UGameViewportClient* GetGameViewportClient() const;

    // False for a null widget, one that is there already, or when there is no viewport client.
    bool AddWidget(UWidget* Widget, int32 ZOrder);
    void RemoveWidget(UWidget* Widget);
    bool IsWidgetAdded(const UWidget* Widget) const;
    // The viewport's widgets from the lowest z-order up (equal orders in the order they were added),
    // among the client's other content.
    TArray<UWidget*> GetWidgets() const;
    int32 GetWidgetZOrder(const UWidget* Widget) const;
    void SetWidgetPosition(const UWidget* Widget, FVector2D Position);
    // The widget's position in viewport units; zero for a widget that is not there.
    FVector2D GetWidgetPosition(const UWidget* Widget) const;

    FVector2D GetViewportSize() const { return ViewportSize; }
    void SetViewportSize(FVector2D InSize) { ViewportSize = InSize; }
    // Pixels per viewport unit.
    float GetViewportScale() const { return ViewportScale; }
    void SetViewportScale(float InScale) { ViewportScale = InScale > 0.0f ? InScale : 1.0f; }
    // The mouse in pixels from the viewport's top left corner.
    FVector2D GetMousePosition() const { return MousePosition; }
    void SetMousePosition(FVector2D InPosition) { MousePosition = InPosition; }

private:
    // The client's slot holding the widget, or null.
    const UGameViewportClient::FContentSlot* Find(const UWidget* Widget) const;

    FVector2D ViewportSize = FVector2D(1920.0, 1080.0);
    float ViewportScale = 1.0f;
    FVector2D MousePosition = FVector2D::ZeroVector;
};
