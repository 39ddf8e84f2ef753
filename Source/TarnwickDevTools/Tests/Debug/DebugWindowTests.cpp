// The callback and quest debug windows drawn on an ImGui context without a back end. A button is
// pressed as keyboard activation presses it, by its ImGui id.

#include "Debug/RZ_CallbackDebugWindow.h"
#include "Debug/RZ_DebugWindowRegistrar.h"
#include "Debug/RZ_QuestDebugWindow.h"
#include "Engine/EngineLoop.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagsManager.h"
#include "ImGuiIntegration.h"
#include "Modules/ModuleManager.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "Quest/RZ_QuestVerb.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "VorbyWixletWindowsModule.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

// The number lets a test tell which payload a listener or history record holds. Its default 0
// differs from the 7 that the retrigger test emits, so a payload that lost its content would be
// noticed.
struct FDebugWindowTestPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FDebugWindowTestPayload)
    int32 Amount = 0;
};
IMPLEMENT_STRUCT(FDebugWindowTestPayload).Super<FRZ_CallbackSubsystemPayloadType>().Property("Amount", &ThisStruct::Amount);

// An objective that waits for payloads of the test category and never completes by itself.
class UDebugWindowTestVerb : public URZ_QuestVerb
{
    DECLARE_CLASS(UDebugWindowTestVerb, URZ_QuestVerb)

public:
    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override { return true; }
    const UScriptStruct* GetPayloadType() const override { return StaticStruct<FDebugWindowTestPayload>(); }
    // Defined after TestTag, because the body needs that helper and the helper comes later than
    // this class.
    FGameplayTag GetPayloadCategory() const override;
};
IMPLEMENT_CLASS(UDebugWindowTestVerb);

namespace
{
// Adds the tag before requesting it, so a test can use a name that no configuration lists.
// GetPayloadCategory comes through here on every call with the same name, so adding a name that is
// already known has to be accepted.
FGameplayTag TestTag(const TCHAR* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}
}

FGameplayTag UDebugWindowTestVerb::GetPayloadCategory() const
{
    return TestTag(TEXT("Test.DebugWindow.Objective"));
}

namespace
{
// One ImGui window of the test's own, large enough that nothing it draws is clipped.
template <typename DrawType>
void DrawInWindow(const char* Name, DrawType&& Draw)
{
    // Position and size apply to the next Begin, so both calls have to come before it. Windows
    // drawn through this helper lie on top of each other, which does no harm here because items
    // are activated by id and not by mouse position.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(1200.0f, 700.0f));
    ImGui::Begin(Name);
    Draw();
    // ImGui wants an End for each Begin whatever Begin returned, which is why the result is
    // ignored and the content is drawn unconditionally.
    ImGui::End();
}

// Repeats ImGui's own id computation: the label hashed with the window's id as the seed. It
// therefore fits items placed directly in the window, not ones inside a further id scope. Text
// before "###" does not count, so "Retrigger###Trigger3" and "###Trigger3" give the same id, while
// text before "##" does count. The result is 0, ImGui's value for no item, if no window of that
// name has been drawn yet.
ImGuiID IdIn(const char* Window, const FString& Label)
{
    const ImGuiWindow* Found = ImGui::FindWindowByName(Window);
    return Found ? ImHashStr(*Label, 0, Found->ID) : 0;
}

// Opens a collapsing header by writing the open flag that ImGui keeps in the window's storage
// under the header's id. The window must have been drawn once before, and the open header shows
// from the next frame on. A failed assertion here leaves only this helper; the calling test
// carries on with the failure recorded.
void OpenHeader(const char* Window, const FString& Label)
{
    ImGuiWindow* Found = ImGui::FindWindowByName(Window);
    ASSERT_NE(Found, nullptr);
    Found->StateStorage.SetInt(ImHashStr(*Label, 0, Found->ID), 1);
}
}

