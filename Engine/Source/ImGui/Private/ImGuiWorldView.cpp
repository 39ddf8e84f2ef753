/*
 * Draws the debug shapes, actor texts and on-screen messages of the running game worlds onto
 * ImGui's background layer. Start registers a ticker that calls DrawFrame on each tick until Stop
 * removes it. DrawFrame builds a view projection from the first local player's view point for each
 * world it shows, and the drawing functions use it to turn world positions into pixels. It draws
 * only while an ImGui frame is in progress, so the ticker has to run between the window's
 * BeginFrame and EndFrame.
 */
#include "ImGuiWorldView.h"

#include "Camera/PlayerCameraManager.h"
#include "Containers/Ticker.h"
#include "DrawDebugHelpers.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "ImGuiIntegration.h"
#include "Math/Quat.h"

namespace
{
ImU32 ToImColor(const FColor& Color)
{
    return IM_COL32(Color.R, Color.G, Color.B, Color.A);
}

// Debug line thickness in pixels: at least one, at most a few, whatever a caller asked for.
float LinePixels(float Thickness)
{
    return FMath::Clamp(Thickness, 1.0f, 8.0f);
}

// Takes the end points by value, because clipping moves them. Clipping comes before projecting, as
// a point behind the eye has no place on the screen; without it a line with one end behind the
// player would be lost or drawn wrongly.
void DrawSegment(ImDrawList& List, const FImGuiViewProjection& View, FVector A, FVector B, ImU32 Color, float Pixels)
{
    if (!View.ClipToNearPlane(A, B)) return;
    ImVec2 From, To;
    View.Project(A, From);
    View.Project(B, To);
    List.AddLine(From, To, Color, Pixels);
}

// Valid exactly while the ticker is registered; Start and Stop decide by it.
FTSTicker::FDelegateHandle GWorldViewTicker;
}

FImGuiViewProjection FImGuiViewProjection::Make(const FVector& Location, const FRotator& Rotation, float FOVDegrees, const FVector2D& ViewportSize)
{
    FImGuiViewProjection View;
    const FQuat Turn = Rotation.Quaternion();
    View.Origin = Location;
    View.Forward = Turn.GetForwardVector();
    View.Right = Turn.GetRightVector();
    View.Up = Turn.GetUpVector();
    View.Center = ViewportSize * 0.5;
    // The clamp keeps the half angle between 0.5 and 85 degrees, where the tangent is neither zero
    // nor close to infinite.
    const double HalfAngle = FMath::DegreesToRadians(FMath::Clamp(static_cast<double>(FOVDegrees), 1.0, 170.0)) * 0.5;
    // The distance in pixels at which the half width fits the half angle: a width of 1280 at 90
    // degrees gives 640 / tan(45) = 640. The angle is horizontal, and the same value serves the
    // vertical axis, so pixels are square.
    View.Focal = View.Center.X / FMath::Tan(HalfAngle);
    return View;
}

// The operator | is the dot product, which splits the offset into ahead, right and up. A point 200
// ahead and 100 to the right, with a focal length and centre of 640, lands at x = 640 + 100 / 200
// * 640 = 960. OutScreen is left untouched when the point is nearer than the near plane.
bool FImGuiViewProjection::Project(const FVector& World, ImVec2& OutScreen) const
{
    const FVector Offset = World - Origin;
    const double Ahead = Offset | Forward;
    if (Ahead < NearPlane) return false;
    OutScreen.x = static_cast<float>(Center.X + (Offset | Right) / Ahead * Focal);
    // Subtracted, because screen y grows downwards.
    OutScreen.y = static_cast<float>(Center.Y - (Offset | Up) / Ahead * Focal);
    return true;
}

// Returns false if both ends lie before the near plane; otherwise moves the end that does, if
// there is one, onto it.
bool FImGuiViewProjection::ClipToNearPlane(FVector& A, FVector& B) const
{
    const double DepthA = Depth(A) - NearPlane;
    const double DepthB = Depth(B) - NearPlane;
    if (DepthA < 0.0 && DepthB < 0.0) return false;
    // With depths of -10 and 30 the factor is -10 / -40 = 0.25, so A moves a quarter of the way to
    // B, where the depth is 0. The signs differ here, so the divisor cannot be zero.
    if (DepthA < 0.0) A = A + (B - A) * (DepthA / (DepthA - DepthB));
    else if (DepthB < 0.0) B = B + (A - B) * (DepthB / (DepthB - DepthA));
    return true;
}

