#pragma once

#include "CoreMinimal.h"
#include "VorbyWixletHandle.h"

#include <memory>

class FRZ_QuestDebugWindow;
class URZ_CallbackSubsystem;
class URZ_QuestStateSubsystem;

// Gives every world's callback subsystem its "Callback System" window and every quest state its
// "Quest System" window in the debug-window framework, from the subsystem's initialization to its
// deinitialization. The tabs draw through weak references to their subsystem. Game thread only.
class FRZ_DebugWindowRegistrar
{
public:
    static FRZ_DebugWindowRegistrar& Get();

    // Follows the subsystems from now on (the developer tools' start-up).
    void Start();
    void Stop();

    void RegisterCallbackWindow(URZ_CallbackSubsystem* Subsystem);
    void UnregisterCallbackWindow(URZ_CallbackSubsystem* Subsystem);
    void RegisterQuestWindow(URZ_QuestStateSubsystem* Subsystem);
    void UnregisterQuestWindow(URZ_QuestStateSubsystem* Subsystem);

    struct FRegistration
    {
        const void* Subsystem = nullptr;
        FVorbyWixletHandle WindowHandle;
        TArray<FVorbyWixletHandle> TabHandles;
        std::shared_ptr<FRZ_QuestDebugWindow> QuestWindow;
    };
    const TArray<FRegistration>& GetRegistrations() const { return Registrations; }

private:
    void Unregister(const void* Subsystem);

    TArray<FRegistration> Registrations;
    FDelegateHandle CallbackInitHandle;
    FDelegateHandle CallbackDeinitHandle;
    FDelegateHandle QuestInitHandle;
    FDelegateHandle QuestDeinitHandle;
};