TEST(CallbackDebugWindow, ARetriggerEmitsTheRecordedPayloadAgainAsTheNewestRecord)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    FImGuiOffscreenContext Context;
    UWorld* World = Loop.GetWorld();
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(World);
    ASSERT_NE(Callbacks, nullptr);
    const FGameplayTag Event = TestTag(TEXT("Test.DebugWindow.Event"));
    // The listener below holds a reference to this local, so it may only be called while the test
    // body is running.
    TArray<int32> Heard;
    ASSERT_TRUE(Callbacks->RegisterNativeCallback(Event, StaticStruct<FDebugWindowTestPayload>(),
                                                  FRZ_NativeCallbackDelegate::CreateLambda([&Heard](UWorld*, const FInstancedStruct& Payload) {
                                                      Heard.Add(Payload.Get<FDebugWindowTestPayload>().Amount);
                                                  }))
                    .IsSet());
    FDebugWindowTestPayload Payload;
    Payload.PlayerContext = World->SpawnActor<APlayerState>();
    Payload.Amount = 7;
    Callbacks->EmitCallback(Event, FInstancedStruct::Make(Payload));
    ASSERT_EQ(Callbacks->GetHistory().Num(), 1);
    // Kept as a value because the retrigger adds to the history, which may move its records. The
    // id also names the widgets: for a record with id 3 the header is "###3" and the button ends
    // in "###Trigger3".
    const int32 FirstId = Callbacks->GetHistory()[0].Id;

    // One complete ImGui frame with the history tab in it. Changes made to ImGui's state between
    // two calls take effect in the later one.
    auto Frame = [&] {
        Context.BeginFrame();
        DrawInWindow("CallbackTest", [&] { FRZ_CallbackDebugWindow::DrawHistoryTab(*Callbacks); });
        Context.EndFrame();
    };
    // The first frame creates the window. Without it OpenHeader would find nothing to store the
    // flag in.
    Frame();
    OpenHeader("CallbackTest", FString::Printf(TEXT("###%d"), FirstId));
    // Draws the header's content for the first time, now with the button in it. The history must
    // still hold one record afterwards, which separates drawing from pressing.
    Frame();
    EXPECT_EQ(Callbacks->GetHistory().Num(), 1) << "drawing alone emits nothing";
    // ActivateItem only notes the id for the coming frame, in which the button then reports a
    // press. The second frame after it would expose a button that keeps firing, because the
    // history has to hold exactly two records.
    ImGui::ActivateItem(IdIn("CallbackTest", FString::Printf(TEXT("Retrigger###Trigger%d"), FirstId)));
    Frame();
    Frame();

    ASSERT_EQ(Callbacks->GetHistory().Num(), 2);
    // New records go to the end of the array, although the tab shows them in the opposite order.
    // The reference stays good because nothing more is emitted in this test.
    const FRZ_CallbackHistoryRecord& Newest = Callbacks->GetHistory().Last();
    EXPECT_GT(Newest.Id, FirstId);
    EXPECT_EQ(Newest.Category, Event);
    EXPECT_EQ(Newest.Payload.Get<FDebugWindowTestPayload>().Amount, 7);
    // The first 7 comes from the direct emit and the second from the button, so the retrigger
    // passes through the listeners and does not merely copy a record.
    EXPECT_EQ(Heard, (TArray<int32>{7, 7})) << "the listeners heard it again";
    Loop.Exit();
}

