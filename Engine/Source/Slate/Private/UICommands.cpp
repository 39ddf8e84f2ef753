/*
 * Keeps the registry of UI commands, grouped by binding context, and the lists that map commands
 * to actions. A context has to be added to the binding manager before its commands, because
 * AddCommand drops a command whose context it does not know. MakeCommandInfo creates and registers
 * a command, then broadcasts the change to listeners. Independently of the registry, an
 * FUICommandList finds a command's action by pointer, first in its own mappings and then through
 * its child lists, and runs or queries it.
 */
#include "Framework/Commands/UICommandInfo.h"
#include "Framework/Commands/UICommandList.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FInputChord)
    .Property("Key", &ThisStruct::Key, CPF_Edit)
    .Property("bShift", &ThisStruct::bShift, CPF_Edit)
    .Property("bCtrl", &ThisStruct::bCtrl, CPF_Edit)
    .Property("bAlt", &ThisStruct::bAlt, CPF_Edit)
    .Property("bCmd", &ThisStruct::bCmd, CPF_Edit);

namespace
{
const TCHAR* const ModifierKeyNames[] = {TEXT("LeftShift"),   TEXT("RightShift"), TEXT("LeftControl"), TEXT("RightControl"),
                                         TEXT("LeftAlt"),     TEXT("RightAlt"),   TEXT("LeftCommand"), TEXT("RightCommand")};
}

bool IsModifierKey(const FKey& Key)
{
    // Compares names, so left and right variants each need their own entry in the table.
    for (const TCHAR* Name : ModifierKeyNames)
    {
        if (Key.GetFName() == FName(Name)) return true;
    }
    return false;
}

FText FInputChord::GetInputText(bool /*bLongDisplayName*/) const
{
    // An invalid chord gives empty text rather than a bare modifier prefix. The order of the
    // modifiers is fixed: control and shift with the key S read "Ctrl+Shift+S".
    if (!IsValidChord()) return FText::GetEmpty();
    FString Text;
    if (bCtrl) Text += TEXT("Ctrl+");
    if (bCmd) Text += TEXT("Cmd+");
    if (bAlt) Text += TEXT("Alt+");
    if (bShift) Text += TEXT("Shift+");
    Text += Key.ToString();
    return FText::FromString(Text);
}

TMulticastDelegate<void(const FBindingContext&)>& FBindingContext::CommandsChanged()
{
    // One event serves all contexts; listeners tell them apart by the argument. Being a function
    // static, it exists by the time the first caller needs it, even during static initialisation.
    static TMulticastDelegate<void(const FBindingContext&)> Event;
    return Event;
}

FUICommandInfo::FUICommandInfo(FName InContextName, FName InCommandName, FText InLabel, FText InDescription, EUserInterfaceActionType InType,
                               const FInputChord& InDefaultChord, const FInputChord& InAlternateChord)
    : ContextName(InContextName), CommandName(InCommandName), Label(std::move(InLabel)), Description(std::move(InDescription)), Type(InType),
      DefaultChord(InDefaultChord), AlternateChord(InAlternateChord)
{
}

void FUICommandInfo::MakeCommandInfo(const std::shared_ptr<FBindingContext>& Context, std::shared_ptr<FUICommandInfo>& OutCommand, FName CommandName,
                                     const FText& Label, const FText& Description, EUserInterfaceActionType Type, const FInputChord& DefaultChord,
                                     const FInputChord& AlternateChord)
{
    // Without a context nothing happens and OutCommand keeps its old value.
    if (!Context) return;
    OutCommand = std::make_shared<FUICommandInfo>(Context->GetContextName(), CommandName, Label, Description, Type, DefaultChord, AlternateChord);
    FInputBindingManager::Get().AddCommand(OutCommand);
    // Sent last, so a listener that queries the binding manager already finds the new command in a
    // registered context.
    FBindingContext::CommandsChanged().Broadcast(*Context);
}

