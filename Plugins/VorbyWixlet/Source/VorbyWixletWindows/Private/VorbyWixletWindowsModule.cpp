/*
 * Keeps the registered debug windows with their tabs and open instances, and ties them to the
 * command palette and the user settings. Callers hold handles, and an operation looks its window
 * up afresh, because a pointer into these arrays lasts only until the array grows or shrinks. The
 * command context has to arrive during startup, before a window registers, or that window gets no
 * "Open" command. Opening a first instance and closing the last one rewrite the saved window
 * names, which RegisterWindowTab consults to decide whether a window opens again by itself.
 */
#include "VorbyWixletWindowsModule.h"

#include "Framework/Commands/UICommandList.h"
#include "Modules/ModuleManager.h"
#include "VorbyWixletCommandsModule.h"
#include "VorbyWixletSettings.h"

#include <bit>

namespace
{
// The lowest free slot of a set of 32, or -1.
int32 LowestFreeSlot(uint32 Slots)
{
    // Counting the ones up from bit 0 lands on the first zero: 0b1011 gives 2. A full mask would
    // count to 32, which is too far to shift a 32-bit value, so it becomes -1 and the callers stop
    // there.
    return Slots == 0xFFFFFFFFu ? -1 : std::countr_one(Slots);
}

std::shared_ptr<FUICommandList> PaletteCommandList()
{
    // The cast keeps a null, so a commands module that does not load yields an empty pointer,
    // which both callers test for.
    auto* Commands = static_cast<FVorbyWixletCommandsModule*>(FModuleManager::Get().LoadModule(FVorbyWixletCommandsModule::GetModuleName()));
    return Commands ? Commands->GetCommandList() : nullptr;
}

UVorbyWixletSettings& Settings()
{
    return *GetMutableDefault<UVorbyWixletSettings>();
}
}

FWixletWindowCommands::FWixletWindowCommands()
    : TCommands(FName(TEXT("WixletWindowCommands")), FText::FromString(TEXT("Wixlet Window Commands")), NAME_None, FName(TEXT("CoreStyle")))
{
}

FVorbyWixletWindowTab* FVorbyWixletWindow::FindTab(FVorbyWixletHandle Handle)
{
    for (FVorbyWixletWindowTab& Tab : WindowTabs)
    {
        if (Tab.WindowTabHandle == Handle) return &Tab;
    }
    return nullptr;
}

FVorbyWixletWindowInstance* FVorbyWixletWindow::FindInstance(FVorbyWixletHandle Handle)
{
    for (FVorbyWixletWindowInstance& Instance : WindowInstances)
    {
        if (Instance.WindowInstanceHandle == Handle) return &Instance;
    }
    return nullptr;
}

void FVorbyWixletWindowsModule::StartupModule()
{
    FVorbyWixletCoreModule::StartupModule();
    // Subscribed before Register, so that the announcement of the new command set already finds
    // the lambda and fills CommandContext. The lambda holds this, which is why the handle is kept
    // for ShutdownModule to remove.
    CommandsChangedHandle = FBindingContext::CommandsChanged().AddLambda([this](const FBindingContext& Context) { OnCommandsChanged(Context); });
    FWixletWindowCommands::Register();
}

void FVorbyWixletWindowsModule::ShutdownModule()
{
    FWixletWindowCommands::Unregister();
    FBindingContext::CommandsChanged().Remove(CommandsChangedHandle);
    CommandContext.reset();
    FVorbyWixletCoreModule::ShutdownModule();
}

void FVorbyWixletWindowsModule::OnCommandsChanged(const FBindingContext& Context)
{
    // The event is shared by all command sets, so changes to the others are passed over here.
    if (Context.GetContextName() != FName(TEXT("WixletWindowCommands"))) return;
    CommandContext = FInputBindingManager::Get().GetContextByName(Context.GetContextName());
}

FVorbyWixletWindow* FVorbyWixletWindowsModule::FindWindow(FVorbyWixletHandle WindowHandle)
{
    if (!WindowHandle.IsValid()) return nullptr;
    for (FVorbyWixletWindow& Window : Windows)
    {
        if (Window.WindowHandle == WindowHandle) return &Window;
    }
    return nullptr;
}

FVorbyWixletWindow* FVorbyWixletWindowsModule::FindWindowByName(const FString& WindowName)
{
    for (FVorbyWixletWindow& Window : Windows)
    {
        if (Window.WindowConfig.WindowName.Equals(WindowName, ESearchCase::IgnoreCase)) return &Window;
    }
    return nullptr;
}