TEST(CallbackDebugWindow, TheStateTabListsOnlyRegisteredCategoriesAndTheHistoryTabEveryRecord)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    FImGuiOffscreenContext Context;
    UWorld* World = Loop.GetWorld();
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(World);
    ASSERT_NE(Callbacks, nullptr);
    // The tests below search for full tag names, since "registered" alone also occurs in
    // "Unregistered". With the prefix and its dot in front, neither name contains the other.
    const FGameplayTag Registered = TestTag(TEXT("Test.DebugWindow.Registered"));
    const FGameplayTag Unregistered = TestTag(TEXT("Test.DebugWindow.Unregistered"));
    ASSERT_TRUE(Callbacks->RegisterNativeCallback(Registered, StaticStruct<FDebugWindowTestPayload>(),
                                                  FRZ_NativeCallbackDelegate::CreateLambda([](UWorld*, const FInstancedStruct&) {}))
                    .IsSet());
    FDebugWindowTestPayload Payload;
    Payload.PlayerContext = World->SpawnActor<APlayerState>();
    // The registered category is emitted first, so a tab that shows the newest record on top must
    // put the unregistered one above it.
    Callbacks->EmitCallback(Registered, FInstancedStruct::Make(Payload));
    Callbacks->EmitCallback(Unregistered, FInstancedStruct::Make(Payload));
    ASSERT_EQ(Callbacks->GetHistory().Num(), 2);

    // What a tab draws, as ImGui's text log of it (headers closed).
    const auto Drawn = [&](void (*Tab)(URZ_CallbackSubsystem&)) {
        FString Text;
        Context.BeginFrame();
        DrawInWindow("CallbackLogTest", [&] {
            // Depth 0 stops the log from opening tree nodes by itself, as the default depth would
            // do.
            ImGui::LogToBuffer(0);
            Tab(*Callbacks);
            // The text has to be copied out before LogFinish, which empties the buffer.
            Text = UTF8_TO_TCHAR(GImGui->LogBuffer.c_str());
            ImGui::LogFinish();
        });
        Context.EndFrame();
        return Text;
    };
    const FString State = Drawn(&FRZ_CallbackDebugWindow::DrawStateTab);
    EXPECT_TRUE(State.Contains(TEXT("Test.DebugWindow.Registered"))) << *State;
    EXPECT_FALSE(State.Contains(TEXT("Test.DebugWindow.Unregistered"))) << *State;
    const FString History = Drawn(&FRZ_CallbackDebugWindow::DrawHistoryTab);
    // The numbers in brackets agree with the set-up: one listener was registered for this category
    // and none for the other.
    EXPECT_TRUE(History.Contains(TEXT(" - Test.DebugWindow.Registered [1]"))) << *History;
    EXPECT_TRUE(History.Contains(TEXT(" - Test.DebugWindow.Unregistered [0]"))) << *History;
    // Find gives -1 for a missing text, which would also count as smaller. The two checks above
    // fail in that case, so the comparison is meaningful only together with them.
    EXPECT_LT(History.Find(TEXT("Test.DebugWindow.Unregistered")), History.Find(TEXT("Test.DebugWindow.Registered"))) << "newest first";
    Loop.Exit();
}

