/*
 * Adds a debug window for each callback or quest subsystem that is initialised and removes it when
 * that subsystem goes away. Start subscribes to the subsystems' delegates, the register methods
 * create a window with its tabs, and Unregister takes them down again. Registrations ties each
 * subsystem's address to its handles and is the only record of what must be removed. Stop undoes
 * both the subscriptions and the windows still open.
 */
#include "Debug/RZ_DebugWindowRegistrar.h"

#include "Debug/RZ_CallbackDebugWindow.h"
#include "Debug/RZ_QuestDebugWindow.h"
#include "Modules/ModuleManager.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "RZ_CallbackSubsystem.h"
#include "VorbyWixletWindowsModule.h"

namespace
{
// Loads the windows module if it is not loaded yet and fails hard if it cannot be, so it is used
// only for registering.
FVorbyWixletWindowsModule& Windows()
{
    return FModuleManager::LoadModuleChecked<FVorbyWixletWindowsModule>(FVorbyWixletWindowsModule::GetModuleName());
}

FVorbyWixletWindowConfig WindowConfig(const TCHAR* Name, const TCHAR* Label, const TCHAR* Description)
{
    FVorbyWixletWindowConfig Config;
    Config.WindowName = Name;
    Config.WindowLabel = FText::FromString(Label);
    Config.WindowDescription = FText::FromString(Description);
    Config.InitialWindowSize = FVector2D(500.0, 300.0);
    return Config;
}

// A tab that draws while its subsystem lives.
template <typename SubsystemType, typename DrawType>
FVorbyWixletHandle AddTab(FVorbyWixletHandle Window, const TCHAR* Name, SubsystemType* Subsystem, DrawType Draw)
{
    // The delegate outlives this call, so it holds the subsystem weakly and a copy of Draw. Once
    // the subsystem is gone the tab draws nothing, even if it is still registered.
    TWeakObjectPtr<SubsystemType> Weak(Subsystem);
    return Windows().RegisterWindowTab(Window, FVorbyWixletWindowTabConfig{Name, 0, false},
                                       FVorbyWixletDrawDelegate::CreateLambda([Weak, Draw](float, const FVorbyWixletWindowDrawContext&) {
                                           if (SubsystemType* Live = Weak.Get()) Draw(*Live);
                                       }));
}
}

FRZ_DebugWindowRegistrar& FRZ_DebugWindowRegistrar::Get()
{
    static FRZ_DebugWindowRegistrar Registrar;
    return Registrar;
}

// A second call does nothing until Stop has reset the handles. It only subscribes and does not
// look for subsystems that are already running. The lambdas capture this, so the registrar must
// exist until Stop removes them.
void FRZ_DebugWindowRegistrar::Start()
{
    if (CallbackInitHandle.IsValid()) return;
    CallbackInitHandle = URZ_CallbackSubsystem::OnSubsystemInitialized().AddLambda([this](URZ_CallbackSubsystem* Subsystem) { RegisterCallbackWindow(Subsystem); });
    CallbackDeinitHandle = URZ_CallbackSubsystem::OnSubsystemDeinitialized().AddLambda([this](URZ_CallbackSubsystem* Subsystem) { UnregisterCallbackWindow(Subsystem); });
    QuestInitHandle = URZ_QuestStateSubsystem::OnSubsystemInitialized().AddLambda([this](URZ_QuestStateSubsystem* Subsystem) { RegisterQuestWindow(Subsystem); });
    QuestDeinitHandle = URZ_QuestStateSubsystem::OnSubsystemDeinitialized().AddLambda([this](URZ_QuestStateSubsystem* Subsystem) { UnregisterQuestWindow(Subsystem); });
}

// Subscriptions go first, so no new window can be registered while the remaining ones are removed.
// The loop ends because each Unregister call takes one entry out of the array, even when the
// windows module is gone.
void FRZ_DebugWindowRegistrar::Stop()
{
    URZ_CallbackSubsystem::OnSubsystemInitialized().Remove(CallbackInitHandle);
    URZ_CallbackSubsystem::OnSubsystemDeinitialized().Remove(CallbackDeinitHandle);
    URZ_QuestStateSubsystem::OnSubsystemInitialized().Remove(QuestInitHandle);
    URZ_QuestStateSubsystem::OnSubsystemDeinitialized().Remove(QuestDeinitHandle);
    CallbackInitHandle.Reset();
    CallbackDeinitHandle.Reset();
    QuestInitHandle.Reset();
    QuestDeinitHandle.Reset();
    while (!Registrations.IsEmpty()) Unregister(Registrations.Last().Subsystem);
}

