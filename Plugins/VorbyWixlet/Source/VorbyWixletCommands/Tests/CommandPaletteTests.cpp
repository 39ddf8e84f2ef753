#include "CoreMinimal.h"
#include "Framework/Commands/UICommandList.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "ImGuiIntegration.h"
#include "Modules/ModuleManager.h"
#include "VorbyWixletCommandsModule.h"
#include "VorbyWixletSettings.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

namespace
{
class FPaletteTestCommands : public TCommands<FPaletteTestCommands>
{
public:
    FPaletteTestCommands()
        : TCommands(FName(TEXT("PaletteTestCommands")), FText::FromString(TEXT("Palette Test Commands")), NAME_None, NAME_None)
    {
    }
    void RegisterCommands() override {}
};

// The palette module as the program has it, with a context of test commands mapped into its list
// and an ImGui context without a back end.
class CommandPaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Palette = &FModuleManager::LoadModuleChecked<FVorbyWixletCommandsModule>(FVorbyWixletCommandsModule::GetModuleName());
        if (Palette->IsCommandPaletteOpen()) Palette->ToggleCommandPalette();
        FPaletteTestCommands::Register();
        Context = FInputBindingManager::Get().GetContextByName(FName(TEXT("PaletteTestCommands")));
        GetMutableDefault<UVorbyWixletSettings>()->bCloseCommandPaletteAfterCommand = false;
    }

    void TearDown() override
    {
        for (const auto& Command : Made) Palette->GetCommandList()->UnmapAction(Command);
        FPaletteTestCommands::Unregister();
        GetMutableDefault<UVorbyWixletSettings>()->bCloseCommandPaletteAfterCommand = false;
    }

    // A command of the test context, mapped (unless bMap is false) to count its runs.
    std::shared_ptr<FUICommandInfo> Add(const TCHAR* Name, const TCHAR* Label, const FInputChord& Chord = FInputChord(), bool bCanExecute = true,
                                        bool bMap = true)
    {
        std::shared_ptr<FUICommandInfo> Command;
        FUICommandInfo::MakeCommandInfo(Context, Command, FName(Name), FText::FromString(Label), FText::FromString(TEXT("Does it")),
                                        EUserInterfaceActionType::Button, Chord);
        if (bMap)
        {
            const FString Key = Name;
            Palette->GetCommandList()->MapAction(Command, FUIAction(FExecuteAction::CreateLambda([this, Key] { Runs.Add(Key); }),
                                                                    FCanExecuteAction::CreateLambda([bCanExecute] { return bCanExecute; })));
            Made.push_back(Command);
        }
        return Command;
    }

    TArray<FString> ListedLabels(const char* FilterText)
    {
        ImGuiTextFilter Filter(FilterText);
        TArray<FString> Labels;
        for (const auto& Each : Palette->CollectPaletteContexts(Filter))
        {
            if (Each.ContextName != FName(TEXT("PaletteTestCommands"))) continue;
            EXPECT_EQ(Each.Description.ToString(), FString(TEXT("Palette Test Commands")));
            for (const auto& Entry : Each.Commands) Labels.Add(Entry.Command->GetLabel().ToString());
        }
        return Labels;
    }

    // One frame with the keys held (ImGui sees a key go down when it was up the frame before).
    void Frame(std::initializer_list<int32> Keys = {}, bool bCtrl = false, bool bShift = false)
    {
        ImGuiIO& IO = ImGuiContext.GetIO();
        for (bool& Down : IO.KeysDown) Down = false;
        for (const int32 Key : Keys) IO.KeysDown[Key] = true;
        IO.KeyCtrl = bCtrl;
        IO.KeyShift = bShift;
        ImGuiContext.BeginFrame();
        Palette->TickFrame(1.0f / 60.0f);
        ImGuiContext.EndFrame();
    }

    // Opens the test context's header in the palette, as a click on it would.
    void OpenHeader()
    {
        ImGuiWindow* Window = ImGui::FindWindowByName("Command Palette");
        ASSERT_NE(Window, nullptr);
        Window->StateStorage.SetInt(ImHashStr("Palette Test Commands", 0, Window->ID), 1);
    }

    static int32 Key(const TCHAR* Name) { return FImGuiIntegration::ToImGuiKey(FKey(Name)); }

    // Where the mouse hovers the palette's item of this ID label (nothing may be active), found by
    // moving the mouse down the palette a few pixels a frame.
    ImVec2 FindItem(const char* IdLabel)
    {
        const ImGuiWindow* Window = ImGui::FindWindowByName("Command Palette");
        if (!Window) return ImVec2(-1.0f, -1.0f);
        const ImGuiID Id = ImHashStr(IdLabel, 0, Window->ID);
        const ImVec2 Pos = Window->Pos;
        const float Height = Window->Size.y;
        for (float Y = 2.0f; Y < Height; Y += 2.0f)
        {
            ImGuiContext.GetIO().MousePos = ImVec2(Pos.x + 100.0f, Pos.y + Y);
            Frame();
            if (GImGui->HoveredId == Id) return ImGuiContext.GetIO().MousePos;
        }
        return ImVec2(-1.0f, -1.0f);
    }

    // A click: the button down for one frame, up the next.
    void Click(const ImVec2& At)
    {
        ImGuiIO& IO = ImGuiContext.GetIO();
        IO.MousePos = At;
        Frame();
        IO.MouseDown[0] = true;
        Frame();
        IO.MouseDown[0] = false;
        Frame();
    }

    FImGuiOffscreenContext ImGuiContext;
    FVorbyWixletCommandsModule* Palette = nullptr;
    std::shared_ptr<FBindingContext> Context;
    std::vector<std::shared_ptr<FUICommandInfo>> Made;
    TArray<FString> Runs;
};

