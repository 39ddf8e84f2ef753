#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Framework/Commands/InputChord.h"

#include <memory>

enum class EUserInterfaceActionType : uint8
{
    None,
    Button,
    ToggleButton,
    RadioButton,
    Check,
};

// A named group of UI commands (one per command set), known to the input-binding manager by its name.
class FBindingContext
{
public:
    FBindingContext(FName InContextName, FText InContextDesc, FName InContextParent, FName InStyleSetName)
        : ContextName(InContextName), ContextDesc(std::move(InContextDesc)), ContextParent(InContextParent), StyleSetName(InStyleSetName)
    {
    }
    virtual ~FBindingContext() = default;

    FName GetContextName() const { return ContextName; }
    const FText& GetContextDesc() const { return ContextDesc; }
    FName GetContextParent() const { return ContextParent; }
    FName GetStyleSetName() const { return StyleSetName; }

    // Every time a command set is registered or a command is added to or removed from a context.
    static TMulticastDelegate<void(const FBindingContext&)>& CommandsChanged();

private:
    FName ContextName;
    FText ContextDesc;
    FName ContextParent;
    FName StyleSetName;
};

// One UI command: its name in its context, label, description and chords.
class FUICommandInfo
{
public:
    FUICommandInfo(FName InContextName, FName InCommandName, FText InLabel, FText InDescription, EUserInterfaceActionType InType,
                   const FInputChord& InDefaultChord, const FInputChord& InAlternateChord);

    // Makes a command in the context and registers it with the input-binding manager.
    static void MakeCommandInfo(const std::shared_ptr<FBindingContext>& Context, std::shared_ptr<FUICommandInfo>& OutCommand, FName CommandName,
                                const FText& Label, const FText& Description, EUserInterfaceActionType Type, const FInputChord& DefaultChord,
                                const FInputChord& AlternateChord = FInputChord());
    static void UnregisterCommandInfo(const std::shared_ptr<FBindingContext>& Context, const std::shared_ptr<const FUICommandInfo>& Command);

    FName GetCommandName() const { return CommandName; }
    FName GetBindingContext() const { return ContextName; }
    const FText& GetLabel() const { return Label; }
    const FText& GetDescription() const { return Description; }
    EUserInterfaceActionType GetUserInterfaceType() const { return Type; }
    // The first of the default and alternate chords that is a chord; null when neither is.
    std::shared_ptr<const FInputChord> GetFirstValidChord() const;
    const FInputChord& GetDefaultChord() const { return DefaultChord; }

private:
    FName ContextName;
    FName CommandName;
    FText Label;
    FText Description;
    EUserInterfaceActionType Type;
    FInputChord DefaultChord;
    FInputChord AlternateChord;
};

// The binding contexts of the process by name and the commands made in each, in the order they were made.
class FInputBindingManager
{
public:
    static FInputBindingManager& Get();

    std::shared_ptr<FBindingContext> GetContextByName(FName ContextName) const;
    void GetCommandInfosFromContext(FName ContextName, TArray<std::shared_ptr<FUICommandInfo>>& OutCommandInfos) const;

    void AddContext(const std::shared_ptr<FBindingContext>& Context);
    // Drops the context and its commands.
    void RemoveContextByName(FName ContextName);
    void AddCommand(const std::shared_ptr<FUICommandInfo>& Command);
    void RemoveCommand(FName ContextName, FName CommandName);

private:
    struct FContextEntry
    {
        std::shared_ptr<FBindingContext> Context;
        TArray<std::shared_ptr<FUICommandInfo>> Commands;
    };
    const FContextEntry* FindEntry(FName ContextName) const;
    FContextEntry* FindEntry(FName ContextName);
    TArray<FContextEntry> Contexts;
};

// A command set: a binding context of its own type, made and registered once per process.
//
//   class FMyCommands : public TCommands<FMyCommands>
//   {
//   public:
//       FMyCommands() : TCommands(TEXT("MyCommands"), FText::FromString(TEXT("My Commands")), NAME_None, NAME_None) {}
//       void RegisterCommands() override {}
//   };
//   FMyCommands::Register(); ... FMyCommands::Unregister();
template <typename CommandContextType>
class TCommands : public FBindingContext
{
public:
    using FBindingContext::FBindingContext;

    static void Register()
    {
        if (Instance()) return;
        auto Made = std::make_shared<CommandContextType>();
        Instance() = Made;
        FInputBindingManager::Get().AddContext(Made);
        Made->RegisterCommands();
        CommandsChanged().Broadcast(*Made);
    }
    static void Unregister()
    {
        if (!Instance()) return;
        FInputBindingManager::Get().RemoveContextByName(Instance()->GetContextName());
        Instance().reset();
    }
    static bool IsRegistered() { return Instance() != nullptr; }
    static const CommandContextType& Get() { return *Instance(); }

    virtual void RegisterCommands() = 0;

private:
    static std::shared_ptr<CommandContextType>& Instance()
    {
        static std::shared_ptr<CommandContextType> Made;
        return Made;
    }
};