void FImGuiWorldView::DrawDebugShapes(ImDrawList& List, const UDebugDrawSubsystem& Shapes, const FImGuiViewProjection& View)
{
    Shapes.ForEachShownLine([&](const FDebugDrawnLine& Line) {
        DrawSegment(List, View, Line.Start, Line.End, ToImColor(Line.Color), LinePixels(Line.Thickness));
    });
    Shapes.ForEachShownBox([&](const FDebugDrawnBox& Box) {
        FVector Corners[8];
        for (int32 Index = 0; Index < 8; ++Index)
        {
            // The three bits of the index choose the sign on each axis: corner 5, binary 101, is
            // at +X, -Y, +Z.
            Corners[Index] = Box.Center + FVector((Index & 1) ? Box.Extent.X : -Box.Extent.X, (Index & 2) ? Box.Extent.Y : -Box.Extent.Y,
                                                  (Index & 4) ? Box.Extent.Z : -Box.Extent.Z);
        }
        const ImU32 Color = ToImColor(Box.Color);
        for (int32 Index = 0; Index < 8; ++Index)
        {
            for (const int32 Bit : {1, 2, 4})
            {
                // Two corners share an edge when they differ in one bit. Starting only where the
                // bit is clear draws each edge once: corner 0 leads to 1, 2 and 4, corner 7 starts
                // none, and there are 12 in all.
                if (!(Index & Bit)) DrawSegment(List, View, Corners[Index], Corners[Index | Bit], Color, LinePixels(Box.Thickness));
            }
        }
    });
    Shapes.ForEachShownPoint([&](const FDebugDrawnPoint& Point) {
        ImVec2 At;
        if (!View.Project(Point.Position, At)) return;
        // The size is in pixels and does not shrink with distance: a size of 10 gives a square
        // reaching 5 pixels to each side.
        const float Half = FMath::Max(Point.Size, 1.0f) * 0.5f;
        List.AddRectFilled(ImVec2(At.x - Half, At.y - Half), ImVec2(At.x + Half, At.y + Half), ToImColor(Point.Color));
    });
}

void FImGuiWorldView::DrawDebugTexts(ImDrawList& List, const AHUD& HUD, const FImGuiViewProjection& View)
{
    ImFont* Font = ImGui::GetFont();
    const float BaseSize = ImGui::GetFontSize();
    for (const FDebugTextInfo& Text : HUD.DebugTextList)
    {
        const AActor* Source = Text.SrcActor.Get();
        FVector Place = Text.SrcActorOffset;
        // With an absolute location the offset is the place itself; otherwise it is added to the
        // actor's location, and a text whose actor is gone is skipped.
        if (!Text.bAbsoluteLocation)
        {
            if (!Source) continue;
            Place += Source->GetActorLocation();
        }
        ImVec2 At;
        if (!View.Project(Place, At)) continue;
        const char* Begin = *Text.DebugText;
        const char* End = Begin + Text.DebugText.Len();
        const float Size = BaseSize * FMath::Max(Text.FontScale, 0.1f);
        // Centred on its place, as the engine's world texts are.
        const ImVec2 Extent = Font->CalcTextSizeA(Size, FLT_MAX, 0.0f, Begin, End);
        const ImVec2 TopLeft(At.x - Extent.x * 0.5f, At.y - Extent.y * 0.5f);
        // The shadow goes first, so that the text lies over it.
        if (Text.bDrawShadow) List.AddText(Font, Size, ImVec2(TopLeft.x + 1.0f, TopLeft.y + 1.0f), IM_COL32(0, 0, 0, 255), Begin, End);
        List.AddText(Font, Size, TopLeft, ToImColor(Text.TextColor), Begin, End);
    }
}

