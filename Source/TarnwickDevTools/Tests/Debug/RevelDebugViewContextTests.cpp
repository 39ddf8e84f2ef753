// The Revel debug view's context: which worlds it inspects, when the view is told to let a world go,
// and the world context its drawing runs in.

#include "Debug/RZ_RevelDebugViewContext.h"
#include "Engine/World.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "ScriptWorldContext.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <vector>

// A view that notes each event with the world context it ran in.
class UTwRevelTestView : public URZ_RevelDebugViewContext
{
    DECLARE_CLASS(UTwRevelTestView, URZ_RevelDebugViewContext)

public:
    UTwRevelTestView() = default;
    void DrawView_Implementation(float DeltaTime) override
    {
        DrawContexts.push_back(FScriptWorldContextScope::Current());
        LastDelta = DeltaTime;
    }
    void ReleaseContext_Implementation() override { ReleaseContexts.push_back(FScriptWorldContextScope::Current()); }

    std::vector<const UObject*> DrawContexts;
    std::vector<const UObject*> ReleaseContexts;
    float LastDelta = 0.0f;
};

IMPLEMENT_CLASS(UTwRevelTestView);

namespace
{
class FRevelDebugViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("RevelDebugMap")));
        View = NewObject<UTwRevelTestView>(GetTransientPackage(), TEXT("RevelView"));
        View->AddToRoot();
    }
    void TearDown() override
    {
        View->RemoveFromRoot();
        if (World) World->DestroyWorld(false);
        CollectGarbage();
    }

    UWorld* World = nullptr;
    UTwRevelTestView* View = nullptr;
};
}

TEST(RevelDebugView, TheBaseIsAbstractAndItsEnumerationsKeepTheirValues)
{
    EXPECT_TRUE(URZ_RevelDebugViewContext::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
    EXPECT_EQ(static_cast<int32>(ERZ_RevelDebugTab::Events), 8);
    EXPECT_EQ(static_cast<int32>(ERZ_RevelDebugSeverity::Error), 2);
    EXPECT_EQ(static_cast<int32>(ERZ_RevelDebugActionType::TeleportToAvatar), 14);
    EXPECT_EQ(static_cast<int32>(ERZ_RevelDebugActionType::ClearEvents), 15);
}

// The view is released once per change of world, in the context of the world it leaves; it draws
// in the inspected world's context, and the caller's context is back afterwards.
TEST_F(FRevelDebugViewTest, ItReleasesOncePerChangeInTheWorldItLeavesAndDrawsInTheInspectedOne)
{
    View->SetInspectedWorld(World);
    View->SetInspectedWorld(World);
    ASSERT_EQ(View->ReleaseContexts.size(), 1u) << "the same live world again changes nothing";
    EXPECT_EQ(View->ReleaseContexts[0], nullptr) << "there was no world before";
    EXPECT_EQ(View->GetWorld(), World);
    EXPECT_TRUE(View->CleanupHandle.IsValid());

    UObject* Caller = NewObject<UTwRevelTestView>(GetTransientPackage(), TEXT("Caller"));
    {
        const FScriptWorldContextScope Outer(Caller);
        View->DrawInContext(0.25f);
        EXPECT_EQ(FScriptWorldContextScope::Current(), Caller);
    }
    EXPECT_EQ(FScriptWorldContextScope::Current(), nullptr);
    ASSERT_EQ(View->DrawContexts.size(), 1u);
    EXPECT_EQ(View->DrawContexts[0], World);
    EXPECT_FLOAT_EQ(View->LastDelta, 0.25f);

    UWorld* Second = UWorld::CreateWorld(EWorldType::PIE, false, FName(TEXT("RevelDebugSecond")));
    const FDelegateHandle Handle = View->CleanupHandle;
    View->SetInspectedWorld(Second);
    ASSERT_EQ(View->ReleaseContexts.size(), 2u);
    EXPECT_EQ(View->ReleaseContexts[1], World) << "released in the previous world's context";
    EXPECT_EQ(View->GetWorld(), Second);
    EXPECT_EQ(View->CleanupHandle, Handle) << "registered once";
    Second->DestroyWorld(false);
}

// A world that is cleaned up lets the view go: it is released and inspects nothing; drawing with no
// world still draws, in no world's context.
TEST_F(FRevelDebugViewTest, ACleanedUpWorldIsLetGoAndTheViewStillDraws)
{
    View->SetInspectedWorld(World);
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("RevelDebugOther")));
    Other->DestroyWorld(false);
    EXPECT_EQ(View->GetWorld(), World) << "another world's clean-up is not the view's";
    ASSERT_EQ(View->ReleaseContexts.size(), 1u);

    World->DestroyWorld(false);
    World = nullptr;
    ASSERT_EQ(View->ReleaseContexts.size(), 2u);
    EXPECT_EQ(View->GetWorld(), nullptr);
    View->DrawInContext(0.1f);
    ASSERT_EQ(View->DrawContexts.size(), 1u);
    EXPECT_EQ(View->DrawContexts[0], nullptr);
    EXPECT_EQ(View->ReleaseContexts.size(), 2u);
}