void FRZ_DebugWindowRegistrar::RegisterCallbackWindow(URZ_CallbackSubsystem* Subsystem)
{
    if (!Subsystem) return;
    // Made refers into the array, so nothing may add to or remove from Registrations before its
    // last use below.
    FRegistration& Made = Registrations.AddDefaulted_GetRef();
    Made.Subsystem = Subsystem;
    Made.WindowHandle =
        Windows().RegisterWindow(WindowConfig(TEXT("Callback"), TEXT("Callback System"), TEXT("Window with Callback System debug information")));
    // Tabs are registered against the window's handle, so the window has to come first. The tab
    // handles are kept because each tab is unregistered on its own later.
    Made.TabHandles.Add(AddTab(Made.WindowHandle, TEXT("History"), Subsystem, &FRZ_CallbackDebugWindow::DrawHistoryTab));
    Made.TabHandles.Add(AddTab(Made.WindowHandle, TEXT("State"), Subsystem, &FRZ_CallbackDebugWindow::DrawStateTab));
}

void FRZ_DebugWindowRegistrar::RegisterQuestWindow(URZ_QuestStateSubsystem* Subsystem)
{
    if (!Subsystem) return;
    FRegistration& Made = Registrations.AddDefaulted_GetRef();
    Made.Subsystem = Subsystem;
    // The registration owns the quest window object, which keeps its state from one draw to the
    // next.
    Made.QuestWindow = std::make_shared<FRZ_QuestDebugWindow>();
    Made.WindowHandle = Windows().RegisterWindow(WindowConfig(TEXT("Quest"), TEXT("Quest System"), TEXT("Window with Quest System debug information")));
    // The tab gets only a weak reference, so the delegate cannot keep that object alive after its
    // registration is gone; lock() then fails and nothing is drawn.
    std::weak_ptr<FRZ_QuestDebugWindow> State = Made.QuestWindow;
    Made.TabHandles.Add(AddTab(Made.WindowHandle, TEXT("State"), Subsystem, [State](URZ_QuestStateSubsystem& Live) {
        if (const std::shared_ptr<FRZ_QuestDebugWindow> Window = State.lock()) Window->Draw(Live);
    }));
}

void FRZ_DebugWindowRegistrar::UnregisterCallbackWindow(URZ_CallbackSubsystem* Subsystem)
{
    Unregister(Subsystem);
}

void FRZ_DebugWindowRegistrar::UnregisterQuestWindow(URZ_QuestStateSubsystem* Subsystem)
{
    Unregister(Subsystem);
}

// The pointer serves purely as a key and is not dereferenced. An address without a registration is
// ignored, so a repeated call does no harm.
void FRZ_DebugWindowRegistrar::Unregister(const void* Subsystem)
{
    const int32 Index = Registrations.IndexOfByPredicate([Subsystem](const FRegistration& Each) { return Each.Subsystem == Subsystem; });
    if (Index == INDEX_NONE) return;
    // A copy, because RemoveAt destroys the entry while its handles are still needed. It also
    // keeps a quest window object alive until its tab has been unregistered.
    const FRegistration Gone = Registrations[Index];
    Registrations.RemoveAt(Index);
    // GetModule gives null instead of loading the module, so a shutdown in which it is already
    // gone does not bring it back. The registration has been dropped by then in any case.
    FVorbyWixletWindowsModule* Module = static_cast<FVorbyWixletWindowsModule*>(FModuleManager::Get().GetModule(FVorbyWixletWindowsModule::GetModuleName()));
    if (!Module || !Gone.WindowHandle.IsValid()) return;
    // Tabs go before their window, since removing one needs the window's handle.
    for (const FVorbyWixletHandle& Tab : Gone.TabHandles)
    {
        if (Tab.IsValid()) Module->UnregisterWindowTab(Gone.WindowHandle, Tab);
    }
    Module->UnregisterWindow(Gone.WindowHandle);
}
