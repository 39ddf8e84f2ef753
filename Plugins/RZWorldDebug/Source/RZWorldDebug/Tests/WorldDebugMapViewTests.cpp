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
    // GetDrawData gives null until a frame has been rendered; the loop condition covers that, so
    // the count is then 0.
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
        // The pawn and the game viewport exist before the window is toggled, so the debugger opens
        // on a world that has something to capture. A failed ASSERT here also skips the test body,
        // which is why the tests use Subsystem without checking it.
        FWorldDebugWorldTest::SetUp();
        AddPawn(FVector(500.0, 700.0, 0.0), Controller);
        GiveGameViewport();
        Subsystem = LocalPlayer->GetSubsystem<URZ_WorldDebugSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
        Subsystem->ToggleWindow();
        ASSERT_TRUE(Subsystem->IsOpen());
    }
    URZ_WorldDebugSubsystem* Subsystem = nullptr;
};

TEST_F(FWorldDebugMapViewTest, AnOpenDebuggerCapturesOnItsCadenceAndDrawsItsMapBackground)
{
    FWorldDebugTestClock Clock;
    URZ_WorldDebugSession& Session = *Subsystem->GetSession();
    const ImU32 Background = RZWorldDebugImGui::ToImColor(FLinearColor(0.009f, 0.013f, 0.02f, 1.f));
    FImGuiOffscreenContext Context;
    FRZ_WorldDebugMapView View;
    // One whole frame: the map is ticked between begin and end, and the draw data counted
    // afterwards is that of this frame.
    const auto Frame = [&] {
        Context.BeginFrame();
        View.Tick(*Subsystem);
        Context.EndFrame();
    };

    Frame();
    EXPECT_GE(CountVerticesOfColour(Background), 4) << "the map's background";
    EXPECT_GE(WorldDebugTest::CountOf(Session.CurrentFrame, ERZ_WorldDebugLayer::Clients), 1) << "the world was captured around the pawn";
    EXPECT_GT(Session.ViewSize.X, 254.0) << "the map's canvas size reached the session";
    // The first capture brought statistics, so the query changed: the next frame captures again.
    Frame();
    const double Next = Session.NextCaptureTime;
    EXPECT_DOUBLE_EQ(Next, Clock.Now + FMath::Clamp(GetWorldDebugPreferences().CaptureInterval, 0.25, 5.0));

    // Emptying the frame by hand makes a capture visible: entries come back only if the map
    // captures again. A tenth of a second is below the smallest interval of 0.25 s, so none is due
    // yet.
    Session.CurrentFrame.Entries.Reset();
    Clock.Now += 0.1;
    Frame();
    EXPECT_EQ(Session.NextCaptureTime, Next) << "not again within the cadence";
    EXPECT_TRUE(Session.CurrentFrame.Entries.IsEmpty());
    EXPECT_GE(CountVerticesOfColour(Background), 4) << "drawn every frame";
    // The clock is set to exactly the due time, so a capture must happen at equality and not just
    // after it.
    Clock.Now = Next;
    Frame();
    EXPECT_GE(WorldDebugTest::CountOf(Session.CurrentFrame, ERZ_WorldDebugLayer::Clients), 1) << "captured again once due";
}

TEST_F(FWorldDebugMapViewTest, WithoutAFrameInProgressNothingIsCapturedOrDrawn)
{
    FRZ_WorldDebugMapView View;
    View.Tick(*Subsystem);
    EXPECT_EQ(Subsystem->GetSession()->NextCaptureTime, 0.0);
    EXPECT_TRUE(Subsystem->IsOpen());
}