// A world collected under the view (without a clean-up the view heard of) is let go when it draws.
TEST_F(FRevelDebugViewTest, AStaleWorldIsLetGoWhenTheViewDraws)
{
    View->SetInspectedWorld(World);
    View->InspectedWorld = World;
    World->DestroyWorld(false);
    World = nullptr;
    View->ReleaseContexts.clear();
    CollectGarbage();
    View->DrawInContext(0.1f);
    EXPECT_EQ(View->GetWorld(), nullptr);
    EXPECT_FALSE(View->InspectedWorld.IsStale());
    ASSERT_EQ(View->DrawContexts.size(), 1u);
    EXPECT_EQ(View->DrawContexts[0], nullptr);
}

// Worlds that are not game worlds, and a game world tearing down, count as none.
TEST_F(FRevelDebugViewTest, WorldsThatAreNotGameWorldsOrAreTearingDownCountAsNone)
{
    const struct
    {
        EWorldType::Type Type;
        bool bTearingDown;
        bool bInspected;
    } Cases[] = {
        {EWorldType::Game, false, true},          {EWorldType::PIE, false, true},    {EWorldType::GamePreview, false, true},
        {EWorldType::GameRPC, false, true},       {EWorldType::Editor, false, false}, {EWorldType::EditorPreview, false, false},
        {EWorldType::Inactive, false, false},     {EWorldType::None, false, false},  {EWorldType::Game, true, false},
    };
    for (const auto& Case : Cases)
    {
        UWorld* Candidate = UWorld::CreateWorld(Case.Type, false, FName(TEXT("RevelDebugCandidate")));
        Candidate->bIsTearingDown = Case.bTearingDown;
        View->SetInspectedWorld(World);
        View->SetInspectedWorld(Candidate);
        EXPECT_EQ(View->GetWorld(), Case.bInspected ? Candidate : nullptr) << static_cast<int32>(Case.Type) << " " << Case.bTearingDown;
        View->SetInspectedWorld(nullptr);
        Candidate->bIsTearingDown = false;
        Candidate->DestroyWorld(false);
    }
}

// A view collected before its world leaves the worlds' clean-up notification.
TEST_F(FRevelDebugViewTest, ACollectedViewLeavesTheCleanupNotification)
{
    UTwRevelTestView* Short = NewObject<UTwRevelTestView>(GetTransientPackage(), TEXT("ShortView"));
    Short->SetInspectedWorld(World);
    ASSERT_TRUE(FWorldDelegates::OnWorldBeginTearDown.IsBoundToObject(Short));
    const int32 Listeners = FWorldDelegates::OnWorldBeginTearDown.Num();
    Short->MarkAsGarbage();
    CollectGarbage();
    EXPECT_EQ(FWorldDelegates::OnWorldBeginTearDown.Num(), Listeners - 1);
}

namespace
{
const FScriptReachEntry RevelReach[] = {
    {"URZ_RevelDebugViewContext", "Self.SetInspectedWorld(null); Self.DrawInContext(0.016f);"},
    {"URZ_RevelDebugViewContext", "ERZ_RevelDebugTab T = ERZ_RevelDebugTab::Validation; ERZ_RevelDebugSeverity S = ERZ_RevelDebugSeverity::Warning; ERZ_RevelDebugActionType A = ERZ_RevelDebugActionType::JoinRevel;"},
};
}