TEST_F(CommandPaletteTest, CtrlShiftOTogglesThePaletteWhateverHasFocus)
{
    Frame();
    EXPECT_FALSE(Palette->IsCommandPaletteOpen());
    Frame({Key(TEXT("O"))}, true, true);
    EXPECT_TRUE(Palette->IsCommandPaletteOpen());
    const ImGuiWindow* Window = ImGui::FindWindowByName("Command Palette");
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->Active);
    // Held, not pressed again: no change. Ctrl+O alone or O alone: no change.
    Frame({Key(TEXT("O"))}, true, true);
    Frame({Key(TEXT("O"))}, true, false);
    Frame({}, false, false);
    Frame({Key(TEXT("O"))}, false, false);
    EXPECT_TRUE(Palette->IsCommandPaletteOpen());

    // Another window's text field has the keyboard: the chord still closes the palette.
    Frame();
    ImGuiContext.GetIO();
    ImGuiContext.BeginFrame();
    ImGui::Begin("Other");
    char Buffer[16] = "";
    ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##Field", Buffer, sizeof(Buffer));
    ImGui::End();
    Palette->TickFrame(0.016f);
    ImGuiContext.EndFrame();
    Frame({Key(TEXT("O"))}, true, true);
    EXPECT_FALSE(Palette->IsCommandPaletteOpen());
    EXPECT_FALSE(ImGui::FindWindowByName("Command Palette")->Active);
}

