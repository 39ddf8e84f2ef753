#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

#include <functional>
#include <memory>

// Keeps the statically linked modules: a factory per name, registered while the program loads,
// and the module objects created from them when a module is loaded.
class FModuleManager
{
public:
    using FFactory = std::function<std::unique_ptr<IModuleInterface>()>;

    static FModuleManager& Get();

    void RegisterStaticallyLinkedModule(const FName& ModuleName, FFactory Factory);
    void UnregisterStaticallyLinkedModule(const FName& ModuleName);
    // Names of the registered modules in registration order.
    TArray<FName> GetRegisteredModuleNames() const;
    bool IsModuleRegistered(const FName& ModuleName) const;

    // Creates the module object on first load and calls its start-up; null when unknown.
    IModuleInterface* LoadModule(const FName& ModuleName);
    IModuleInterface* GetModule(const FName& ModuleName) const;
    bool IsModuleLoaded(const FName& ModuleName) const { return GetModule(ModuleName) != nullptr; }
    // Loads every registered module in registration order.
    void LoadAllModules();
    // Shuts the loaded modules down in the reverse order of loading and drops them.
    void UnloadAllModules();

    template <typename T>
    static T& LoadModuleChecked(const FName& ModuleName)
    {
        IModuleInterface* Module = Get().LoadModule(ModuleName);
        check(Module);
        return static_cast<T&>(*Module);
    }

private:
    struct FEntry
    {
        FName Name;
        FFactory Factory;
        std::unique_ptr<IModuleInterface> Module;
    };
    TArray<std::shared_ptr<FEntry>> Entries;
    TArray<FName> LoadOrder;
};

// Registers a module's factory for the whole lifetime of the program.
class FStaticallyLinkedModuleRegistrant
{
public:
    FStaticallyLinkedModuleRegistrant(const char* ModuleName, FModuleManager::FFactory Factory);
    ~FStaticallyLinkedModuleRegistrant();

private:
    FName Name;
};

#define IMPLEMENT_MODULE(ModuleClass, ModuleName) \
    static FStaticallyLinkedModuleRegistrant ModuleRegistrant##ModuleName( \
        #ModuleName, [] { return std::unique_ptr<IModuleInterface>(std::make_unique<ModuleClass>()); });

#define IMPLEMENT_GAME_MODULE(ModuleClass, ModuleName) IMPLEMENT_MODULE(ModuleClass, ModuleName)
#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleClass, ModuleName, GameName) IMPLEMENT_MODULE(ModuleClass, ModuleName)