// A script view overrides both events: the native calls reach them.
TEST_F(FRevelDebugViewTest, AScriptViewDrawsAndReleasesThroughItsOverrides)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("RevelReach"), RevelReach));
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Revel"), TEXT("Revel.as"), R"(
        class UScriptRevelView : URZ_RevelDebugViewContext
        {
            UPROPERTY() int Draws = 0;
            UPROPERTY() int Releases = 0;
            void DrawView(float DeltaTime) override { Draws += 1; }
            void ReleaseContext() override { Releases += 1; }
        }
    )"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptRevelView"));
    ASSERT_NE(Class, nullptr);
    URZ_RevelDebugViewContext* Script = NewObject<URZ_RevelDebugViewContext>(GetTransientPackage(), Class, TEXT("ScriptView"));
    Script->SetInspectedWorld(World);
    Script->SetInspectedWorld(World);
    Script->DrawInContext(0.016f);
    Script->DrawInContext(0.016f);
    const auto Read = [&](const TCHAR* Name) {
        const FIntProperty* Property = CastField<FIntProperty>(Class->FindPropertyByName(Name));
        return Property ? *Property->ContainerPtrToValuePtr<int32>(Script) : -1;
    };
    EXPECT_EQ(Read(TEXT("Draws")), 2);
    EXPECT_EQ(Read(TEXT("Releases")), 1);
}

#include "DebugDraw/RZ_DebugDrawFunctionLibrary.h"
#include "DrawDebugHelpers.h"

// A view that draws one line with a drawer of its own world context.
class UTwRevelDrawView : public URZ_RevelDebugViewContext
{
    DECLARE_CLASS(UTwRevelDrawView, URZ_RevelDebugViewContext)

public:
    UTwRevelDrawView() = default;
    void DrawView_Implementation(float DeltaTime) override
    {
        URZ_DebugDrawFunctionLibrary::DrawLine(URZ_DebugDrawFunctionLibrary::CreateWorldDrawer(this), FVector(0, 0, 0), FVector(4, 0, 6));
    }
};

IMPLEMENT_CLASS(UTwRevelDrawView);

// What a view draws with a drawer of itself lands in the inspected world's debug shapes (which the
// window draws); with no world inspected its shapes go nowhere.
TEST_F(FRevelDebugViewTest, AViewsShapesLandInTheInspectedWorld)
{
    World->InitWorld();
    const UDebugDrawSubsystem* Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
    ASSERT_NE(Shapes, nullptr);
    UTwRevelDrawView* Drawing = NewObject<UTwRevelDrawView>(GetTransientPackage(), TEXT("DrawingView"));

    Drawing->DrawInContext(0.016f);
    EXPECT_TRUE(Shapes->GetShownLines().IsEmpty()) << "no world inspected yet";
    Drawing->SetInspectedWorld(World);
    Drawing->DrawInContext(0.016f);
    const TArray<FDebugDrawnLine> Lines = Shapes->GetShownLines();
    ASSERT_EQ(Lines.Num(), 1);
    EXPECT_TRUE(Lines[0].Start.Equals(FVector(0, 0, 0)));
    EXPECT_TRUE(Lines[0].End.Equals(FVector(4, 0, 6)));
}

// A script view hands itself to the drawer factory as its world context: its line lands in the
// inspected world as a native view's does.
TEST_F(FRevelDebugViewTest, AScriptViewDrawsWithADrawerOfItself)
{
    World->InitWorld();
    const UDebugDrawSubsystem* Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
    ASSERT_NE(Shapes, nullptr);
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("RevelDraw"), TEXT("RevelDraw.as"), R"(
        class UScriptRevelDrawView : URZ_RevelDebugViewContext
        {
            void DrawView(float DeltaTime) override
            {
                FVector To;
                To.X = 4;
                To.Z = 6;
                RZ_DebugDrawFunctionLibrary::DrawLine(RZ_DebugDrawFunctionLibrary::CreateWorldDrawer(this), FVector(), To);
            }
        }
    )"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptRevelDrawView"));
    ASSERT_NE(Class, nullptr);
    URZ_RevelDebugViewContext* Drawing = NewObject<URZ_RevelDebugViewContext>(GetTransientPackage(), Class, TEXT("ScriptDrawingView"));
    Drawing->SetInspectedWorld(World);
    Drawing->DrawInContext(0.016f);
    const TArray<FDebugDrawnLine> Lines = Shapes->GetShownLines();
    ASSERT_EQ(Lines.Num(), 1);
    EXPECT_TRUE(Lines[0].End.Equals(FVector(4, 0, 6)));
}
