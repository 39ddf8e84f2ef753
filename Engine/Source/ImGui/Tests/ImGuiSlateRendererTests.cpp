// Slate widgets in the program's window: element lists drawn into an ImGui draw list in layer order
// within their clips, and a native widget in a widget tree drawn through its Slate widget, taking
// the window's mouse through the application.

#include "Components/VerticalBox.h"
#include "Framework/Application/SlateApplication.h"
#include "ImGuiIntegration.h"
#include "ImGuiSlateRenderer.h"
#include "ImGuiWidgetDrawer.h"
#include "Rendering/DrawElements.h"
#include "Styling/AppStyle.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/SWidget.h"

#include <gtest/gtest.h>

namespace
{
// A 40 x 20 box that takes the capture on a press and counts what reaches it.
class SSlateRendererProbe : public SLeafWidget
{
public:
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(40.0, 20.0); }
    int32 OnPaint(const FGeometry& Geometry, FSlateWindowElementList& Out, int32 LayerId) const override
    {
        // Paints on the layer it was given and returns that layer as the highest one used.
        FSlateDrawElement::MakeBox(Out, LayerId, Geometry.ToPaintGeometry(), FAppStyle::GetBrush(FName(TEXT("WhiteBrush"))));
        return LayerId;
    }
    FReply OnMouseButtonDown(const FGeometry& Geometry, const FPointerEvent& Event) override
    {
        ++Presses;
        // Kept in the widget's own coordinates, so the test can compare it with the 40 x 20 size
        // wherever the window places the probe.
        PressedAt = Geometry.AbsoluteToLocal(Event.GetScreenSpacePosition());
        // With the capture held, later mouse input comes to this widget even if the pointer leaves
        // it, until the release below lets go.
        return FReply::Handled().CaptureMouse(ToSharedRef(shared_from_this()));
    }
    FReply OnMouseButtonUp(const FGeometry&, const FPointerEvent& Event) override
    {
        // Only the left button is counted, but the release of any button gives the capture up.
        if (Event.GetEffectingButton() == EKeys::LeftMouseButton) ++Releases;
        return FReply::Handled().ReleaseMouseCapture();
    }
    int32 Presses = 0;
    int32 Releases = 0;
    FVector2D PressedAt = FVector2D(0.0, 0.0);
};
} // namespace

// Wraps the probe as a widget of the tree, so that the drawer meets a widget it can show only
// through its Slate widget.
class UTwSlateRendererProbeWidget : public UWidget
{
    DECLARE_CLASS(UTwSlateRendererProbeWidget, UWidget)

public:
    UTwSlateRendererProbeWidget() = default;
    TSharedRef<SWidget> RebuildWidget() override { return MakeShared<SSlateRendererProbe>(); }
};
IMPLEMENT_CLASS(UTwSlateRendererProbeWidget);

