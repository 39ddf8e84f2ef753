#pragma once

#include "CoreMinimal.h"
#include "Framework/Commands/UIAction.h"
#include "Framework/Commands/UICommandInfo.h"
#include "Types/Visibility.h"

#include <memory>

// The actions mapped to UI commands for one part of the UI, with child lists whose commands it also
// reaches. Game thread only.
class FUICommandList : public std::enable_shared_from_this<FUICommandList>
{
public:
    void MapAction(const std::shared_ptr<const FUICommandInfo>& Command, const FUIAction& Action);
    void UnmapAction(const std::shared_ptr<const FUICommandInfo>& Command);
    bool IsActionMapped(const std::shared_ptr<const FUICommandInfo>& Command) const;
    void Append(const std::shared_ptr<FUICommandList>& Child);

    // Runs the command's action when it is mapped here or in a child and can execute.
    bool ExecuteAction(const std::shared_ptr<const FUICommandInfo>& Command) const;
    bool CanExecuteAction(const std::shared_ptr<const FUICommandInfo>& Command) const;
    // Visible for a mapped command whose action is visible; Collapsed for one that is not mapped.
    EVisibility GetVisibility(const std::shared_ptr<const FUICommandInfo>& Command) const;
    // The binding contexts of the commands mapped in this list and its children.
    void GatherContextsForList(TSet<FName>& OutContexts) const;
    // The same, in the order their first command was mapped.
    TArray<FName> GetContextNames() const;

private:
    struct FMapping
    {
        std::shared_ptr<const FUICommandInfo> Command;
        FUIAction Action;
    };
    const FUIAction* FindAction(const FUICommandInfo* Command) const;
    void AddContextNames(TArray<FName>& OutNames) const;

    TArray<FMapping> Mappings;
    TArray<std::weak_ptr<FUICommandList>> Children;
};