FVorbyWixletWindowInstance* FVorbyWixletWindowsModule::FindWindowInstance(FVorbyWixletHandle WindowHandle, FVorbyWixletHandle InstanceHandle)
{
    FVorbyWixletWindow* Window = FindWindow(WindowHandle);
    return Window && InstanceHandle.IsValid() ? Window->FindInstance(InstanceHandle) : nullptr;
}

FVorbyWixletHandle FVorbyWixletWindowsModule::RegisterWindow(const FVorbyWixletWindowConfig& Config,
                                                             const FVorbyWixletInstanceOpenedDelegate& OnInstanceOpened)
{
    if (FVorbyWixletWindow* Existing = FindWindowByName(Config.WindowName))
    {
        // The newcomer's configuration is dropped but its listener is kept, so both registrants
        // hear of new instances. Each registration needs its own UnregisterWindow.
        ++Existing->WindowRegisterCount;
        if (OnInstanceOpened.IsBound()) Existing->OnInstanceOpened.Add(OnInstanceOpened);
        return Existing->WindowHandle;
    }
    FVorbyWixletWindow& Window = Windows.AddDefaulted_GetRef();
    Window.WindowConfig = Config;
    Window.WindowHandle = FVorbyWixletHandle::MakeNew();
    if (OnInstanceOpened.IsBound()) Window.OnInstanceOpened.Add(OnInstanceOpened);
    Window.WindowRegisterCount = 1;
    CreateOpenCommand(Window);
    return Window.WindowHandle;
}

void FVorbyWixletWindowsModule::CreateOpenCommand(FVorbyWixletWindow& Window)
{
    const std::shared_ptr<FUICommandList> CommandList = PaletteCommandList();
    // OpenCommand then stays null, and the window still works through direct calls. This is tried
    // once, at registration; UnregisterWindow checks for the null.
    if (!CommandContext || !CommandList) return;
    const FVorbyWixletWindowConfig& Config = Window.WindowConfig;
    FUICommandInfo::MakeCommandInfo(CommandContext, Window.OpenCommand, FName(*FString::Printf(TEXT("Open_%s"), *Config.WindowName)),
                                    FText::FromString(FString::Printf(TEXT("Open %s"), *Config.WindowLabel.ToString())), Config.WindowDescription,
                                    EUserInterfaceActionType::Button, Config.OpenWindowChord);
    // The action captures the handle and not the window, whose address changes when the Windows
    // array grows. A command that outlives its window finds nothing in OpenWindowInstance and does
    // nothing.
    const FVorbyWixletHandle Handle = Window.WindowHandle;
    CommandList->MapAction(Window.OpenCommand, FUIAction(FExecuteAction::CreateLambda([this, Handle] { OpenWindowInstance(Handle); }),
                                                         FCanExecuteAction::CreateLambda([] { return true; }),
                                                         EUIActionRepeatMode::RepeatDisabled));
}

FVorbyWixletHandle FVorbyWixletWindowsModule::OpenWindowInstance(FVorbyWixletHandle WindowHandle)
{
    FVorbyWixletWindow* Window = FindWindow(WindowHandle);
    if (!Window) return FVorbyWixletHandle();
    const int32 Slot = LowestFreeSlot(Window->WindowInstanceSlots);
    if (Slot < 0) return FVorbyWixletHandle();
    Window->WindowInstanceSlots |= 1u << Slot;
    // The new bit is already set, so a count of one means that no other instance was open: 0b0
    // became 0b1. Going from 0b1 to 0b11 counts two and leaves the settings file alone.
    if (std::popcount(Window->WindowInstanceSlots) == 1)
    {
        TArray<FString>& Open = Settings().PreviouslyOpenWindows;
        // A window that is being reopened from the saved list is already in it, and needs neither
        // a second entry nor a save.
        if (!Open.Contains(Window->WindowConfig.WindowName))
        {
            Open.Add(Window->WindowConfig.WindowName);
            Settings().SaveToUserFile();
        }
    }
    FVorbyWixletWindowInstance Instance;
    Instance.OwningWindowHandle = WindowHandle;
    Instance.WindowInstanceHandle = FVorbyWixletHandle::MakeNew();
    Instance.WindowInstanceIndex = Slot;
    Window->WindowInstances.Add(Instance);
    // A copy: a listener may register or close windows.
    const TMulticastDelegate<void(const FVorbyWixletWindowInstance&)> Listeners = Window->OnInstanceOpened;
    // Window may dangle once a listener has changed the registry, so from here on only locals are
    // used. A listener may even have closed the instance whose handle is returned.
    Listeners.Broadcast(Instance);
    return Instance.WindowInstanceHandle;
}