void FUICommandInfo::UnregisterCommandInfo(const std::shared_ptr<FBindingContext>& Context, const std::shared_ptr<const FUICommandInfo>& Command)
{
    if (!Context || !Command) return;
    // Removal goes by name, not by pointer. It leaves the command object alive for its other
    // owners and does not touch mappings in any FUICommandList.
    FInputBindingManager::Get().RemoveCommand(Context->GetContextName(), Command->GetCommandName());
    FBindingContext::CommandsChanged().Broadcast(*Context);
}

std::shared_ptr<const FInputChord> FUICommandInfo::GetFirstValidChord() const
{
    // The default chord wins over the alternate. The caller gets its own copy, or null when
    // neither is valid.
    if (DefaultChord.IsValidChord()) return std::make_shared<FInputChord>(DefaultChord);
    if (AlternateChord.IsValidChord()) return std::make_shared<FInputChord>(AlternateChord);
    return nullptr;
}

FInputBindingManager& FInputBindingManager::Get()
{
    static FInputBindingManager Manager;
    return Manager;
}

const FInputBindingManager::FContextEntry* FInputBindingManager::FindEntry(FName ContextName) const
{
    for (const FContextEntry& Entry : Contexts)
    {
        // The pointer leads into the Contexts array, so it must not be used after a context is
        // added or removed.
        if (Entry.Context->GetContextName() == ContextName) return &Entry;
    }
    return nullptr;
}

FInputBindingManager::FContextEntry* FInputBindingManager::FindEntry(FName ContextName)
{
    // Reuses the const search; casting the const away is legal because this overload runs on a
    // non-const manager.
    return const_cast<FContextEntry*>(static_cast<const FInputBindingManager*>(this)->FindEntry(ContextName));
}

std::shared_ptr<FBindingContext> FInputBindingManager::GetContextByName(FName ContextName) const
{
    const FContextEntry* Entry = FindEntry(ContextName);
    return Entry ? Entry->Context : nullptr;
}

void FInputBindingManager::GetCommandInfosFromContext(FName ContextName, TArray<std::shared_ptr<FUICommandInfo>>& OutCommandInfos) const
{
    // Appends to what the array already holds; an unknown context adds nothing.
    if (const FContextEntry* Entry = FindEntry(ContextName)) OutCommandInfos.Append(Entry->Commands);
}

void FInputBindingManager::AddContext(const std::shared_ptr<FBindingContext>& Context)
{
    // The first context of a name stays: adding another with that name is ignored, which protects
    // the commands already registered under it.
    if (!Context || FindEntry(Context->GetContextName())) return;
    Contexts.Add(FContextEntry{Context, {}});
}

void FInputBindingManager::RemoveContextByName(FName ContextName)
{
    // Runs backwards because RemoveAt shifts later entries down; a forward loop would skip the one
    // after each removal. The context's commands go with its entry.
    for (int32 Index = Contexts.Num() - 1; Index >= 0; --Index)
    {
        if (Contexts[Index].Context->GetContextName() == ContextName) Contexts.RemoveAt(Index);
    }
}

void FInputBindingManager::AddCommand(const std::shared_ptr<FUICommandInfo>& Command)
{
    FContextEntry* Entry = Command ? FindEntry(Command->GetBindingContext()) : nullptr;
    if (!Entry) return;
    // A command of the same name is replaced, so names stay unique within a context and the newest
    // moves to the end. This changes only the entry's Commands, so Entry stays valid.
    RemoveCommand(Command->GetBindingContext(), Command->GetCommandName());
    Entry->Commands.Add(Command);
}

void FInputBindingManager::RemoveCommand(FName ContextName, FName CommandName)
{
    FContextEntry* Entry = FindEntry(ContextName);
    if (!Entry) return;
    for (int32 Index = Entry->Commands.Num() - 1; Index >= 0; --Index)
    {
        if (Entry->Commands[Index]->GetCommandName() == CommandName) Entry->Commands.RemoveAt(Index);
    }
}

