// The map window of an open debugger in an off-screen ImGui frame: its capture and its drawing.

#include "ImGuiIntegration.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugMapView.h"
#include "WorldDebugTestSupport.h"

namespace
{
// The vertices of the frame's draw data with that colour.
int32 CountVerticesOfColour(ImU32 Colour)
{
    const ImDrawData* Data = ImGui::GetDrawData();
    int32 Count = 0;
    for (int32 List = 0; Data && List < Data->CmdListsCount; ++List)
    {
        for (const ImDrawVert& Vertex : Data->CmdLists[List]->VtxBuffer) Count += Vertex.col == Colour ? 1 : 0;
    }
    return Count;
}
}

class FWorldDebugMapViewTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        AddPawn(FVector(500.0, 700.0, 0.0), Controller);
        Subsystem = LocalPlayer->GetSubsystem<URZ_WorldDebugSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
        Subsystem->ToggleWindow();
        ASSERT_TRUE(Subsystem->IsOpen());
    }
    URZ_WorldDebugSubsystem* Subsystem = nullptr;
};

TEST_F(FWorldDebugMapViewTest, AnOpenDebuggerCapturesOnceASecondAndDrawsItsMapBackground)
{
    URZ_WorldDebugSession& Session = *Subsystem->GetSession();
    const ImU32 Background = RZWorldDebugImGui::ToImColor(FLinearColor(0.009f, 0.013f, 0.02f, 1.f));
    FImGuiOffscreenContext Context;
    FRZ_WorldDebugMapView View;

    Context.BeginFrame();
    View.Tick(*Subsystem);
    Context.EndFrame();
    EXPECT_GE(CountVerticesOfColour(Background), 4) << "the map's background";
    EXPECT_GE(WorldDebugTest::CountOf(Session.Frame, ERZ_WorldDebugLayer::Clients), 1) << "the world was captured around the pawn";
    const double Next = Session.NextCaptureTime;
    EXPECT_GT(Next, 0.0);

    Session.Frame.Entries.Reset();
    Context.BeginFrame();
    View.Tick(*Subsystem);
    Context.EndFrame();
    EXPECT_EQ(Session.NextCaptureTime, Next) << "not again within the second";
    EXPECT_TRUE(Session.Frame.Entries.IsEmpty());
    EXPECT_GE(CountVerticesOfColour(Background), 4) << "drawn every frame";
}

TEST_F(FWorldDebugMapViewTest, WithoutAFrameInProgressNothingIsCapturedOrDrawn)
{
    FRZ_WorldDebugMapView View;
    View.Tick(*Subsystem);
    EXPECT_EQ(Subsystem->GetSession()->NextCaptureTime, 0.0);
    EXPECT_TRUE(Subsystem->IsOpen());
}