void FVorbyWixletWindowsModule::CloseWindowInstance(FVorbyWixletHandle WindowHandle, FVorbyWixletHandle InstanceHandle)
{
    FVorbyWixletWindow* Window = FindWindow(WindowHandle);
    const FVorbyWixletWindowInstance* Instance = Window && InstanceHandle.IsValid() ? Window->FindInstance(InstanceHandle) : nullptr;
    if (!Instance) return;
    // Clears just this instance's bit: with slots 0b111 and index 1 the mask becomes 0b101, and
    // the next instance to open takes slot 1.
    Window->WindowInstanceSlots &= ~(1u << Instance->WindowInstanceIndex);
    if (Window->WindowInstanceSlots == 0)
    {
        // The saved spelling can differ in case from the registered one, so entries are matched
        // the way window names are.
        Settings().PreviouslyOpenWindows.RemoveAll([Window](const FString& Name) {
            return Name.Equals(Window->WindowConfig.WindowName, ESearchCase::IgnoreCase);
        });
        Settings().SaveToUserFile();
    }
    // Instance points into this array, so its index had to be read before the removal.
    Window->WindowInstances.RemoveAll([InstanceHandle](const FVorbyWixletWindowInstance& Each) { return Each.WindowInstanceHandle == InstanceHandle; });
}

FVorbyWixletHandle FVorbyWixletWindowsModule::RegisterWindowTab(FVorbyWixletHandle WindowHandle, const FVorbyWixletWindowTabConfig& Config,
                                                                const FVorbyWixletDrawDelegate& DrawDelegate)
{
    FVorbyWixletWindow* Window = FindWindow(WindowHandle);
    if (!Window) return FVorbyWixletHandle();
    const int32 Slot = LowestFreeSlot(Window->WindowTabSlots);
    if (Slot < 0) return FVorbyWixletHandle();
    Window->WindowTabSlots |= 1u << Slot;
    FVorbyWixletWindowTab& Tab = Window->WindowTabs.AddDefaulted_GetRef();
    Tab.OwningWindowHandle = WindowHandle;
    Tab.WindowTabHandle = FVorbyWixletHandle::MakeNew();
    Tab.WindowTabIndex = Slot;
    Tab.WindowTabConfig = Config;
    // The delegate is copied to the heap once, so a draw in progress can hold on to it after the
    // tab has left the array.
    Tab.DrawDelegate = std::make_shared<const FVorbyWixletDrawDelegate>(DrawDelegate);
    // Copied out because opening an instance runs listeners, which may add tabs and move the array
    // that Tab refers to.
    const FVorbyWixletHandle TabHandle = Tab.WindowTabHandle;
    // Checked when a tab arrives and not when the window registers, so a reopened window has
    // something to show. The instance count keeps a second tab from opening a second instance.
    const bool bReopen = Window->WindowInstances.Num() == 0 && Settings().bReopenWindows &&
                         Settings().PreviouslyOpenWindows.Contains(Window->WindowConfig.WindowName);
    if (bReopen) OpenWindowInstance(WindowHandle);
    return TabHandle;
}

void FVorbyWixletWindowsModule::UnregisterWindowTab(FVorbyWixletHandle WindowHandle, FVorbyWixletHandle TabHandle)
{
    FVorbyWixletWindow* Window = TabHandle.IsValid() ? FindWindow(WindowHandle) : nullptr;
    const FVorbyWixletWindowTab* Tab = Window ? Window->FindTab(TabHandle) : nullptr;
    if (!Tab) return;
    Window->WindowTabSlots &= ~(1u << Tab->WindowTabIndex);
    Window->WindowTabs.RemoveAll([TabHandle](const FVorbyWixletWindowTab& Each) { return Each.WindowTabHandle == TabHandle; });
}

void FVorbyWixletWindowsModule::UnregisterWindow(FVorbyWixletHandle WindowHandle)
{
    FVorbyWixletWindow* Window = FindWindow(WindowHandle);
    // Two registrations need two calls: the first takes the count from 2 to 1 and returns, the
    // second reaches 0 and goes on.
    if (!Window || --Window->WindowRegisterCount > 0) return;
    if (Window->OpenCommand)
    {
        if (const std::shared_ptr<FUICommandList> CommandList = PaletteCommandList()) CommandList->UnmapAction(Window->OpenCommand);
        if (CommandContext) FUICommandInfo::UnregisterCommandInfo(CommandContext, Window->OpenCommand);
        Window->OpenCommand.reset();
    }
    // Open instances go with the window without passing through CloseWindowInstance, so its name
    // stays in the saved list and the window can open again in the next run.
    Windows.RemoveAll([WindowHandle](const FVorbyWixletWindow& Each) { return Each.WindowHandle == WindowHandle; });
}

IMPLEMENT_MODULE(FVorbyWixletWindowsModule, VorbyWixletWindows)