void FImGuiWorldView::DrawOnScreenMessages(ImDrawList& List, const UEngine& Engine)
{
    ImFont* Font = ImGui::GetFont();
    const float Size = ImGui::GetFontSize();
    float Y = 30.0f;
    for (const FScreenMessageString& Message : Engine.GetOnScreenDebugMessages())
    {
        const char* Begin = *Message.ScreenMessage;
        List.AddText(Font, Size, ImVec2(11.0f, Y + 1.0f), IM_COL32(0, 0, 0, 255), Begin, Begin + Message.ScreenMessage.Len());
        List.AddText(Font, Size, ImVec2(10.0f, Y), ToImColor(Message.DisplayColor), Begin, Begin + Message.ScreenMessage.Len());
        // With a font size of 13 the lines start at 30, 45 and 60.
        Y += Size + 2.0f;
    }
}

// Returns false and leaves OutView alone when the world has no valid first controller or that
// controller is not local.
bool FImGuiWorldView::MakeViewOfFirstPlayer(const UWorld& World, const FVector2D& ViewportSize, FImGuiViewProjection& OutView)
{
    const APlayerController* Controller = World.GetFirstPlayerController();
    if (!IsValid(Controller) || !Controller->IsLocalController()) return false;
    FVector Location;
    FRotator Rotation;
    Controller->GetPlayerViewPoint(Location, Rotation);
    // Without a camera manager the field of view is taken as 90 degrees.
    const float FOV = IsValid(Controller->PlayerCameraManager.Get()) ? Controller->PlayerCameraManager->GetFOVAngle() : 90.0f;
    OutView = FImGuiViewProjection::Make(Location, Rotation, FOV, ViewportSize);
    return true;
}

void FImGuiWorldView::DrawFrame()
{
    // The background draw list can only be filled during an ImGui frame, while the core ticker may
    // also tick outside one.
    if (!GEngine || !FImGuiIntegration::IsFrameInProgress()) return;
    const ImGuiIO& IO = ImGui::GetIO();
    const FVector2D ViewportSize(IO.DisplaySize.x, IO.DisplaySize.y);
    ImDrawList* List = ImGui::GetBackgroundDrawList();
    if (!List) return;
    for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
    {
        UWorld* World = Context ? Context->World() : nullptr;
        if (!World || !World->IsGameWorld()) continue;
        const UGameInstance* GameInstance = World->GetGameInstance();
        const ULocalPlayer* Player = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
        // Only a player that looks through a viewport sees the world.
        if (!Player || !Player->ViewportClient) continue;
        Player->ViewportClient->SetViewportSize(ViewportSize);
        FImGuiViewProjection View;
        if (!MakeViewOfFirstPlayer(*World, ViewportSize, View)) continue;
        if (const UDebugDrawSubsystem* Shapes = World->GetSubsystem<UDebugDrawSubsystem>()) DrawDebugShapes(*List, *Shapes, View);
        // The controller is not checked again, since MakeViewOfFirstPlayer has just found it
        // valid.
        if (AHUD* HUD = World->GetFirstPlayerController()->GetHUD())
        {
            DrawDebugTexts(*List, *HUD, View);
            // What the player saw this frame ends its time on screen, as a drawn HUD does.
            HUD->PostRender(nullptr);
        }
    }
    // Outside the loop, because these messages belong to the engine and not to one world; inside
    // it they would be drawn once per world.
    DrawOnScreenMessages(*List, *GEngine);
}

void FImGuiWorldView::Start()
{
    // A second ticker would draw everything twice.
    if (GWorldViewTicker.IsValid()) return;
    GWorldViewTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float) {
        DrawFrame();
        // Returning true keeps the ticker registered for the next tick.
        return true;
    }));
}

void FImGuiWorldView::Stop()
{
    // The window's state calls this even when Open failed before Start; there is nothing to remove
    // then.
    if (!GWorldViewTicker.IsValid()) return;
    FTSTicker::GetCoreTicker().RemoveTicker(GWorldViewTicker);
    // Emptied so that a later Start registers anew.
    GWorldViewTicker.Reset();
}