TEST_F(CommandPaletteTest, ListsTheVisibleMappedCommandsThatPassTheFilter)
{
    Add(TEXT("Open_Quest"), TEXT("Open Quest System"));
    Add(TEXT("Open_Callback"), TEXT("Open Callback System"));
    Add(TEXT("Reload"), TEXT("Reload Scripts"));
    Add(TEXT("Unmapped"), TEXT("Open Nothing"), FInputChord(), true, false);
    struct FCase
    {
        const char* Filter;
        TArray<FString> Expected;
    };
    const FCase Cases[] = {
        {"", {TEXT("Open Quest System"), TEXT("Open Callback System"), TEXT("Reload Scripts")}},
        {"open", {TEXT("Open Quest System"), TEXT("Open Callback System")}},
        {"-open", {TEXT("Reload Scripts")}},
        {"quest,reload", {TEXT("Open Quest System"), TEXT("Reload Scripts")}},
        {"nothing", {}},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(ListedLabels(Case.Filter), Case.Expected) << Case.Filter;
}

TEST_F(CommandPaletteTest, AContextWithNoListedCommandHasNoHeader)
{
    Add(TEXT("Unmapped"), TEXT("Open Nothing"), FInputChord(), true, false);
    ImGuiTextFilter Filter;
    for (const auto& Each : Palette->CollectPaletteContexts(Filter)) EXPECT_NE(Each.ContextName, FName(TEXT("PaletteTestCommands")));
}

TEST_F(CommandPaletteTest, AChordRunsItsCommandWhileThePaletteHasFocus)
{
    Add(TEXT("Reload"), TEXT("Reload Scripts"), FInputChord(FKey(TEXT("K")), false, true));
    Add(TEXT("Greyed"), TEXT("Cannot Run"), FInputChord(FKey(TEXT("J")), false, true), false);
    Add(TEXT("ShiftOnly"), TEXT("Modifier Chord"), FInputChord(FKey(TEXT("LeftShift")), false, true));
    Frame({Key(TEXT("O"))}, true, true);
    OpenHeader();
    Frame();
    Frame({Key(TEXT("K"))}, true, false);
    EXPECT_EQ(Runs, (TArray<FString>{TEXT("Reload")}));
    EXPECT_TRUE(Palette->IsCommandPaletteOpen());
    // The command that cannot run is not run by its chord; a modifier key is no chord.
    Frame();
    Frame({Key(TEXT("J"))}, true, false);
    Frame();
    Frame({Key(TEXT("LeftShift"))}, true, true);
    EXPECT_EQ(Runs, (TArray<FString>{TEXT("Reload")}));
}

TEST_F(CommandPaletteTest, AClickOnACommandTheSearchLeftRunsThatCommand)
{
    Add(TEXT("Open_Quest"), TEXT("Open Quest System"));
    Add(TEXT("Open_Callback"), TEXT("Open Callback System"));
    Frame({Key(TEXT("O"))}, true, true);
    OpenHeader();
    Frame();
    const ImVec2 Field = FindItem("##Search");
    const ImVec2 FirstRow = FindItem("##PaletteTestCommands_0");
    ASSERT_GE(Field.y, 0.0f);
    ASSERT_GT(FirstRow.y, Field.y);
    // The search leaves the second command alone in the first row; a click there runs it, not
    // the command that row shows once the click has taken the focus from the field.
    Click(Field);
    for (const char Character : std::string("callback")) ImGuiContext.GetIO().AddInputCharacter(Character);
    Frame();
    Click(FirstRow);
    EXPECT_EQ(Runs, (TArray<FString>{TEXT("Open_Callback")}));
    // With the field left, the list is whole again and the same row runs the first command.
    Click(FirstRow);
    EXPECT_EQ(Runs, (TArray<FString>{TEXT("Open_Callback"), TEXT("Open_Quest")}));
}

TEST_F(CommandPaletteTest, ThePaletteClosesAfterACommandOnlyWhenTheSettingSaysSo)
{
    GetMutableDefault<UVorbyWixletSettings>()->bCloseCommandPaletteAfterCommand = true;
    Add(TEXT("Reload"), TEXT("Reload Scripts"), FInputChord(FKey(TEXT("K")), false, true));
    Frame({Key(TEXT("O"))}, true, true);
    OpenHeader();
    Frame();
    Frame({Key(TEXT("K"))}, true, false);
    EXPECT_EQ(Runs.Num(), 1);
    EXPECT_FALSE(Palette->IsCommandPaletteOpen());
}

TEST_F(CommandPaletteTest, WithoutAFrameInProgressThePaletteNeitherTogglesNorDraws)
{
    ImGuiIO& IO = ImGuiContext.GetIO();
    IO.KeysDown[Key(TEXT("O"))] = true;
    IO.KeyCtrl = IO.KeyShift = true;
    Palette->TickFrame(0.016f);
    EXPECT_FALSE(Palette->IsCommandPaletteOpen());
    EXPECT_EQ(ImGui::FindWindowByName("Command Palette"), nullptr);
}
}

namespace
{
TEST_F(CommandPaletteTest, TheConsoleCommandTogglesThePaletteAsTheChordDoes)
{
    ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vorby.Wixlet.CommandPalette"), *GLog, nullptr));
    EXPECT_TRUE(Palette->IsCommandPaletteOpen());
    Frame();
    Frame();
    EXPECT_TRUE(ImGui::FindWindowByName("Command Palette")->Active);
    ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vorby.Wixlet.CommandPalette"), *GLog, nullptr));
    EXPECT_FALSE(Palette->IsCommandPaletteOpen());
}
}
