/*
 * Draws a searchable command palette in ImGui and runs the commands picked in it. Each tick tests
 * the toggle chord and, while the palette is open, rebuilds the rows from the shared command list
 * and the input binding contexts, then draws one collapsible group per context. The rows and the
 * search filter are made anew each frame; the command list and the open flag are what the module
 * keeps. The console command flips that same flag outside the tick, so its effect shows at the
 * next one.
 */
#include "VorbyWixletCommandsModule.h"

#include "HAL/IConsoleManager.h"
#include "ImGuiIntegration.h"
#include "Modules/ModuleManager.h"
#include "VorbyWixletImGuiFlags.h"
#include "VorbyWixletSettings.h"

#include <imgui_internal.h>

namespace
{
constexpr float PaletteWidth = 800.0f;
constexpr float ChordTextWidth = 150.0f;
constexpr float CommandIndent = 10.0f;
// NoResize, NoMove, NoCollapse, AlwaysAutoResize (the docking flag of the palette does nothing here).
constexpr ImGuiWindowFlags PaletteFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_AlwaysAutoResize;

FImGuiKeyChord ToImGuiChord(const FInputChord& Chord)
{
    // Ctrl and Cmd fold into one flag: Cmd+K and Ctrl+K both become ImGui's Ctrl+K.
    return FImGuiKeyChord{FImGuiIntegration::ToImGuiKey(Chord.Key), Chord.bCtrl || Chord.bCmd, Chord.bShift, Chord.bAlt};
}

// Opens and closes the palette from the console, as Ctrl+Shift+O does in a window.
FAutoConsoleCommand ToggleCommandPaletteCommand(TEXT("Vorby.Wixlet.CommandPalette"),
                                                TEXT("Shows or hides the command palette of the debug windows (Ctrl+Shift+O)."),
                                                FConsoleCommandDelegate::CreateLambda([] {
                                                    // The cast is unchecked: it relies on
                                                    // IMPLEMENT_MODULE below registering this class
                                                    // under the name GetModuleName returns.
                                                    if (auto* Module = static_cast<FVorbyWixletCommandsModule*>(
                                                            FModuleManager::Get().GetModule(FVorbyWixletCommandsModule::GetModuleName())))
                                                    {
                                                        Module->ToggleCommandPalette();
                                                    }
                                                }));
}

void FVorbyWixletCommandsModule::StartupModule()
{
    // The base only subscribes to the engine loop's start here and adds its ticker later, so the
    // list made next exists before the first tick.
    FVorbyWixletCoreModule::StartupModule();
    CommandList = std::make_shared<FUICommandList>();
}

void FVorbyWixletCommandsModule::ShutdownModule()
{
    // Drops only the module's own reference; a caller still holding the pointer from
    // GetCommandList keeps the list alive.
    CommandList.reset();
    FVorbyWixletCoreModule::ShutdownModule();
}

void FVorbyWixletCommandsModule::Tick(float /*DeltaSeconds*/)
{
    const FImGuiContextScope Scope;
    if (!Scope.HasFrameInProgress()) return;
    // The flags are Ctrl, Shift and Alt, in the order ToImGuiChord fills them. Testing the chord
    // before drawing makes the palette appear or vanish in the frame of the key press.
    if (ImGuiShortcut(FImGuiKeyChord{FImGuiIntegration::ToImGuiKey(FKey(TEXT("O"))), true, true, false}, EImGuiShortcutRouting::Always))
    {
        bCommandPaletteOpen = !bCommandPaletteOpen;
    }
    if (bCommandPaletteOpen) DrawCommandPalette();
}

TArray<FVorbyWixletCommandsModule::FPaletteContext> FVorbyWixletCommandsModule::CollectPaletteContexts(const ImGuiTextFilter& Filter) const
{
    TArray<FPaletteContext> Out;
    // The list is null before startup and after shutdown; the palette then has no groups.
    if (!CommandList) return Out;
    std::string Label;
    for (const FName& ContextName : CommandList->GetContextNames())
    {
        const std::shared_ptr<FBindingContext> Context = FInputBindingManager::Get().GetContextByName(ContextName);
        if (!Context) continue;
        TArray<std::shared_ptr<FUICommandInfo>> Infos;
        FInputBindingManager::Get().GetCommandInfosFromContext(ContextName, Infos);
        FPaletteContext Entry{ContextName, Context->GetContextDesc(), {}};
        for (const std::shared_ptr<FUICommandInfo>& Info : Infos)
        {
            // The binding manager returns the context's commands whether or not they are mapped in
            // this list; the unmapped ones drop out here.
            if (CommandList->GetVisibility(Info) != EVisibility::Visible) continue;
            const FString Text = Info->GetLabel().ToString();
            if (!Filter.PassFilter(*Text)) continue;
            // Whether the command can run is sampled once per frame here, and decides if its row
            // is greyed.
            Entry.Commands.Add(FPaletteEntry{Info, CommandList->CanExecuteAction(Info)});
        }
        if (Entry.Commands.Num() > 0) Out.Add(std::move(Entry));
    }
    return Out;
}