TEST(CallbackDebugWindow, EveryWorldsSubsystemsGetTheirWindowsWhileTheyLive)
{
    // Loaded before the engine loop starts, so the module is already there when Init brings up the
    // world and its subsystems.
    FModuleManager::Get().LoadModule(FName(TEXT("TarnwickDevTools")));
    FRZ_DebugWindowRegistrar& Registrar = FRZ_DebugWindowRegistrar::Get();
    // A baseline instead of zero, because registrations from elsewhere in the process may already
    // exist.
    const int32 Before = Registrar.GetRegistrations().Num();
    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init({}));
        UWorld* World = Loop.GetWorld();
        // Plain addresses are enough, as they are only compared with the registrations to pick out
        // those of this world.
        const void* Callbacks = URZ_CallbackSubsystem::Get(World);
        const void* Quests = URZ_QuestStateSubsystem::Get(World);
        int32 Found = 0;
        for (const FRZ_DebugWindowRegistrar::FRegistration& Each : Registrar.GetRegistrations())
        {
            if (Each.Subsystem != Callbacks && Each.Subsystem != Quests) continue;
            ++Found;
            FVorbyWixletWindow* Window = FModuleManager::LoadModuleChecked<FVorbyWixletWindowsModule>(FVorbyWixletWindowsModule::GetModuleName())
                                             .FindWindow(Each.WindowHandle);
            ASSERT_NE(Window, nullptr);
            TArray<FString> Tabs;
            for (const FVorbyWixletWindowTab& Tab : Window->WindowTabs) Tabs.Add(Tab.WindowTabConfig.WindowTabName);
            // Stops the test before the next line reads through the pointer. The command name is
            // built from the window name, so "Callback" gives "Open_Callback".
            ASSERT_NE(Window->OpenCommand, nullptr) << "the palette opens it";
            EXPECT_EQ(Window->OpenCommand->GetCommandName(), FName(*(FString(TEXT("Open_")) + Window->WindowConfig.WindowName)));
            if (Each.Subsystem == Callbacks)
            {
                EXPECT_EQ(Window->WindowConfig.WindowName, FString(TEXT("Callback")));
                EXPECT_EQ(Window->WindowConfig.WindowLabel.ToString(), FString(TEXT("Callback System")));
                // Comparing the arrays fixes the order of the tabs as well as their names.
                EXPECT_EQ(Tabs, (TArray<FString>{TEXT("History"), TEXT("State")}));
            }
            else
            {
                EXPECT_EQ(Window->WindowConfig.WindowName, FString(TEXT("Quest")));
                EXPECT_EQ(Window->WindowConfig.WindowLabel.ToString(), FString(TEXT("Quest System")));
                EXPECT_EQ(Tabs, TArray<FString>{TEXT("State")});
            }
        }
        // One registration for each of the two subsystems. Without this count, a loop that matched
        // nothing would pass without having checked a window.
        EXPECT_EQ(Found, 2);
        Loop.Exit();
    }
    EXPECT_EQ(Registrar.GetRegistrations().Num(), Before) << "the windows go with their world";
}

namespace
{
// Start -> Gather -> End, known to the server's and the client's quest state.
struct FDebugWindowQuest
{
    // Builds the graph by hand and marks it as compiled. Each link is entered on both of its ends,
    // and the quest also gets its start, its end and the list of all nodes.
    FDebugWindowQuest()
    {
        Tag = TestTag(TEXT("Test.DebugWindow.Quest"));
        Quest = NewObject<URZ_QuestAsset>(GetTransientPackage(), TEXT("DebugWindowQuest"));
        // The pointers in this plain struct do not keep an object alive, so the quest is rooted
        // until the destructor releases it. The nodes are created inside the quest.
        Quest->AddToRoot();
        Quest->QuestTag = Tag;
        Quest->QuestName = FText::FromString(TEXT("Gather Acorns"));
        Quest->CompilationState = ERZ_CompilationState::Compiled;
        URZ_QuestStartNode* Start = NewObject<URZ_QuestStartNode>(Quest, TEXT("Start"));
        Gather = NewObject<URZ_QuestVerbNode>(Quest, TEXT("Gather"));
        // A fixed id, because the test needs it twice: to name the objective and to rebuild the
        // label of its button.
        Gather->NodeID = FGuid(5, 6, 7, 8);
        Gather->Verb = NewObject<UDebugWindowTestVerb>(Gather);
        URZ_QuestEndNode* End = NewObject<URZ_QuestEndNode>(Quest, TEXT("End"));
        // Relies on a freshly made node already having an exit at index 0; the same holds for the
        // gather node below.
        Start->OutgoingNodes[0].OutgoingNodes.Add(Gather);
        Gather->IngoingNodes.Add(Start);
        Gather->OutgoingNodes[0].OutgoingNodes.Add(End);
        End->IngoingNodes.Add(Gather);
        Quest->StartNode = Start;
        Quest->EndNode = End;
        Quest->AllNodes = {Start, Gather, End};
    }
    // Only ends the rooting. The object itself goes with a later garbage collection.
    ~FDebugWindowQuest() { Quest->RemoveFromRoot(); }
    FGameplayTag Tag;
    URZ_QuestAsset* Quest = nullptr;
    URZ_QuestVerbNode* Gather = nullptr;
};
}