bool FUIAction::Execute() const
{
    // The result tells whether the action ran: false means that nothing was bound or that
    // CanExecute refused.
    if (!ExecuteAction.IsBound() || !CanExecute()) return false;
    ExecuteAction.Execute();
    return true;
}

void FUICommandList::MapAction(const std::shared_ptr<const FUICommandInfo>& Command, const FUIAction& Action)
{
    if (!Command) return;
    // Dropping the earlier mapping first keeps one action per command in this list, so mapping
    // again replaces it.
    UnmapAction(Command);
    Mappings.Add(FMapping{Command, Action});
}

void FUICommandList::UnmapAction(const std::shared_ptr<const FUICommandInfo>& Command)
{
    for (int32 Index = Mappings.Num() - 1; Index >= 0; --Index)
    {
        if (Mappings[Index].Command == Command) Mappings.RemoveAt(Index);
    }
}

bool FUICommandList::IsActionMapped(const std::shared_ptr<const FUICommandInfo>& Command) const
{
    return FindAction(Command.get()) != nullptr;
}

void FUICommandList::Append(const std::shared_ptr<FUICommandList>& Child)
{
    // A list is not made its own child, since FindAction and AddContextNames would then recurse
    // without end. Children are held weakly, so the caller must keep them alive.
    if (Child && Child.get() != this) Children.Add(Child);
}

const FUIAction* FUICommandList::FindAction(const FUICommandInfo* Command) const
{
    if (!Command) return nullptr;
    for (const FMapping& Mapping : Mappings)
    {
        // Matches the command object itself: two commands with equal names are still different
        // keys. The list's own mapping wins over a child's, and earlier children win over later
        // ones.
        if (Mapping.Command.get() == Command) return &Mapping.Action;
    }
    for (const std::weak_ptr<FUICommandList>& Weak : Children)
    {
        const std::shared_ptr<FUICommandList> Child = Weak.lock();
        if (const FUIAction* Found = Child ? Child->FindAction(Command) : nullptr) return Found;
    }
    return nullptr;
}

bool FUICommandList::ExecuteAction(const std::shared_ptr<const FUICommandInfo>& Command) const
{
    // A copy: the action may unmap itself.
    const FUIAction* Action = FindAction(Command.get());
    if (!Action) return false;
    // FindAction returns a pointer into a mapping array, which unmapping would invalidate while
    // the action is still running.
    const FUIAction Copy = *Action;
    return Copy.Execute();
}

bool FUICommandList::CanExecuteAction(const std::shared_ptr<const FUICommandInfo>& Command) const
{
    const FUIAction* Action = FindAction(Command.get());
    return Action && Action->CanExecute();
}

EVisibility FUICommandList::GetVisibility(const std::shared_ptr<const FUICommandInfo>& Command) const
{
    const FUIAction* Action = FindAction(Command.get());
    // A command without a mapping is collapsed, just like one whose action says it is not visible.
    return Action && Action->IsVisible() ? EVisibility::Visible : EVisibility::Collapsed;
}

void FUICommandList::AddContextNames(TArray<FName>& OutNames) const
{
    // MapAction refuses null commands, so each mapping can be dereferenced. AddUnique keeps the
    // order of first appearance and drops repeats, also across child lists.
    for (const FMapping& Mapping : Mappings) OutNames.AddUnique(Mapping.Command->GetBindingContext());
    for (const std::weak_ptr<FUICommandList>& Weak : Children)
    {
        // A child list that has been destroyed no longer locks and is passed over.
        if (const std::shared_ptr<FUICommandList> Child = Weak.lock()) Child->AddContextNames(OutNames);
    }
}

TArray<FName> FUICommandList::GetContextNames() const
{
    TArray<FName> Names;
    AddContextNames(Names);
    return Names;
}

void FUICommandList::GatherContextsForList(TSet<FName>& OutContexts) const
{
    // Adds to the set without emptying it, so one set can collect the contexts of several lists.
    for (const FName& Name : GetContextNames()) OutContexts.Add(Name);
}
