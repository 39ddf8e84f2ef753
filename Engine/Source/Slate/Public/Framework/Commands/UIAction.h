/*
 * Bundles the delegates that run, enable and show a UI command with a repeat mode; both queries
 * answer true while their delegate is unbound.
 */
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

using FExecuteAction = TDelegate<void()>;
using FCanExecuteAction = TDelegate<bool()>;
using FIsActionButtonVisible = TDelegate<bool()>;

enum class EUIActionRepeatMode : uint8
{
    RepeatDisabled,
    RepeatEnabled,
};

// What a mapped command does and whether it can.
struct FUIAction
{
    FUIAction() = default;
    // Takes no visibility delegate, so the action counts as visible until IsActionVisibleDelegate
    // is assigned afterwards.
    explicit FUIAction(FExecuteAction InExecute, FCanExecuteAction InCanExecute = FCanExecuteAction(),
                       EUIActionRepeatMode InRepeatMode = EUIActionRepeatMode::RepeatDisabled)
        : ExecuteAction(std::move(InExecute)), CanExecuteAction(std::move(InCanExecute)), RepeatMode(InRepeatMode)
    {
    }

    // Unbound: always.
    bool CanExecute() const { return !CanExecuteAction.IsBound() || CanExecuteAction.Execute(); }
    // The bound test short-circuits, so an unbound delegate is never executed here.
    bool IsVisible() const { return !IsActionVisibleDelegate.IsBound() || IsActionVisibleDelegate.Execute(); }
    bool Execute() const;

    FExecuteAction ExecuteAction;
    FCanExecuteAction CanExecuteAction;
    FIsActionButtonVisible IsActionVisibleDelegate;
    EUIActionRepeatMode RepeatMode = EUIActionRepeatMode::RepeatDisabled;
};