TEST(QuestDebugWindow, AClientSeesTheQuestWithoutButtonsWhileTheServersButtonsDriveIt)
{
    // Declared before the session so that it is destroyed after it, since the quest states of both
    // worlds are given this quest.
    FDebugWindowQuest Quest;
    FNetTestSession Session({.NumClients = 1});
    ASSERT_TRUE(Session.IsReady());
    UWorld* Server = Session.Server();
    UWorld* Client = Session.Client(0);
    URZ_QuestStateSubsystem* ServerState = URZ_QuestStateSubsystem::Get(Server);
    URZ_QuestStateSubsystem* ClientState = URZ_QuestStateSubsystem::Get(Client);
    // Server and client worlds live in this one process, so both can register the very same asset
    // object.
    ASSERT_TRUE(ServerState->RegisterQuest(Quest.Quest));
    ASSERT_TRUE(ClientState->RegisterQuest(Quest.Quest));
    ServerState->TryInitializeQuestState();
    ServerState->StartQuest(Quest.Tag, Session.ServerControllerOf(0)->PlayerState.Get());
    ARZ_QuestReplicationActor* ClientActor = nullptr;
    // The client's actor is looked up again on every tick because it may not exist at first. When
    // the wait succeeds, ClientActor holds the actor that the checks below use.
    ASSERT_TRUE(Session.TickUntil([&] {
        ClientActor = URZ_QuestStateSubsystem::GetQuestReplicationActor(Client);
        return ClientActor && ClientActor->IsQuestActive(Quest.Tag);
    }));
    ARZ_QuestReplicationActor* ServerActor = URZ_QuestStateSubsystem::GetQuestReplicationActor(Server);

    FImGuiOffscreenContext Context;
    FRZ_QuestDebugWindow ServerWindow;
    FRZ_QuestDebugWindow ClientWindow;
    auto Frame = [&] {
        Context.BeginFrame();
        // Both windows show the same labels in one frame. Their items still have different ids,
        // because the window's id goes into the hash.
        DrawInWindow("QuestServer", [&] { ServerWindow.Draw(*ServerState); });
        DrawInWindow("QuestClient", [&] { ClientWindow.Draw(*ClientState); });
        Context.EndFrame();
    };
    // Made of the quest's display name and, in parentheses, the name of the asset object.
    const FString Header = TEXT("Gather Acorns (DebugWindowQuest)");
    const FString Deactivate = TEXT("Deactivate##Test.DebugWindow.Quest");
    // The node id is appended as 32 hex digits without hyphens, which makes the label
    // "[+]##00000005000000060000000700000008".
    const FString Complete = FString(TEXT("[+]##")) + Quest.Gather->NodeID.ToString(EGuidFormats::Digits);
    Frame();
    OpenHeader("QuestServer", Header);
    OpenHeader("QuestClient", Header);
    Frame();

    // The client's buttons: pressing where they would be changes nothing on the client.
    const FRZ_QuestObjective Gather(Quest.Tag, Quest.Gather->NodeID);
    for (const FString& Button : {Complete, Deactivate})
    {
        // IdIn just computes a hash, so it returns an id even for a button that the client's
        // window does not draw. Activating such an id reaches no item.
        ImGui::ActivateItem(IdIn("QuestClient", Button));
        Frame();
        Frame();
        EXPECT_TRUE(ClientActor->IsQuestActive(Quest.Tag)) << *Button;
        EXPECT_TRUE(ClientActor->IsObjectiveActive(Gather)) << *Button;
    }
    // The objective must still be open on the server here, or its completion below would not show
    // that the server's button did it.
    EXPECT_TRUE(ServerActor->IsObjectiveActive(Gather));

    // The same buttons of the server's window drive the quest.
    ImGui::ActivateItem(IdIn("QuestServer", Complete));
    Frame();
    Frame();
    // Read directly from the server's actor without ticking the session, as the press takes effect
    // while the window is being drawn.
    EXPECT_TRUE(ServerActor->IsQuestCompleted(Quest.Tag)) << "the objective led to the end";
    CollectGarbage();
}
