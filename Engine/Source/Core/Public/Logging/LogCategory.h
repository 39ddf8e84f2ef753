#pragma once

#include "CoreTypes.h"
#include "Logging/LogVerbosity.h"
#include "UObject/NameTypes.h"

#include <atomic>

// One log category record: a name, the verbosity it starts with, and the most verbose level
// compiled in. Records register themselves with FLogCategoryRegistry for their whole lifetime.
// Several records may carry the same name; changes made by name reach all of them.
class FLogCategoryBase
{
public:
    FLogCategoryBase(const TCHAR* InCategoryName, ELogVerbosity::Type InDefaultVerbosity,
                     ELogVerbosity::Type InCompileTimeVerbosity);
    ~FLogCategoryBase();

    FLogCategoryBase(const FLogCategoryBase&) = delete;
    FLogCategoryBase& operator=(const FLogCategoryBase&) = delete;

    FName GetCategoryName() const { return CategoryName; }
    const TCHAR* GetCategoryNameText() const { return CategoryNameText; }

    ELogVerbosity::Type GetVerbosity() const { return static_cast<ELogVerbosity::Type>(Verbosity.load(std::memory_order_relaxed)); }
    ELogVerbosity::Type GetDefaultVerbosity() const { return DefaultVerbosity; }
    ELogVerbosity::Type GetCompileTimeVerbosity() const { return CompileTimeVerbosity; }

    // Sets the runtime level, limited to the compile-time maximum.
    void SetVerbosity(ELogVerbosity::Type NewVerbosity);
    void ResetToDefaultVerbosity() { SetVerbosity(DefaultVerbosity); }

    // True when a message of this level is not shown now. Fatal messages are never suppressed.
    bool IsSuppressed(ELogVerbosity::Type MessageVerbosity) const
    {
        const uint8 Level = MessageVerbosity & ELogVerbosity::VerbosityMask;
        return Level != ELogVerbosity::Fatal && Level > Verbosity.load(std::memory_order_relaxed);
    }

private:
    const TCHAR* CategoryNameText;
    FName CategoryName;
    ELogVerbosity::Type DefaultVerbosity;
    ELogVerbosity::Type CompileTimeVerbosity;
    std::atomic<uint8> Verbosity;
};

// The record type the declaration macros create: the levels are part of the type so that
// messages above the compile-time maximum compile away.
template <ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity>
class TLogCategory : public FLogCategoryBase
{
public:
    static constexpr ELogVerbosity::Type CompileTimeVerbosity = InCompileTimeVerbosity;

    explicit TLogCategory(const TCHAR* InCategoryName)
        : FLogCategoryBase(InCategoryName, InDefaultVerbosity, InCompileTimeVerbosity)
    {
    }
};