TEST(ImGuiSlateRenderer, ElementsAreDrawnByLayerWithinTheirClips)
{
    FImGuiOffscreenContext Context;
    Context.BeginFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
    ImGui::Begin("Elements");
    ImDrawList& DrawList = *ImGui::GetWindowDrawList();

    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(50.0, 50.0), FVector2D(20.0, 20.0));
    // Red on layer 2 is added before green on layer 1, so drawing in plain list order would fail
    // the colour checks.
    FSlateDrawElement::MakeBox(List, 2, Geometry.ToPaintGeometry(), nullptr, ESlateDrawEffect::None, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    FSlateDrawElement::MakeBox(List, 1, Geometry.ToPaintGeometry(), nullptr, ESlateDrawEffect::None, FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
    // The clip applies to what is added before PopClip. It starts at 500, to the right of the
    // window, which ends at 400.
    List.PushClip(FSlateRect(500.0f, 500.0f, 600.0f, 600.0f));
    FSlateDrawElement::MakeBox(List, 3, Geometry.ToPaintGeometry(), nullptr);
    List.PopClip();
    // The window's own background and title are already in the draw list, so the elements'
    // vertices are counted from here.
    const int Before = DrawList.VtxBuffer.Size;
    FImGuiSlateRenderer::DrawElements(DrawList, List);
    const int After = DrawList.VtxBuffer.Size;
    // Green (layer 1) before red (layer 2); the box clipped outside the window comes last, under a
    // clip rectangle of its own.
    ASSERT_GE(After - Before, 12);
    EXPECT_EQ(DrawList.VtxBuffer[Before].col, FImGuiSlateRenderer::ToImColor(FLinearColor(0.0f, 1.0f, 0.0f, 1.0f)));
    // A filled box with square corners takes four vertices, so the second box drawn starts at
    // Before + 4, and three boxes give the 12 asked for above.
    EXPECT_EQ(DrawList.VtxBuffer[Before + 4].col, FImGuiSlateRenderer::ToImColor(FLinearColor(1.0f, 0.0f, 0.0f, 1.0f)));
    bool bCutAway = false;
    for (const ImDrawCmd& Command : DrawList.CmdBuffer)
    {
        // z and x are the right and left edges. Cutting 500 to 600 down to a window ending at 400
        // leaves no width; commands without elements are passed over because they draw nothing.
        bCutAway |= Command.ElemCount > 0 && Command.ClipRect.z - Command.ClipRect.x <= 0.0f;
    }
    EXPECT_TRUE(bCutAway) << "the third box's clip, cut to nothing inside the window";
    ImGui::End();
    Context.EndFrame();
    // Linear 0.5 is about 0.735 in sRGB, and 0.735 x 255 rounds to 188. Alpha skips the curve: 0.5
    // x 255 = 127.5 becomes 128.
    EXPECT_EQ(FImGuiSlateRenderer::ToImColor(FLinearColor(0.5f, 0.5f, 0.5f, 0.5f)), IM_COL32(188, 188, 188, 128)) << "display bytes, linear alpha";
}

TEST(ImGuiSlateRenderer, ANativeWidgetInAWidgetTreeIsDrawnAndTakesTheWindowsMouse)
{
    // The application is shared by the whole process, so its users are reset before and after the
    // test to keep pointer state from passing between tests.
    FSlateApplication::Get().ResetUsers();
    FImGuiOffscreenContext Context;
    UVerticalBox* Root = NewObject<UVerticalBox>();
    UTwSlateRendererProbeWidget* Probe = NewObject<UTwSlateRendererProbeWidget>();
    Root->AddChild(Probe);
    // Rooting the box keeps it, and the probe it holds, from garbage collection while the test has
    // only raw pointers to them.
    Root->AddToRoot();
    int Vertices = 0;
    auto Frame = [&](bool bMouseDown) {
        // The pointer stays at one place near the window's top left, over the probe. Position and
        // button are set before BeginFrame, where ImGui works out clicks from the change since the
        // last frame.
        Context.GetIO().MousePos = ImVec2(25.0f, 18.0f);
        Context.GetIO().MouseDown[0] = bMouseDown;
        Context.BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 200.0f));
        // A title bar would push the probe down from under the fixed pointer, and a press could
        // drag the window if moving were allowed.
        ImGui::Begin("Native", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        const int Before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        FImGuiWidgetDrawer::Draw(Root);
        Vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size - Before;
        ImGui::End();
        Context.EndFrame();
    };
    // A first frame with the button up lays the window out, makes the Slate widget that is fetched
    // below, and lets the next frame count as a fresh press.
    Frame(false);
    EXPECT_GE(Vertices, 4) << "the probe's box";
    // The cast holds because RebuildWidget makes no other type. The reference is to the live
    // widget, so its counters show what later frames did.
    const SSlateRendererProbe& Slate = static_cast<const SSlateRendererProbe&>(*Probe->GetCachedWidget());
    Frame(true);
    EXPECT_EQ(Slate.Presses, 1);
    EXPECT_TRUE(Slate.HasMouseCapture());
    const FVector2D Local = Slate.PressedAt;
    EXPECT_GT(Local.X, 0.0);
    EXPECT_LT(Local.X, 40.0);
    // The button is still down with no change since the last frame, so no second press may be
    // routed.
    Frame(true);
    EXPECT_EQ(Slate.Presses, 1) << "a held button presses once";
    Frame(false);
    EXPECT_EQ(Slate.Releases, 1);
    EXPECT_FALSE(Slate.HasMouseCapture());
    Root->RemoveFromRoot();
    FSlateApplication::Get().ResetUsers();
}
