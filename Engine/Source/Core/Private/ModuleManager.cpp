/*
 * Keeps a registry of named module factories and creates each module when it is first requested.
 * FStaticallyLinkedModuleRegistrant ties an entry to its own lifetime, adding it on construction
 * and removing it on destruction. LoadOrder records the sequence of loading so that
 * UnloadAllModules can run it backwards.
 */
#include "Modules/ModuleManager.h"

FModuleManager& FModuleManager::Get()
{
    // Created on first use, so registrants that are static objects can call it during start-up
    // whatever their initialization order.
    static FModuleManager Manager;
    return Manager;
}

void FModuleManager::RegisterStaticallyLinkedModule(const FName& ModuleName, FFactory Factory)
{
    for (const auto& Entry : Entries)
        if (Entry->Name == ModuleName) { Entry->Factory = std::move(Factory); return; }
    auto Entry = std::make_shared<FEntry>();
    Entry->Name = ModuleName;
    Entry->Factory = std::move(Factory);
    Entries.Add(Entry);
}

void FModuleManager::UnregisterStaticallyLinkedModule(const FName& ModuleName)
{
    Entries.RemoveAll([&](const std::shared_ptr<FEntry>& E) { return E->Name == ModuleName; });
    LoadOrder.Remove(ModuleName);
}

TArray<FName> FModuleManager::GetRegisteredModuleNames() const
{
    TArray<FName> Names;
    for (const auto& Entry : Entries) Names.Add(Entry->Name);
    return Names;
}

bool FModuleManager::IsModuleRegistered(const FName& ModuleName) const
{
    return Entries.ContainsByPredicate([&](const std::shared_ptr<FEntry>& E) { return E->Name == ModuleName; });
}

IModuleInterface* FModuleManager::LoadModule(const FName& ModuleName)
{
    for (const auto& Entry : Entries)
    {
        if (!(Entry->Name == ModuleName)) continue;
        if (!Entry->Module)
        {
            Entry->Module = Entry->Factory();
            // Recorded before StartupModule runs, so modules loaded from inside that call come
            // later in LoadOrder and are shut down earlier.
            LoadOrder.Add(ModuleName);
            Entry->Module->StartupModule();
        }
        return Entry->Module.get();
    }
    return nullptr;
}

// Never loads anything: null means either an unknown name or a module not loaded yet.
IModuleInterface* FModuleManager::GetModule(const FName& ModuleName) const
{
    for (const auto& Entry : Entries)
        if (Entry->Name == ModuleName) return Entry->Module.get();
    return nullptr;
}

void FModuleManager::LoadAllModules()
{
    const TArray<FName> Names = GetRegisteredModuleNames();
    for (const FName& Name : Names) LoadModule(Name);
}

void FModuleManager::UnloadAllModules()
{
    for (int32 I = LoadOrder.Num() - 1; I >= 0; --I)
    {
        for (const auto& Entry : Entries)
        {
            if (Entry->Name == LoadOrder[I] && Entry->Module)
            {
                Entry->Module->ShutdownModule();
                // Only the instance goes; the entry keeps its factory, so LoadModule can create
                // the module anew.
                Entry->Module.reset();
            }
        }
    }
    LoadOrder.Reset();
}

FStaticallyLinkedModuleRegistrant::FStaticallyLinkedModuleRegistrant(const char* ModuleName, FModuleManager::FFactory Factory)
    : Name(ModuleName)
{
    FModuleManager::Get().RegisterStaticallyLinkedModule(Name, std::move(Factory));
}

FStaticallyLinkedModuleRegistrant::~FStaticallyLinkedModuleRegistrant()
{
    FModuleManager::Get().UnregisterStaticallyLinkedModule(Name);
}