void FVorbyWixletCommandsModule::DrawCommandPalette()
{
    const ImGuiViewport* Viewport = ImGui::GetMainViewport();
    // 400 is half of PaletteWidth, which centres the palette: a work area 1920 wide starting at 0
    // gives x = 960 - 400 = 560. The condition applies this only when the window appears.
    ImGui::SetNextWindowPos(ImVec2(Viewport->WorkPos.x + Viewport->WorkSize.x * 0.5f - 400.0f, Viewport->WorkPos.y + 200.0f), ImGuiCond_Appearing,
                            ImVec2(0.0f, 0.0f));
    if (ImGui::Begin("Command Palette", &bCommandPaletteOpen, PaletteFlags))
    {
        // An item of no height that holds the auto-resized window at least this wide, however
        // short its rows are.
        ImGui::Dummy(ImVec2(PaletteWidth, 0.0f));
        // Made empty each frame: the field holds the typed text only while it is being edited.
        ImGuiTextFilter Filter;
        ImGui::TextUnformatted("Search Command");
        // While the field is edited ImGui keeps the typed text itself and copies it into the fresh
        // buffer, which counts as a change, so Build runs again each frame.
        if (ImGui::InputText("##Search", Filter.InputBuf, IM_ARRAYSIZE(Filter.InputBuf))) Filter.Build();
        for (const FPaletteContext& Context : CollectPaletteContexts(Filter)) DrawPaletteContext(Context);
    }
    // ImGui needs End after every Begin, even one that returned false.
    ImGui::End();
}

void FVorbyWixletCommandsModule::DrawPaletteContext(const FPaletteContext& Context)
{
    ImGui::Separator();
    ImGui::TextUnformatted("Commands");
    // Chords are tested row by row below, so those of a collapsed group, or of commands the search
    // hides, do not fire.
    if (!ImGui::CollapsingHeader(*Context.Description.ToString())) return;
    const bool bCloseAfter = GetDefault<UVorbyWixletSettings>()->bCloseCommandPaletteAfterCommand;
    const FString ContextName = Context.ContextName.ToString();
    std::string Label;
    for (int32 Index = 0; Index < Context.Commands.Num(); ++Index)
    {
        const FPaletteEntry& Entry = Context.Commands[Index];
        ImGui::Indent(CommandIndent);
        // The ID is built from context and row, such as "##PaletteTestCommands_0", so two commands
        // with equal labels do not clash. ImGui shows nothing after "##"; the label is drawn
        // separately.
        const FString Id = FString::Printf(TEXT("##%s_%d"), *ContextName, Index);
        // Chosen as the button goes down: the click takes the focus from the search field, and from
        // the next frame on the list is unfiltered, with another command in this row.
        const ImGuiSelectableFlags Flags = ImGuiSelectableFlags_SelectOnClick | (Entry.bCanExecute ? 0 : ImGuiSelectableFlags_Disabled);
        const bool bClicked = ImGui::Selectable(*Id, false, Flags, ImVec2(0.0f, 0.0f));
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", *Entry.Command->GetDescription().ToString());
        ImGui::SameLine(0.0f, -1.0f);
        VorbyWixletImGui::ToImGuiText(Entry.Command->GetLabel().ToString(), Label);
        ImGui::TextUnformatted(Label.c_str());
        bool bChordFired = false;
        const std::shared_ptr<const FInputChord> Chord = Entry.Command->GetFirstValidChord();
        // A chord whose key is itself a modifier is neither shown nor tested: Shift alone goes
        // down on the way to other chords.
        if (Chord && Chord->Key.IsValid() && !IsModifierKey(Chord->Key))
        {
            ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ChordTextWidth);
            ImGui::SetNextItemWidth(ChordTextWidth);
            ImGui::TextUnformatted(*Chord->GetInputText(false).ToString());
            bChordFired = ImGuiShortcut(ToImGuiChord(*Chord), EImGuiShortcutRouting::Focused);
        }
        if (bClicked || bChordFired)
        {
            // The rows are a copy collected before drawing, so an action that maps or unmaps
            // commands does not disturb this loop. Clearing the open flag does not end it either:
            // the remaining rows are still drawn this frame.
            CommandList->ExecuteAction(Entry.Command);
            if (bCloseAfter) bCommandPaletteOpen = false;
        }
        ImGui::Unindent(CommandIndent);
    }
}

IMPLEMENT_MODULE(FVorbyWixletCommandsModule, VorbyWixletCommands)
