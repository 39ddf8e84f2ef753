/*
 * Keeps a process-wide list of log categories and sets how verbose they are, by name. A category
 * adds itself in its constructor and removes itself in its destructor, so the registry holds plain
 * pointers it does not own. Settings applied as text are also remembered in PendingSettings, so a
 * category built later still receives its level when it registers. One mutex guards the list and
 * the settings; it is not recursive, so a method holding it must not call another that locks it.
 */
#include "Logging/LogCategory.h"

#include "Logging/LogCategoryRegistry.h"
#include "Logging/LogMacros.h"
#include "Logging/LogNeverDestroyed.h"

#include <algorithm>
#include <cctype>

FLogCategoryBase::FLogCategoryBase(const TCHAR* InCategoryName, ELogVerbosity::Type InDefaultVerbosity,
                                   ELogVerbosity::Type InCompileTimeVerbosity)
    : CategoryNameText(InCategoryName)
    , CategoryName(InCategoryName)
    , DefaultVerbosity(static_cast<ELogVerbosity::Type>(std::min<uint8>(InDefaultVerbosity & ELogVerbosity::VerbosityMask,
                                                                         InCompileTimeVerbosity & ELogVerbosity::VerbosityMask)))
    , CompileTimeVerbosity(static_cast<ELogVerbosity::Type>(InCompileTimeVerbosity & ELogVerbosity::VerbosityMask))
    , Verbosity(DefaultVerbosity)
{
    // Must come after the members are set: Register reads the name and may change Verbosity
    // straight away.
    FLogCategoryRegistry::Get().Register(this);
}

FLogCategoryBase::~FLogCategoryBase()
{
    FLogCategoryRegistry::Get().Unregister(this);
}

void FLogCategoryBase::SetVerbosity(ELogVerbosity::Type NewVerbosity)
{
    // The compile-time level is a ceiling: asking for VeryVerbose on a category compiled at Log
    // stores Log. Bits outside the mask are dropped before comparing.
    const uint8 Level = std::min<uint8>(NewVerbosity & ELogVerbosity::VerbosityMask, CompileTimeVerbosity);
    Verbosity.store(Level, std::memory_order_relaxed);
}

// --- Registry ------------------------------------------------------------------------------------

FLogCategoryRegistry& FLogCategoryRegistry::Get()
{
    static TLogNeverDestroyed<FLogCategoryRegistry> Instance;
    return Instance.Value;
}

// Keys of PendingSettings are lower case, so a setting for LOGTEMP also reaches LogTemp.
std::string FLogCategoryRegistry::Fold(const FName& Name)
{
    std::string Text = Name.ToString().ToStdString();
    for (char& C : Text)
    {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a signed char may hold.
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    }
    return Text;
}

void FLogCategoryRegistry::Register(FLogCategoryBase* Category)
{
    if (!Category)
    {
        return;
    }
    std::lock_guard<std::mutex> Guard(Mutex);
    Categories.push_back(Category);
    if (!PendingSettings.empty())
    {
        const auto Found = PendingSettings.find(Fold(Category->GetCategoryName()));
        if (Found != PendingSettings.end())
        {
            Category->SetVerbosity(Found->second);
        }
    }
}

void FLogCategoryRegistry::Unregister(FLogCategoryBase* Category)
{
    std::lock_guard<std::mutex> Guard(Mutex);
    std::erase(Categories, Category);
}

void FLogCategoryRegistry::ForEach(const std::function<void(FLogCategoryBase&)>& Visitor) const
{
    // The list is copied under the lock and visited after it is released, so Visitor can call
    // other registry methods without deadlock.
    std::vector<FLogCategoryBase*> Snapshot;
    {
        std::lock_guard<std::mutex> Guard(Mutex);
        Snapshot = Categories;
    }
    for (FLogCategoryBase* Category : Snapshot)
    {
        Visitor(*Category);
    }
}

FLogCategoryBase* FLogCategoryRegistry::FindByName(const FName& Name) const
{
    if (Name.IsNone())
    {
        return nullptr;
    }
    std::lock_guard<std::mutex> Guard(Mutex);
    // Several records may share a name; this returns the one registered first.
    for (FLogCategoryBase* Category : Categories)
    {
        if (Category->GetCategoryName() == Name)
        {
            return Category;
        }
    }
    return nullptr;
}

TArray<FLogCategoryBase*> FLogCategoryRegistry::FindAllByName(const FName& Name) const
{
    TArray<FLogCategoryBase*> Result;
    if (Name.IsNone())
    {
        return Result;
    }
    std::lock_guard<std::mutex> Guard(Mutex);
    for (FLogCategoryBase* Category : Categories)
    {
        if (Category->GetCategoryName() == Name)
        {
            Result.Add(Category);
        }
    }
    return Result;
}

int32 FLogCategoryRegistry::Num() const
{
    std::lock_guard<std::mutex> Guard(Mutex);
    return static_cast<int32>(Categories.size());
}

int32 FLogCategoryRegistry::SetVerbosityByName(const FName& Name, ELogVerbosity::Type Verbosity)
{
    if (Name.IsNone())
    {
        return 0;
    }
    std::lock_guard<std::mutex> Guard(Mutex);
    int32 Count = 0;
    for (FLogCategoryBase* Category : Categories)
    {
        if (Category->GetCategoryName() == Name)
        {
            // SetVerbosity only does an atomic store and takes no lock, so calling it with Mutex
            // held cannot deadlock.
            Category->SetVerbosity(Verbosity);
            ++Count;
        }
    }
    return Count;
}

namespace
{
FLogCategoryBase& LogLogCategories()
{
    // The first call constructs the category, which registers and takes Mutex, so this must not be
    // called with that lock held.
    static TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Category(TEXT("LogInit"));
    return Category;
}
}

bool FLogCategoryRegistry::ApplyVerbositySetting(const FString& Category, const FString& VerbosityText)
{
    const FString Name = Category.TrimStartAndEnd();
    if (Name.IsEmpty())
    {
        UE_LOG(LogLogCategories(), Warning, TEXT("Ignoring a log verbosity setting without a category name"));
        return false;
    }
    ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
    if (!TryParseLogVerbosityFromString(VerbosityText, Verbosity))
    {
        UE_LOG(LogLogCategories(), Warning, TEXT("Ignoring the log verbosity setting %s=%s: not a verbosity"), *Name, *VerbosityText);
        return false;
    }
    const FName CategoryName(*Name);
    {
        // The setting is stored before the live categories are updated. In the opposite order, a
        // category registering between the two steps would miss both. The lock ends with this
        // block because SetVerbosityByName takes it again.
        std::lock_guard<std::mutex> Guard(Mutex);
        PendingSettings[Fold(CategoryName)] = Verbosity;
    }
    SetVerbosityByName(CategoryName, Verbosity);
    return true;
}
